/*
 * Opens a store file, has SQLite check it and returns the first row of the report, or a "cannot
 * open" or "cannot check" message.
 */
#include "support/sqlite_check.h"

#include <sqlite3.h>

std::string SqliteIntegrity(const std::string& path) {
    sqlite3* db = nullptr;
    std::string result;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        result = std::string("cannot open: ") + sqlite3_errmsg(db);
    } else {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        else
            result = std::string("cannot check: ") + sqlite3_errmsg(db);
        // Finalized before the close, which SQLite refuses while a statement is open.
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return result;
}

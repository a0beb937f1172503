// SQLite behind the preference store: one table, prepared statements bound per key, WAL with
// synchronous=NORMAL so a commit costs a few hundredths of a millisecond and survives a crash.
#include "platform/storage/preference_store.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/core/log.h"

namespace {
PreferenceStore* gCurrent = nullptr;

// A key holds either an integer (text_value NULL) or a string (int_value NULL).
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs ("
    "key TEXT PRIMARY KEY NOT NULL, int_value INTEGER, text_value TEXT)";
}  // namespace

PreferenceStore* PreferenceStore::Current() {
    return gCurrent;
}
void PreferenceStore::SetCurrent(PreferenceStore* store) {
    gCurrent = store;
}

namespace {
// A file SQLite calls damaged, one with another schema, or something that is not a file at all:
// nothing in it can be read, so it is kept aside and a fresh store takes its place. Anything
// else (no permission, a disk error, another process holding a lock) may pass, and the file stays.
bool LooksDamaged(const std::string& path, int code) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return true;
    switch (code & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
        case SQLITE_ERROR:     // the prefs table has other columns: not our store
        case SQLITE_MISMATCH:  // ... or other types
            return true;
        default:
            return false;
    }
}

// "prefs.sqlite3.damaged", or ".damaged.1", ".2"... when taken; its journal files go with it.
bool SetAside(const std::string& path, std::string& target) {
    namespace fs = std::filesystem;
    std::error_code ec;
    target = path + ".damaged";
    for (int n = 1; fs::exists(target, ec) && n < 1000; ++n)
        target = path + ".damaged." + std::to_string(n);
    fs::rename(path, target, ec);
    if (ec) return false;
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code e;
        if (fs::exists(path + suffix, e)) fs::rename(path + suffix, target + suffix, e);
    }
    return true;
}

// The store holds the player's progress: only the player's account may read it.
void CreatePrivately(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);  // an existing file keeps its mode; open() reports other faults
}
}  // namespace

namespace {
constexpr size_t kSpareKeys = 32;  // new keys a run can set before a record is allocated
constexpr size_t kKeyRoom = 48;    // characters of a new key held without allocating
}  // namespace

PreferenceStore::PreferenceStore(std::string path) : path_(std::move(path)) {
    OpenOrKeepInMemory();
    // Records for new keys, and room for them in the table and the batch.
    values_.reserve(values_.size() + kSpareKeys);
    changed_.reserve(values_.size() + kSpareKeys);
    spare_.reserve(kSpareKeys);
    Values made;
    for (size_t i = 0; i < kSpareKeys; ++i) made.try_emplace(std::to_string(i));
    while (!made.empty()) {
        spare_.push_back(made.extract(made.begin()));
        spare_.back().key().reserve(kKeyRoom);
    }
}

void PreferenceStore::OpenOrKeepInMemory() {
    if (Open() && Load()) return;
    const bool damaged = LooksDamaged(path_, code_);
    Close();
    std::string aside;
    if (damaged && SetAside(path_, aside)) {
        Log::Warn("Preference store '{}' is damaged ({}); kept it as '{}' and started a fresh one",
                  path_, error_, aside);
        error_.clear();
        values_.clear();
        if (Open() && Load()) return;
        Close();
    }
    Log::Error("Preference store '{}' cannot be opened ({}); preferences are kept in memory only",
               path_, error_);
}

PreferenceStore::~PreferenceStore() {
    Commit();
    Close();
    if (gCurrent == this) gCurrent = nullptr;
}

bool PreferenceStore::Open() {
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path_).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);  // open() reports failure

    CreatePrivately(path_);
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (const int rc = sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr); rc != SQLITE_OK) {
        code_ = db_ ? sqlite3_extended_errcode(db_) : rc;
        error_ = db_ ? sqlite3_errmsg(db_) : "out of memory";
        return false;
    }
    sqlite3_extended_result_codes(db_, 1);
    // Another process holding the file gets a short grace period, never a stalled frame.
    sqlite3_busy_timeout(db_, 50);
    // The first statements touch the file, so a damaged one is found here.
    for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", kSchema}) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            code_ = sqlite3_extended_errcode(db_);
            error_ = sqlite3_errmsg(db_);
            return false;
        }
    }
    return Prepare(upsert_,
                   "INSERT INTO prefs(key, int_value, text_value) VALUES(?1, ?2, ?3) "
                   "ON CONFLICT(key) DO UPDATE SET int_value = excluded.int_value, "
                   "text_value = excluded.text_value") &&
           Prepare(remove_, "DELETE FROM prefs WHERE key = ?1") &&
           Prepare(clear_, "DELETE FROM prefs") && Prepare(begin_, "BEGIN IMMEDIATE") &&
           Prepare(commit_, "COMMIT") && Prepare(rollback_, "ROLLBACK");
}

bool PreferenceStore::Prepare(sqlite3_stmt*& stmt, const char* sql) {
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) == SQLITE_OK)
        return true;
    code_ = sqlite3_extended_errcode(db_);
    error_ = sqlite3_errmsg(db_);
    return false;
}

bool PreferenceStore::Load() {
    sqlite3_stmt* select = nullptr;
    if (!Prepare(select, "SELECT key, int_value, text_value FROM prefs")) return false;
    int rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        std::string key(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(select, 0)));
        Entry e;
        if (sqlite3_column_type(select, 2) == SQLITE_TEXT) {
            e.isText = true;
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(select, 2));
            e.text.assign(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(select, 2)));
        } else {
            // Integers are 32-bit in the game; a larger value (written by other means) is held at
            // the nearest end rather than wrapped round.
            const sqlite3_int64 v = sqlite3_column_int64(select, 1);
            e.number = static_cast<int>(std::clamp<sqlite3_int64>(
                v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
        }
        values_[std::move(key)] = std::move(e);
    }
    if (rc != SQLITE_DONE) {
        code_ = sqlite3_extended_errcode(db_);
        error_ = sqlite3_errmsg(db_);
    }
    sqlite3_finalize(select);
    return rc == SQLITE_DONE;
}

void PreferenceStore::Close() {
    for (sqlite3_stmt* s : {upsert_, remove_, clear_, begin_, commit_, rollback_})
        sqlite3_finalize(s);  // null is a no-op
    upsert_ = remove_ = clear_ = begin_ = commit_ = rollback_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

const PreferenceStore::Entry* PreferenceStore::Find(std::string_view key) const {
    auto it = values_.find(key);
    return it != values_.end() && !it->second.gone ? &it->second : nullptr;
}

PreferenceStore::Values::value_type& PreferenceStore::Slot(std::string_view key) {
    if (auto it = values_.find(key); it != values_.end()) return *it;
    Values::iterator made;
    if (spare_.empty()) {
        made = values_.try_emplace(std::string(key)).first;
    } else {
        Values::node_type node = std::move(spare_.back());
        spare_.pop_back();
        node.key().assign(key);
        node.mapped() = Entry{};
        made = values_.insert(std::move(node)).position;
    }
    made->second.gone = true;  // not there until it is set
    return *made;
}

void PreferenceStore::MarkChanged(Values::value_type& v) {
    if (v.second.changed) return;
    v.second.changed = true;
    changed_.push_back(&v);
}

int PreferenceStore::GetInt(std::string_view key, int def) {
    const Entry* e = Find(key);
    return e && !e->isText ? e->number : def;
}

void PreferenceStore::SetInt(std::string_view key, int value) {
    Values::value_type& slot = Slot(key);
    Entry& e = slot.second;
    // values_ is what the disk will hold after the next commit, so an equal value changes nothing.
    if (!e.gone && !e.isText && e.number == value) return;
    e.gone = false;
    e.isText = false;
    e.number = value;
    e.text.clear();
    MarkChanged(slot);
}

std::string PreferenceStore::GetString(std::string_view key, const std::string& def) {
    const Entry* e = Find(key);
    return e && e->isText ? e->text : def;
}

void PreferenceStore::SetString(std::string_view key, const std::string& value) {
    Values::value_type& slot = Slot(key);
    Entry& e = slot.second;
    if (!e.gone && e.isText && e.text == value) return;
    e.gone = false;
    e.isText = true;
    e.number = 0;
    e.text = value;
    MarkChanged(slot);
}

bool PreferenceStore::HasKey(std::string_view key) {
    return Find(key) != nullptr;
}

void PreferenceStore::DeleteKey(std::string_view key) {
    // A key missing from memory is not on disk either, or its removal is already pending.
    auto it = values_.find(key);
    if (it == values_.end() || it->second.gone) return;
    Entry& e = it->second;
    e.gone = true;
    e.isText = false;
    e.number = 0;
    e.text.clear();
    MarkChanged(*it);
}

void PreferenceStore::DeleteAll() {
    values_.clear();
    changed_.clear();
    clearAll_ = true;
}

void PreferenceStore::SettleBatch() {
    for (Values::value_type* v : changed_) {
        v->second.changed = false;
        if (!v->second.gone) continue;
        auto node = values_.extract(v->first);
        if (spare_.size() < spare_.capacity()) spare_.push_back(std::move(node));
    }
    changed_.clear();
    clearAll_ = false;
}

void PreferenceStore::Commit() {
    if (!dirty()) return;
    if (!db_) {
        // Memory only: there is nowhere to write, so the batch is simply done.
        SettleBatch();
        return;
    }
    if (WriteBatch()) {
        SettleBatch();
        commitFailing_ = false;
        error_.clear();
    }
    // On failure the batch stays pending and the next commit tries again.
}

bool PreferenceStore::WriteBatch() {
    auto run = [&](sqlite3_stmt* s) {
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return rc == SQLITE_DONE;
    };
    if (!run(begin_)) {
        Fail("cannot begin a transaction");
        return false;
    }
    bool good = !clearAll_ || run(clear_);
    for (size_t i = 0; good && i < changed_.size(); ++i) {
        const std::string& key = changed_[i]->first;
        const Entry& e = changed_[i]->second;
        sqlite3_stmt* s = e.gone ? remove_ : upsert_;
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (!e.gone) {
            if (e.isText) {
                sqlite3_bind_null(s, 2);
                sqlite3_bind_text(s, 3, e.text.data(), static_cast<int>(e.text.size()),
                                  SQLITE_STATIC);
            } else {
                sqlite3_bind_int(s, 2, e.number);
                sqlite3_bind_null(s, 3);
            }
        }
        good = run(s);
    }
    if (good && run(commit_)) return true;
    Fail("cannot write the pending changes");
    if (!sqlite3_get_autocommit(db_)) run(rollback_);
    return false;
}

void PreferenceStore::Fail(const std::string& what) {
    error_ = what + ": " + sqlite3_errmsg(db_);
    if (!commitFailing_)
        Log::Error("Preference store '{}': {}; will retry at the next commit", path_, error_);
    commitFailing_ = true;
}

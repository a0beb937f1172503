// The device's preference store: integers and strings under string keys, kept in one SQLite file.
// Reads come from memory; writes are batched and reach the disk in one transaction per Commit().
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class PreferenceStore {
  public:
    // The file the app keeps in its data folder.
    static constexpr const char* kFileName = "prefs.sqlite3";

    // Opens or creates the store (and its folder), readable by the owner only. A damaged file
    // (not a database, another schema, a folder) is kept aside as "<path>.damaged" and a fresh
    // store is made; a file that cannot be opened for another reason (permissions, a disk error)
    // stays as it is, reported with one log line, and the store carries on in memory only:
    // preferences never stop the game.
    explicit PreferenceStore(std::string path);
    // Writes what is still pending.
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // A key holds an integer or a string; reading it as the other kind gives the default.
    int GetInt(std::string_view key, int def = 0);
    void SetInt(std::string_view key, int value);
    std::string GetString(std::string_view key, const std::string& def = "");
    void SetString(std::string_view key, const std::string& value);
    bool HasKey(std::string_view key);
    // Every key with its value, in no particular order:
    // f(const std::string& key, bool isText, int number, const std::string& text).
    template <class F>
    void ForEachValue(F&& f) const {
        for (const auto& [k, e] : values_)
            if (!e.gone) f(k, e.isText, e.number, e.text);
    }
    void DeleteKey(std::string_view key);
    // Batched like every other write: sets made after it in the same batch survive it.
    void DeleteAll();

    // Writes every change since the last commit in one transaction. Costs nothing when nothing
    // changed. The preference system calls it at the end of each frame, on pause and on exit.
    void Commit();
    bool dirty() const { return clearAll_ || !changed_.empty(); }

    // False while the store is not backed by its file (it could not be opened, or the last commit
    // failed); error() then says why.
    bool ok() const { return db_ != nullptr && error_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& path() const { return path_; }

    // The process's store, set by the app; game code reads its keys through it. May be null.
    static PreferenceStore* Current();
    static void SetCurrent(PreferenceStore* store);

  private:
    struct Entry {
        bool isText = false;
        int number = 0;
        std::string text;
        bool changed = false;  // listed in changed_
        bool gone = false;     // deleted; kept until the deletion is written
    };
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    using Values = std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>>;

    void OpenOrKeepInMemory();
    // The entry of `key`, present or not (a new key takes a record made ahead, so the first
    // set of a key in the middle of play allocates nothing while records last).
    Values::value_type& Slot(std::string_view key);
    const Entry* Find(std::string_view key) const;
    void MarkChanged(Values::value_type& v);
    // The batch is on disk (or there is no disk): deleted keys' records go back to the spares.
    void SettleBatch();
    bool Open();
    bool Load();
    bool Prepare(sqlite3_stmt*& stmt, const char* sql);
    bool WriteBatch();
    void Fail(const std::string& what);
    void Close();

    std::string path_;
    std::string error_;
    int code_ = 0;  // SQLite's extended code of the last open or read failure
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    sqlite3_stmt* clear_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;

    Values values_;
    // Keys changed since the last commit; their current state is whatever values_ says.
    std::vector<Values::value_type*> changed_;
    std::vector<Values::node_type> spare_;  // records for new keys, made at open
    bool clearAll_ = false;
    bool commitFailing_ = false;  // report a failing disk once, not every frame
};

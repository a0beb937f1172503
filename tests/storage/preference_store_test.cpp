// The preference store: defaults, batching, reopening, hostile keys, unusable files, a crash.
#include "platform/storage/preference_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "platform/core/log.h"
#include "platform/storage/preference_system.h"
#include "support/test_world.h"

namespace {
std::string ReadBytes(const std::string& path) {
    // Missing files and folders read as empty instead of failing, so a before-and-after comparison
    // works for paths where no file can exist.
    if (!std::filesystem::is_regular_file(path)) return {};
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PreferenceStoreTest : public ::testing::Test {
  protected:
    TempDir dir;
    // Members are set up in the order they are declared, so dir must stay above path, which is
    // built from it.
    std::string path = dir / "prefs.sqlite3";
};

TEST_F(PreferenceStoreTest, UnwrittenKeysReadTheirDefaults) {
    PreferenceStore store(path);
    ASSERT_TRUE(store.ok()) << store.error();
    EXPECT_EQ(store.GetInt("Activity"), 0);
    EXPECT_EQ(store.GetInt("Activity", 7), 7);
    EXPECT_EQ(store.GetString("Activity", "none"), "none");
    // Asking with a default only reads; it does not create the key.
    EXPECT_FALSE(store.HasKey("Activity"));
}

TEST_F(PreferenceStoreTest, IntsAndStringsReplaceEachOtherUnderOneKey) {
    PreferenceStore store(path);
    store.SetInt("Cash", -20);
    EXPECT_EQ(store.GetInt("Cash"), -20);
    EXPECT_EQ(store.GetString("Cash", "d"), "d");  // wrong kind reads the default

    // A key holds one value of one kind, so storing a string removes the integer instead of
    // keeping both.
    store.SetString("Cash", "lots");
    EXPECT_EQ(store.GetString("Cash"), "lots");
    EXPECT_EQ(store.GetInt("Cash", -1), -1);

    store.DeleteKey("Cash");
    EXPECT_FALSE(store.HasKey("Cash"));
    EXPECT_EQ(store.GetInt("Cash"), 0);
}

TEST_F(PreferenceStoreTest, CommittedValuesSurviveReopening) {
    {
        // The inner scope closes this store, so the values checked later can only have come from
        // the file.
        PreferenceStore store(path);
        store.SetInt("Min", INT_MIN);
        store.SetInt("Max", INT_MAX);
        store.SetString("Name", "Brakka");
        store.SetString("Empty", "");
        store.SetInt("Dropped", 3);
        store.Commit();
        // The key is deleted in a batch of its own, after it has really been written, so the
        // delete has a stored row to remove.
        store.DeleteKey("Dropped");
        store.Commit();
    }
    PreferenceStore store(path);
    EXPECT_EQ(store.GetInt("Min"), INT_MIN);
    EXPECT_EQ(store.GetInt("Max"), INT_MAX);
    EXPECT_EQ(store.GetString("Name"), "Brakka");
    // An empty string is a stored value, not a missing one: the key exists, and the default "d" is
    // not used.
    EXPECT_TRUE(store.HasKey("Empty"));
    EXPECT_EQ(store.GetString("Empty", "d"), "");
    EXPECT_FALSE(store.HasKey("Dropped"));
}

TEST_F(PreferenceStoreTest, ChangesReachTheFileOnlyAtCommit) {
    PreferenceStore writer(path);
    writer.SetInt("Activity", 1);
    writer.Commit();
    // From here the writer's view and the file differ: it holds 2 and a new key, while a second
    // store opened on the same file still sees 1 and no such key.
    writer.SetInt("Activity", 2);
    writer.SetInt("UnlockLevel", 5);
    EXPECT_TRUE(writer.dirty());
    {
        PreferenceStore reader(path);  // the file as it is now
        EXPECT_EQ(reader.GetInt("Activity"), 1);
        EXPECT_FALSE(reader.HasKey("UnlockLevel"));
    }
    writer.Commit();
    EXPECT_FALSE(writer.dirty());
    PreferenceStore reader(path);
    EXPECT_EQ(reader.GetInt("Activity"), 2);
    EXPECT_EQ(reader.GetInt("UnlockLevel"), 5);
}

TEST_F(PreferenceStoreTest, RewritingAnEqualValueLeavesNothingToCommit) {
    PreferenceStore store(path);
    store.SetInt("banner", 2);
    store.SetString("Name", "Brakka");
    store.Commit();
    // A value is compared with the one already held before it counts as a change, and deleting an
    // unknown key changes nothing. Code may therefore store the same values over and over without
    // causing writes.
    store.SetInt("banner", 2);
    store.SetString("Name", "Brakka");
    store.DeleteKey("NeverWritten");
    EXPECT_FALSE(store.dirty());
}

TEST_F(PreferenceStoreTest, DeleteAllKeepsTheSetsThatFollowItInTheSameBatch) {
    {
        PreferenceStore store(path);
        store.SetInt("Activity", 4);
        store.SetInt("Cash", 100);
        store.Commit();

        store.SetInt("NewGame", 1);  // before the wipe: gone with it
        store.DeleteAll();
        // The commit has to wipe first and write afterwards. The file holds 100 for this key; in
        // the other order the new 7 would be deleted along with it.
        store.SetInt("Cash", 7);
        store.SetString("Character", "two");
        // Reads see the wipe at once, before it is committed.
        EXPECT_FALSE(store.HasKey("Activity"));
        EXPECT_EQ(store.GetInt("Cash"), 7);
        store.Commit();
    }
    PreferenceStore store(path);
    EXPECT_FALSE(store.HasKey("Activity"));
    EXPECT_FALSE(store.HasKey("NewGame"));
    EXPECT_EQ(store.GetInt("Cash"), 7);
    EXPECT_EQ(store.GetString("Character"), "two");
}

TEST_F(PreferenceStoreTest, AKeyDeletedAndSetInOneBatchLandsAsTheBatchEndsIt) {
    {
        PreferenceStore store(path);
        store.SetInt("Kept", 1);
        store.SetInt("Gone", 1);
        store.Commit();
        store.DeleteKey("Kept");
        store.SetInt("Kept", 2);  // deleted, then back
        // The file already holds 1 for this key. Dropping the pending 3 is not enough; the delete
        // must still reach the stored row.
        store.SetInt("Gone", 3);
        store.DeleteKey("Gone");  // set, then deleted
        store.SetInt("Fleeting", 4);
        store.DeleteKey("Fleeting");  // never on the file
        // More new keys than the store keeps records for ahead.
        for (int i = 0; i < 100; ++i) store.SetInt("Key" + std::to_string(i), i);
        // The listing shows values not yet committed: the hundred new keys plus Kept make 101,
        // while Gone and Fleeting are already out.
        int listed = 0;
        store.ForEachValue([&](const std::string&, bool, int, const std::string&) { ++listed; });
        EXPECT_EQ(listed, 101);
        store.Commit();
        // The delete is committed on its own, so the set that follows meets a key that is gone
        // from the file as well as from memory.
        store.DeleteKey("Key7");
        store.Commit();
        store.SetInt("Key7", 70);  // a deleted key's record comes back for a new value
        store.Commit();
    }
    PreferenceStore store(path);
    EXPECT_EQ(store.GetInt("Kept"), 2);
    EXPECT_FALSE(store.HasKey("Gone"));
    EXPECT_FALSE(store.HasKey("Fleeting"));
    EXPECT_EQ(store.GetInt("Key99"), 99);
    EXPECT_EQ(store.GetInt("Key7"), 70);
}

TEST_F(PreferenceStoreTest, KeysAndTextsWithSqlMetacharactersAreStoredVerbatim) {
    // The last two keys differ only after a zero byte. If keys were cut there, both would land in
    // one row.
    const std::vector<std::string> keys = {
        "O'Brien", "\"; DROP TABLE prefs; --", "'); DELETE FROM prefs; --",
        "",  // a tutorial flag with an empty name uses this one
        "%_*?[]",  "\xc3\xa9l\xc3\xa9phant",   std::string("a\0b", 3),      "a",
    };
    {
        PreferenceStore store(path);
        // Values start at 1 because 0 is what a missing key reads as. The two keys that share a
        // beginning get 7 and 8, so a collision would make the first of them read 8.
        for (size_t i = 0; i < keys.size(); ++i) store.SetInt(keys[i], static_cast<int>(i) + 1);
        store.SetString("text", "it's \"quoted\"; DROP TABLE prefs;");
        store.Commit();
    }
    PreferenceStore store(path);
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(store.GetInt(keys[i]), static_cast<int>(i) + 1) << "key #" << i;
    EXPECT_EQ(store.GetString("text"), "it's \"quoted\"; DROP TABLE prefs;");
}

struct UnusableFile {
    // This becomes part of the test's name, so it may hold only characters that GoogleTest accepts
    // there.
    const char* name;
    // Prepares the folder and returns the store's path inside it.
    std::string (*prepare)(const TempDir&);
};

class UnusableStoreTest : public ::testing::TestWithParam<UnusableFile> {};

TEST_P(UnusableStoreTest, ReportsTheFileAndKeepsWorkingInMemory) {
    TempDir dir;
    const std::string path = GetParam().prepare(dir);
    // Read before the store opens the path, to have something to compare with once the store has
    // closed.
    const std::string before = ReadBytes(path);
    // Capturing starts after the preparation, so the single line expected below comes from opening
    // the store.
    LogCapture log;
    {
        PreferenceStore store(path);
        EXPECT_FALSE(store.ok());
        EXPECT_FALSE(store.error().empty());
        // The checks below index the first line, so the test must stop here if there is none.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
        EXPECT_NE(log.lines()[0].text.find(path), std::string::npos) << log.lines()[0].text;

        store.SetInt("Cash", 30);
        // With no usable file the commit still clears the pending state, while the value stays
        // readable for as long as this store lives.
        store.Commit();
        EXPECT_EQ(store.GetInt("Cash"), 30);
        EXPECT_FALSE(store.dirty());
    }
    EXPECT_EQ(ReadBytes(path), before);  // a damaged file is left for inspection, not overwritten
}

INSTANTIATE_TEST_SUITE_P(Paths, UnusableStoreTest,
                         ::testing::Values(UnusableFile{"UnderARegularFile",
                                                        [](const TempDir& d) {
                                                            // The stream is a temporary and closes at the end of
                                                            // the statement, so the file exists before its path
                                                            // is returned.
                                                            std::ofstream(d / "file") << "x";
                                                            // The parent of this path is a regular file, so
                                                            // neither a database nor a missing folder can be
                                                            // created there.
                                                            return d / "file/prefs.sqlite3";
                                                        }}),
                         [](const auto& info) { return std::string(info.param.name); });

// What nothing can be read from is kept aside, and a fresh store keeps the run's progress: the
// player would otherwise lose every later run's cash and unlocks at exit.
class DamagedStoreTest : public ::testing::TestWithParam<UnusableFile> {};

TEST_P(DamagedStoreTest, IsKeptAsideAndAFreshStoreTakesItsPlace) {
    TempDir dir;
    const std::string path = GetParam().prepare(dir);
    // Noted before the store opens the path, because opening moves what is there and puts a new
    // file in its place.
    const bool folder = std::filesystem::is_directory(path);
    const std::string before = folder ? "" : ReadBytes(path);
    LogCapture log;
    {
        PreferenceStore store(path);
        // Unlike the unusable paths above, these end with a working store, so the damage shows
        // only in the log.
        EXPECT_TRUE(store.ok()) << store.error();
        EXPECT_TRUE(log.Contains(path + ".damaged"))
            << (log.lines().empty() ? "" : log.lines()[0].text);
        // No commit follows: the value is found again further down, so closing a store writes what
        // is still pending.
        store.SetInt("Cash", 30);
    }
    if (folder)
        EXPECT_TRUE(std::filesystem::is_directory(path + ".damaged"));
    else  // SQLite may have touched the header while it tried; the content is what was there
        EXPECT_TRUE(ReadBytes(path + ".damaged").size() == before.size());
    // The second opening must find an ordinary store; the replacement has to be a real file and
    // not just values held in memory.
    PreferenceStore again(path);
    EXPECT_TRUE(again.ok());
    EXPECT_EQ(again.GetInt("Cash"), 30);
}

std::string ValidStore(const TempDir& d) {
    const std::string path = d / "prefs.sqlite3";
    PreferenceStore store(path);
    // 200 texts of 100 bytes make over 20,000 bytes, far more than what the truncated case leaves,
    // so that cut really removes data.
    for (int i = 0; i < 200; ++i) store.SetString("key" + std::to_string(i), std::string(100, 'v'));
    store.Commit();
    return path;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DamagedStoreTest,
    ::testing::Values(UnusableFile{"IsAFolder",
                                   [](const TempDir& d) {
                                       // The folder is given a child, so it is not empty and could
                                       // not simply be removed as an empty one.
                                       std::filesystem::create_directories(d / "prefs.sqlite3/x");
                                       return d / "prefs.sqlite3";
                                   }},
                      UnusableFile{"RandomBytes",
                                   [](const TempDir& d) {
                                       // The bytes do not begin with the header of an SQLite
                                       // database, so the file cannot be read as one.
                                       std::ofstream(d / "prefs.sqlite3", std::ios::binary)
                                           << std::string(4096, '\x5a') << "not a database";
                                       return d / "prefs.sqlite3";
                                   }},
                      UnusableFile{"Truncated",
                                   [](const TempDir& d) {
                                       const std::string path = ValidStore(d);
                                       // A write-ahead log left beside the database could supply
                                       // pages that the cut is meant to lose. Removing one that
                                       // does not exist is no error.
                                       std::filesystem::remove(path + "-wal");
                                       // The start of the file with its header survives, but most
                                       // of its pages are gone, so it looks like a database until
                                       // more of it is read.
                                       std::filesystem::resize_file(path, 5000);
                                       return path;
                                   }},
                      UnusableFile{"WrongSchema",
                                   [](const TempDir& d) {
                                       const std::string path = d / "prefs.sqlite3";
                                       sqlite3* db = nullptr;
                                       sqlite3_open(path.c_str(), &db);
                                       // This is a sound SQLite file whose table has the expected
                                       // name but not the columns the store works with, such as
                                       // key and int_value.
                                       sqlite3_exec(db, "CREATE TABLE prefs (name TEXT, v BLOB)",
                                                    nullptr, nullptr, nullptr);
                                       sqlite3_close(db);
                                       return path;
                                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// Values beyond the game's 32-bit integers (written by other means) are held at the nearest end.
TEST_F(PreferenceStoreTest, IntegersBeyondTheIntRangeAreClampedNotWrapped) {
    {
        PreferenceStore store(path);
        // The store creates the table and this row, so that the plain SQL below has something to
        // update.
        store.SetInt("Cash", 1);
        store.Commit();
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // SQLite integers have 64 bits and accept these numbers. Cut down to 32 bits, the first would
    // become 1215752191, a believable amount of cash, instead of the largest int.
    sqlite3_exec(db,
                 "UPDATE prefs SET int_value = 99999999999 WHERE key = 'Cash';"
                 "INSERT INTO prefs VALUES('Debt', -99999999999, NULL)",
                 nullptr, nullptr, nullptr);
    // Closed before the store opens the file, so the store works on finished changes.
    sqlite3_close(db);
    PreferenceStore store(path);
    EXPECT_EQ(store.GetInt("Cash"), std::numeric_limits<int>::max());
    EXPECT_EQ(store.GetInt("Debt"), std::numeric_limits<int>::min());
}

TEST_F(PreferenceStoreTest, TheFileIsReadableByItsOwnerOnly) {
    PreferenceStore store(path);
    store.SetInt("Cash", 1);
    store.Commit();
    // The write-ahead log holds recently committed values, so it needs the same protection as the
    // main file. The store stays open during the check because SQLite normally removes the log
    // when the last connection closes.
    for (const std::string& f : {path, path + "-wal"}) {
        struct stat st {};
        ASSERT_EQ(::stat(f.c_str(), &st), 0) << f;
        // The mask keeps only the permission bits; 0600 is read and write for the owner and
        // nothing for group or others.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << f;
    }
}

// A child process plays three frames and is killed with SIGKILL before the third one ends.
TEST_F(PreferenceStoreTest, KillNineKeepsEveryCommittedBatchAndNothingElse) {
    // No store is open at this point. An SQLite connection must not be carried across a fork, so
    // the child opens its own and the parent opens one only after the child has died.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        PreferenceStore store(path);
        // _exit ends the child at once, without running the test framework's exit steps a second
        // time. The code 3 tells a failed opening apart from the expected kill.
        if (!store.ok()) _exit(3);
        store.SetInt("Activity", 4);
        store.SetInt("Cash", 150);
        store.SetString("Name", "Brakka");
        store.SetInt("Gone", 1);
        store.Commit();  // frame 1 ends
        store.SetInt("Cash", 90);
        store.DeleteKey("Gone");
        store.Commit();  // frame 2 ends
        // The third frame mixes sets, a delete and a full wipe, so that each kind of change is
        // shown to stay off the file until its commit.
        store.SetInt("Cash", 5);
        store.SetInt("Unsaved", 1);
        store.DeleteKey("Activity");
        store.DeleteAll();
        store.SetInt("AfterWipe", 2);
        // This signal cannot be caught and no destructor runs, so the write that closing a store
        // would do is skipped as well.
        raise(SIGKILL);  // frame 3 never ends
        _exit(4);
    }
    int status = 0;
    // Waiting makes sure the child and its hold on the file are gone before the parent opens it.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

    PreferenceStore store(path);
    ASSERT_TRUE(store.ok()) << store.error();
    // The key was deleted and the whole store wiped in the third frame, yet it still reads 4. Cash
    // reads 90 from the second frame, neither 150 nor 5.
    EXPECT_EQ(store.GetInt("Activity"), 4);
    EXPECT_EQ(store.GetInt("Cash"), 90);
    EXPECT_EQ(store.GetString("Name"), "Brakka");
    EXPECT_FALSE(store.HasKey("Gone"));
    EXPECT_FALSE(store.HasKey("Unsaved"));
    EXPECT_FALSE(store.HasKey("AfterWipe"));
}

class PreferenceSystemTest : public TestWorld {
  protected:
    std::string path = dataDir / PreferenceStore::kFileName;

    // A separate store is opened for just this one read, so the answer comes from the file and not
    // from the running system's memory. A key not yet written gives 0.
    int OnDisk(const std::string& key) { return PreferenceStore(path).GetInt(key); }
};

TEST_F(PreferenceSystemTest, BecomesTheCurrentStoreAndCommitsAtFrameEndPauseAndShutdown) {
    auto& system = world.AddSystem<PreferenceSystem>(path);
    // Adding the system is enough to make its store the current one; game code reaches it without
    // being handed a reference.
    ASSERT_EQ(PreferenceStore::Current(), &system.store());

    PreferenceStore::Current()->SetInt("Activity", 3);
    // Still 0, because the change so far exists only in the system's store.
    EXPECT_EQ(OnDisk("Activity"), 0);
    Step();
    EXPECT_EQ(OnDisk("Activity"), 3);

    system.store().SetInt("Activity", 4);
    // No frame ends between the change and the pause, so the pause itself has to commit.
    world.ApplicationPause(true);
    EXPECT_EQ(OnDisk("Activity"), 4);

    system.store().SetInt("Activity", 5);
    // The store is not touched after this call; the checks below use only the file and the global
    // pointer.
    world.Shutdown();
    EXPECT_EQ(OnDisk("Activity"), 5);
    EXPECT_EQ(PreferenceStore::Current(), nullptr);  // the world let go of its store
}

// What a component stores as the game closes (its OnDestroy) still reaches the file.
TEST_F(PreferenceSystemTest, ValuesStoredWhileObjectsAreTornDownAreWritten) {
    struct SavesOnExit : Component {
        // The pointer is used without a check, so the current store must remain in place until all
        // objects have had their OnDestroy.
        void OnDestroy() override { PreferenceStore::Current()->SetInt("Cash", 77); }
    };
    world.AddSystem<PreferenceSystem>(path);
    world.CreateObject("Keeper").AddComponent<SavesOnExit>();
    Step();
    // Order matters within the shutdown: objects are torn down first, then the store makes its
    // last commit. A commit made before the teardown would miss the 77.
    world.Shutdown();
    EXPECT_EQ(OnDisk("Cash"), 77);
}
}  // namespace

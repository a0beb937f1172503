// Power cuts during saves: a file layer under SQLite (a VFS shim) and the same failure points in
// the atomic game-data write. At every write or flush of a save the power goes: what was not
// flushed is lost (the shim undoes it), nothing more is written, and the stores are opened
// again as after a reboot. Each must hold the state before the save or the state after it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/persistence/game_data.h"
#include "game/persistence/save_load_data.h"
#include "platform/core/files.h"
#include "platform/storage/atomic_file.h"
#include "platform/storage/preference_store.h"
#include "support/test_world.h"

namespace {

// ---------------------------------------------------------------------------------------------
// The shim: every write and flush is counted; at the chosen one the power goes. Writes since a
// file's last flush are kept in an undo log and rolled back after the cut, the worst a disk
// cache may do.
struct Undo {
    sqlite3_int64 offset;
    std::string before;  // the bytes the write replaced (shorter when it grew the file)
};
struct FileLog {
    std::vector<Undo> unsynced;
    sqlite3_int64 syncedSize = -1;  // -1: not known yet (set on open)
};

struct Shim {
    sqlite3_vfs vfs{};
    sqlite3_vfs* real = nullptr;
    int ops = 0;
    int cutAt = -1;  // the op at which the power goes; -1 never
    bool dead = false;
    std::map<std::string, FileLog> files;
    bool Tick() {
        if (dead) return false;
        if (cutAt >= 0 && ops++ == cutAt) dead = true;
        return !dead;
    }
} gShim;

struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real;
    std::string name;
};

sqlite3_file* Real(sqlite3_file* f) {
    return reinterpret_cast<ShimFile*>(f)->real;
}
FileLog& LogOf(sqlite3_file* f) {
    return gShim.files[reinterpret_cast<ShimFile*>(f)->name];
}

int ShimClose(sqlite3_file* f) {
    sqlite3_file* r = Real(f);
    const int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
    sqlite3_free(r);
    reinterpret_cast<ShimFile*>(f)->name.~basic_string();
    return rc;
}
int ShimRead(sqlite3_file* f, void* p, int n, sqlite3_int64 off) {
    if (gShim.dead) return SQLITE_IOERR_READ;
    return Real(f)->pMethods->xRead(Real(f), p, n, off);
}
int ShimWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 off) {
    if (!gShim.Tick()) return SQLITE_IOERR_WRITE;
    sqlite3_file* r = Real(f);
    sqlite3_int64 size = 0;
    r->pMethods->xFileSize(r, &size);
    Undo u{off, {}};
    if (off < size) {
        u.before.resize(static_cast<size_t>(std::min<sqlite3_int64>(n, size - off)));
        r->pMethods->xRead(r, u.before.data(), static_cast<int>(u.before.size()), off);
    }
    FileLog& log = LogOf(f);
    if (log.syncedSize < 0) log.syncedSize = size;
    log.unsynced.push_back(std::move(u));
    return r->pMethods->xWrite(r, p, n, off);
}
int ShimTruncate(sqlite3_file* f, sqlite3_int64 size) {
    if (!gShim.Tick()) return SQLITE_IOERR_TRUNCATE;
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
int ShimSync(sqlite3_file* f, int flags) {
    if (!gShim.Tick()) return SQLITE_IOERR_FSYNC;
    const int rc = Real(f)->pMethods->xSync(Real(f), flags);
    if (rc == SQLITE_OK) {
        FileLog& log = LogOf(f);
        log.unsynced.clear();
        sqlite3_int64 size = 0;
        Real(f)->pMethods->xFileSize(Real(f), &size);
        log.syncedSize = size;
    }
    return rc;
}
int ShimFileSize(sqlite3_file* f, sqlite3_int64* s) {
    return Real(f)->pMethods->xFileSize(Real(f), s);
}
int ShimLock(sqlite3_file* f, int l) {
    return Real(f)->pMethods->xLock(Real(f), l);
}
int ShimUnlock(sqlite3_file* f, int l) {
    return Real(f)->pMethods->xUnlock(Real(f), l);
}
int ShimCheckLock(sqlite3_file* f, int* o) {
    return Real(f)->pMethods->xCheckReservedLock(Real(f), o);
}
int ShimControl(sqlite3_file* f, int op, void* a) {
    return Real(f)->pMethods->xFileControl(Real(f), op, a);
}
int ShimSector(sqlite3_file* f) {
    return Real(f)->pMethods->xSectorSize(Real(f));
}
int ShimDevice(sqlite3_file* f) {
    return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
int ShimShmMap(sqlite3_file* f, int i, int sz, int ext, void volatile** p) {
    return Real(f)->pMethods->xShmMap(Real(f), i, sz, ext, p);
}
int ShimShmLock(sqlite3_file* f, int o, int n, int fl) {
    return Real(f)->pMethods->xShmLock(Real(f), o, n, fl);
}
void ShimShmBarrier(sqlite3_file* f) {
    Real(f)->pMethods->xShmBarrier(Real(f));
}
int ShimShmUnmap(sqlite3_file* f, int del) {
    return Real(f)->pMethods->xShmUnmap(Real(f), del);
}

const sqlite3_io_methods kShimMethods = {
    2,           ShimClose,      ShimRead,      ShimWrite,   ShimTruncate, ShimSync,   ShimFileSize,
    ShimLock,    ShimUnlock,     ShimCheckLock, ShimControl, ShimSector,   ShimDevice, ShimShmMap,
    ShimShmLock, ShimShmBarrier, ShimShmUnmap,  nullptr,     nullptr};

int ShimOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* sf = reinterpret_cast<ShimFile*>(f);
    sf->base.pMethods = nullptr;
    sf->real = static_cast<sqlite3_file*>(sqlite3_malloc(gShim.real->szOsFile));
    std::memset(sf->real, 0, static_cast<size_t>(gShim.real->szOsFile));
    new (&sf->name) std::string(name ? name : "");
    const int rc = gShim.real->xOpen(gShim.real, name, sf->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        sqlite3_free(sf->real);
        sf->name.~basic_string();
        return rc;
    }
    sf->base.pMethods = &kShimMethods;
    return rc;
}
int ShimDelete(sqlite3_vfs*, const char* name, int sync) {
    if (!gShim.Tick()) return SQLITE_IOERR_DELETE;
    return gShim.real->xDelete(gShim.real, name, sync);
}
int ShimAccess(sqlite3_vfs*, const char* n, int f, int* o) {
    return gShim.real->xAccess(gShim.real, n, f, o);
}
int ShimFullPath(sqlite3_vfs*, const char* n, int sz, char* o) {
    return gShim.real->xFullPathname(gShim.real, n, sz, o);
}

void InstallShim() {
    gShim.real = sqlite3_vfs_find(nullptr);
    gShim.vfs = *gShim.real;
    gShim.vfs.zName = "powercut";
    gShim.vfs.szOsFile = static_cast<int>(sizeof(ShimFile));
    gShim.vfs.xOpen = ShimOpen;
    gShim.vfs.xDelete = ShimDelete;
    gShim.vfs.xAccess = ShimAccess;
    gShim.vfs.xFullPathname = ShimFullPath;
    sqlite3_vfs_register(&gShim.vfs, 1);  // the default for every open from here
}
void RemoveShim() {
    sqlite3_vfs_unregister(&gShim.vfs);
    sqlite3_vfs_register(gShim.real, 1);
}

// After the cut: what no flush made durable is gone (newest writes undone first), and the
// shared-memory index, which lives in memory, is rebuilt at the next open.
void LoseUnflushedWrites() {
    for (auto& [name, log] : gShim.files) {
        if (log.unsynced.empty()) continue;
        std::fstream file(name, std::ios::in | std::ios::out | std::ios::binary);
        for (auto it = log.unsynced.rbegin(); it != log.unsynced.rend(); ++it) {
            file.seekp(it->offset);
            file.write(it->before.data(), static_cast<std::streamsize>(it->before.size()));
        }
        file.close();
        std::error_code ec;
        if (log.syncedSize >= 0)
            std::filesystem::resize_file(name, static_cast<uintmax_t>(log.syncedSize), ec);
    }
    for (auto& [name, log] : gShim.files)
        if (name.ends_with("-shm")) std::filesystem::remove(name);
    gShim.files.clear();
}

bool IntegrityOk(const std::string& path) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    sqlite3_stmt* s = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
         sqlite3_step(s) == SQLITE_ROW &&
         std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) == "ok";
    sqlite3_finalize(s);
    sqlite3_close(db);
    return ok;
}

using Values = std::map<std::string, int>;
Values Read(PreferenceStore& s, const Values& like) {
    Values v;
    for (auto& [k, _] : like) v[k] = s.GetInt(k, -1);
    return v;
}

// One save of the preference store (a purchase, a level completion), cut at every write point.
void CutEveryWritePoint(const char* what, const Values& before, const Values& after) {
    int points = 0, olds = 0, news = 0;
    for (int cut = 0;; ++cut) {
        TempDir dir;
        const std::string path = dir / PreferenceStore::kFileName;
        {
            PreferenceStore store(path);
            for (auto& [k, v] : before) store.SetInt(k, v);
            store.Commit();
        }
        InstallShim();
        gShim.ops = 0;
        gShim.cutAt = cut;
        gShim.dead = false;
        {
            LogCapture quiet;
            PreferenceStore store(path);
            for (auto& [k, v] : after) store.SetInt(k, v);
            store.Commit();
        }  // the store closes as the process would end: with the power gone, nothing reaches disk
        const bool cutHappened = gShim.dead;
        RemoveShim();
        LoseUnflushedWrites();
        std::filesystem::remove(path +
                                "-shm");  // the shared index lives in memory: a reboot loses it
        ASSERT_TRUE(IntegrityOk(path)) << what << ": cut at write point " << cut;
        PreferenceStore again(path);
        ASSERT_TRUE(again.ok()) << again.error();
        const Values got = Read(again, before);
        Values newState = before;
        for (auto& [k, x] : after) newState[k] = x;
        const bool isOld = got == before, isNew = got == newState;
        EXPECT_TRUE(isOld || isNew) << what << ": a torn state after a cut at write point " << cut;
        olds += isOld;
        news += isNew && !isOld;
        if (!cutHappened) break;  // the save went through whole: every point was tried
        ++points;
    }
    EXPECT_GT(points, 3) << what;
    std::printf("%s: %d write points cut, %d kept the old state, %d the new\n", what, points, olds,
                news);
}

TEST(PowerLoss, APurchaseInThePreferenceStoreIsOldOrNewAtEveryWritePoint) {
    CutEveryWritePoint("purchase", {{"Cash", 300}, {"Nerith", 0}, {"Character", 0}},
                       {{"Cash", 250}, {"Nerith", 1}, {"Character", 1}});
}

TEST(PowerLoss, ALevelCompletionInThePreferenceStoreIsOldOrNewAtEveryWritePoint) {
    CutEveryWritePoint("level completion", {{"Cash", 300}, {"UnlockLevel", 2}, {"Activity", 2}},
                       {{"Cash", 400}, {"UnlockLevel", 3}, {"Activity", 3}});
}

// The game-data file at every step of its atomic write: stopped there (the process dies), or
// stopped there with the folder's unflushed rename undone (the power dies).
TEST(PowerLoss, TheGameDataFileIsOldOrNewAtEveryWritePoint) {
    GameData before, after;
    before.m_PlayerData.PlayerCoins = 300;
    after.m_PlayerData.PlayerCoins = 400;
    after.m_EpisodeData[0].m_LevelData[1].Unlock = true;
    struct Cut {
        AtomicWriteStep at;
    };
    int tried = 0;
    for (int step = 0; step <= static_cast<int>(AtomicWriteStep::FlushFolder); ++step) {
        for (bool undoRename : {false, true}) {
            TempDir dir;
            const std::string path = dir / "Quillmoor.Data";
            std::string error;
            ASSERT_TRUE(WriteFileAtomically(path, SaveLoadData::Encode(before), &error));
            static int stopAt;
            stopAt = step;
            SetAtomicWriteHook(
                [](AtomicWriteStep s, void*) {
                    return static_cast<int>(s) == stopAt ? StepOutcome::Stop : StepOutcome::Go;
                },
                nullptr);
            const std::string newBytes = SaveLoadData::Encode(after);
            WriteFileAtomically(path, newBytes, &error);
            SetAtomicWriteHook(nullptr, nullptr);
            // A rename not yet flushed in its folder may be undone by the power cut: the old name
            // holds the old bytes again and the new bytes sit in the temporary file.
            if (undoRename && step == static_cast<int>(AtomicWriteStep::FlushFolder))
                std::ofstream(path, std::ios::binary | std::ios::trunc)
                    << SaveLoadData::Encode(before);
            // The temporary file was never flushed before the rename step: a cut leaves it torn.
            for (const auto& e : std::filesystem::directory_iterator(dir.path()))
                if (e.path().filename().string().starts_with(".Quillmoor.Data."))
                    std::filesystem::resize_file(e.path(), 7);
            EXPECT_EQ(RemoveStaleTemporaryFiles(path) >= 0, true);
            std::string why;
            auto bytes = ReadFileLimited(path, 1u << 20, &why);
            ASSERT_TRUE(bytes) << why;
            auto got = SaveLoadData::Decode(*bytes, &why);
            ASSERT_TRUE(got) << "step " << step << ": " << why;
            EXPECT_TRUE(*got == before || *got == after) << "step " << step;
            ++tried;
        }
    }
    EXPECT_EQ(tried, 12);
}
}  // namespace

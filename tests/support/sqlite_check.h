// SQLite's own check of a store file, for the tests that kill the game while it saves.
#pragma once

#include <string>

// PRAGMA integrity_check on `path`: "ok", or what is wrong. Opened read-write, as the next start
// opens it: a write-ahead log left by a kill needs its index rebuilt, which a read-only open
// cannot do.
std::string SqliteIntegrity(const std::string& path);

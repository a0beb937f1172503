// Whole-file writes that a crash cannot tear: the old content stays until the new one is complete
// on disk. Used for save files; the preference store has its own journal.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// Writes `bytes` to a temporary file beside `path`, flushes it to disk, renames it over `path`
// and flushes the folder. On failure `path` is untouched, the temporary file is removed and
// `error` (when given) says what went wrong; the one exception is a failing flush of the folder,
// reported after the new content is already in place.
// `beforeRename`, when given, runs once the new content is safe on disk and just before it takes
// the old one's place: a second store committed there changes in the same instant as this file.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error,
                         const std::function<void()>& beforeRename = {});

// Makes the room a write to `path` needs for its names, so that a later write there (a save in
// the middle of play) allocates nothing.
void PrepareAtomicWrite(std::string_view path);

// Temporary files that a write killed midway left beside `path` (".<name>.XXXXXX"); they are
// removed. Call it only while no other process may be writing the same file (the data folder
// lock). Returns how many were removed.
int RemoveStaleTemporaryFiles(const std::string& path);

// Where a write can fail or the power be cut, in order. Tests put a hook here to make a step
// fail as the disk would, or to stop the write dead at that step, as a power cut would.
enum class AtomicWriteStep { CreateTemp, Write, FlushFile, Close, Rename, FlushFolder };
enum class StepOutcome { Go, Fail, Stop };
using AtomicWriteHook = StepOutcome (*)(AtomicWriteStep step, void* context);
void SetAtomicWriteHook(AtomicWriteHook hook, void* context);

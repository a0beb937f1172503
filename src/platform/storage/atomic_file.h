// Whole-file writes that a crash cannot tear: the old content stays until the new one is complete
// on disk. Used for save files; the preference store has its own journal.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Writes `bytes` to a temporary file beside `path`, flushes it to disk, renames it over `path`
// and flushes the folder. On failure `path` is untouched, the temporary file is removed and
// `error` (when given) says what went wrong; the one exception is a failing flush of the folder,
// reported after the new content is already in place.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error);

// The whole content of the file; none (with `error`) when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path, std::string* error);

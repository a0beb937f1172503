// Reading files that come from outside the program (content, saves, scripts, settings): only
// regular files, never more than a stated size, and content paths that stay in their folder.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The whole file, when it is a regular file (after symlinks) of at most `maxBytes`; otherwise
// none and `error` says why, without the path, for the caller to prefix ("is not a regular file",
// "the file has N bytes; at most 8 MB are read", "cannot open the file: Permission denied"). A FIFO
// or a device is refused without blocking on it. `errnoOut`, when given, receives the errno of an
// open or read failure (0 otherwise), so callers can tell an unreadable file from a damaged one.
std::optional<std::string> ReadFileLimited(const std::string& path, size_t maxBytes,
                                           std::string* error, int* errnoOut = nullptr);
// The same into `out` (emptied first, its room kept): false on a refusal, `out` then unspecified.
bool ReadFileLimitedInto(const std::string& path, size_t maxBytes, std::string& out,
                         std::string* error, int* errnoOut = nullptr);

// Told of every file ReadFileLimited has read whole (the path as given, its bytes), from any
// thread; one listener at a time, none by default. A recording lists the content its run read.
using FileReadListener = std::function<void(const std::string& path, std::string_view bytes)>;
void SetFileReadListener(FileReadListener listener);

// True when `path` (which may go through symlinks) resolves to a place inside the folder `root`
// (itself resolved). A missing file resolves as far as it exists.
bool ResolvesInside(const std::string& root, const std::string& path);

// "8 MB" style sizes for messages.
std::string SizeText(size_t bytes);

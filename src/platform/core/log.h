// The game's log: plain lines through spdlog; tests capture them with LogCapture.
#pragma once

#include <fmt/format.h>

#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class LogLevel { Debug, Info, Warn, Error };

namespace Log {
void Write(LogLevel level, std::string_view message);
void SetLevel(LogLevel level);
// Identical consecutive lines are printed once, followed by "(the line above repeated N more
// times)" when a different line comes; this prints that count now (at exit, before a crash).
void FlushRepeats();
// Parses "debug", "info", "warn", "error"; false for anything else.
bool ParseLevel(std::string_view text, LogLevel& out);

// Whether a line of this level goes anywhere (a capture takes every line).
bool Wants(LogLevel level);
// The calling thread's buffer that lines are formatted into, kept from line to line, so a line
// written during a frame allocates nothing (and one nobody wants is not formatted at all).
fmt::memory_buffer& LineBuffer();

template <class... A>
void Line(LogLevel level, fmt::format_string<A...> f, A&&... a) {
    if (!Wants(level)) return;
    fmt::memory_buffer& b = LineBuffer();
    b.clear();
    fmt::format_to(std::back_inserter(b), f, std::forward<A>(a)...);
    Write(level, std::string_view(b.data(), b.size()));
}
template <class... A>
void Debug(fmt::format_string<A...> f, A&&... a) {
    Line(LogLevel::Debug, f, std::forward<A>(a)...);
}
template <class... A>
void Info(fmt::format_string<A...> f, A&&... a) {
    Line(LogLevel::Info, f, std::forward<A>(a)...);
}
template <class... A>
void Warn(fmt::format_string<A...> f, A&&... a) {
    Line(LogLevel::Warn, f, std::forward<A>(a)...);
}
template <class... A>
void Error(fmt::format_string<A...> f, A&&... a) {
    Line(LogLevel::Error, f, std::forward<A>(a)...);
}
}  // namespace Log

// Records every line written while it lives (tests; the scenario runner).
class LogCapture {
  public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& lines() const { return lines_; }
    bool Contains(std::string_view text) const;  // some line contains the text
    bool Has(std::string_view exact) const;      // some line is exactly the text
    size_t Count(std::string_view exact) const;
    void Clear() { lines_.clear(); }
    // When true (the default) captured lines are not printed.
    bool silence = true;

  private:
    friend void Log::Write(LogLevel, std::string_view);
    std::vector<Line> lines_;
};

// The game's log: plain lines through spdlog; tests capture them with LogCapture.
#pragma once

#include <fmt/format.h>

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

template <class... A>
void Debug(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Debug, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void Info(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void Warn(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Warn, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void Error(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...));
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

// Log lines go to spdlog's console sink, or to the innermost LogCapture.
#include "platform/core/log.h"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>

namespace {
// Sends each line to the innermost LogCapture, if there is one, and to the console unless that
// capture is silent or the level is too low. Log::Write does the routing and folds repeated lines
// through a single Repeats object; Print adds the label and hands over to the logger. Captures
// form a stack whose last entry receives the lines.
std::vector<LogCapture*>& Captures() {
    static std::vector<LogCapture*> c;
    return c;
}

spdlog::logger& Logger() {
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto l = std::make_shared<spdlog::logger>(
            "brakka", std::make_shared<spdlog::sinks::stdout_sink_st>());
        // The message alone, without time or level, which is why Print labels warnings and errors
        // itself.
        l->set_pattern("%v");
        l->set_level(spdlog::level::info);
        l->flush_on(spdlog::level::info);
        return l;
    }();
    return *logger;
}

spdlog::level::level_enum ToSpd(LogLevel l) {
    switch (l) {
        case LogLevel::Debug:
            return spdlog::level::debug;
        case LogLevel::Info:
            return spdlog::level::info;
        case LogLevel::Warn:
            return spdlog::level::warn;
        case LogLevel::Error:
            return spdlog::level::err;
    }
    return spdlog::level::info;
}

void Print(LogLevel level, std::string_view message) {
    auto& l = Logger();
    if (level >= LogLevel::Warn)
        l.log(ToSpd(level), "[{}] {}", level == LogLevel::Warn ? "warning" : "error", message);
    else
        l.log(ToSpd(level), "{}", message);
}

// A line written again and again (a warning every frame) is printed once; the count of its
// repeats follows when another line comes, or when the program ends.
struct Repeats {
    LogLevel level = LogLevel::Info;
    std::string text;
    // Tells "nothing printed yet" from an empty Info line, which would otherwise match the
    // defaults and count as a repeat.
    bool any = false;
    long count = 0;
    // Calls Print directly, so the notice is neither captured nor compared with the last line.
    // Four equal lines in a row print one line and then a count of 3.
    void Flush() {
        if (count > 0)
            Print(level, fmt::format("(the line above repeated {} more time{})", count,
                                     count == 1 ? "" : "s"));
        count = 0;
    }
    ~Repeats() { Flush(); }
};
Repeats& LastPrinted() {
    static Repeats r;
    return r;
}
}  // namespace

// A capture takes lines of any level, so while one exists even lines below the console's level are
// wanted.
bool Log::Wants(LogLevel level) {
    return !Captures().empty() || Logger().should_log(ToSpd(level));
}

fmt::memory_buffer& Log::LineBuffer() {
    thread_local fmt::memory_buffer buffer;
    return buffer;
}

void Log::Write(LogLevel level, std::string_view message) {
    bool print = true;
    if (!Captures().empty()) {
        LogCapture* c = Captures().back();
        c->lines_.push_back({level, std::string(message)});
        print = !c->silence;
    }
    if (!print || !Logger().should_log(ToSpd(level))) return;
    Repeats& last = LastPrinted();
    if (last.any && last.level == level && last.text == message) {
        ++last.count;
        return;
    }
    // Must come before the fields change and before Print: the notice uses the old level and
    // belongs under the old line.
    last.Flush();
    last.any = true;
    last.level = level;
    last.text.assign(message);
    Print(level, message);
}

void Log::FlushRepeats() {
    LastPrinted().Flush();
}

void Log::SetLevel(LogLevel level) {
    Logger().set_level(ToSpd(level));
}

// Only these exact lower-case names match; on failure `out` keeps its value.
bool Log::ParseLevel(std::string_view t, LogLevel& out) {
    if (t == "debug")
        out = LogLevel::Debug;
    else if (t == "info")
        out = LogLevel::Info;
    else if (t == "warn" || t == "warning")
        out = LogLevel::Warn;
    else if (t == "error")
        out = LogLevel::Error;
    else
        return false;
    return true;
}

LogCapture::LogCapture() {
    Captures().push_back(this);
}
LogCapture::~LogCapture() {
    auto& c = Captures();
    // Removed by address, so captures may end in any order.
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

// Matches part of a line, where Has and Count need the whole text.
bool LogCapture::Contains(std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const Line& l) { return l.text.find(text) != std::string::npos; });
}
bool LogCapture::Has(std::string_view exact) const {
    return Count(exact) > 0;
}
size_t LogCapture::Count(std::string_view exact) const {
    return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(),
                                             [&](const Line& l) { return l.text == exact; }));
}

#include "platform/base/log.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace tt::log {
namespace {
// The kept lines: their characters in one ring, and one entry per line in a
// second. Both are made at the first line and never grow; the oldest lines
// make way for new ones.
constexpr size_t kRingChars = size_t(1) << 21;  // 2 MB of text
constexpr size_t kRingLines = size_t(1) << 15;  // entries

struct Entry {
    uint64_t start;  // position in the character stream written so far
    uint32_t size;
    LogLevel level;
};

struct State {
    std::unique_ptr<char[]> chars;
    std::unique_ptr<Entry[]> entries;
    uint64_t written = 0;  // characters ever written; a position mod kRingChars is its place
    size_t first = 0;      // entry of the oldest kept line
    size_t count = 0;
    std::function<void(const LogLine&)> sink;
    bool echoInfo = false;
    size_t limit = 100000;
    LogLines lines;
};
State& state() {
    static State s;
    return s;
}

const Entry& EntryAt(const State& s, size_t i) {
    return s.entries[(s.first + i) % kRingLines];
}

void DropOldest(State& s) {
    s.first = (s.first + 1) % kRingLines;
    --s.count;
}

void Keep(State& s, LogLevel level, std::string_view text) {
    if (!s.chars) {
        // Left unfilled (no "()"), so a page of the ring takes memory only
        // once a line reaches it.
        s.chars.reset(new char[kRingChars]);
        s.entries.reset(new Entry[kRingLines]);
    }
    const size_t size = std::min(text.size(), kMaxKeptLine);
    const size_t maxLines = std::min(s.limit, kRingLines);
    while (s.count > 0 &&
           (s.count >= maxLines || s.written + size - EntryAt(s, 0).start > kRingChars))
        DropOldest(s);
    const size_t at = static_cast<size_t>(s.written % kRingChars);
    const size_t firstPart = std::min(size, kRingChars - at);
    std::copy_n(text.data(), firstPart, s.chars.get() + at);
    std::copy_n(text.data() + firstPart, size - firstPart, s.chars.get());
    s.entries[(s.first + s.count) % kRingLines] = {s.written, static_cast<uint32_t>(size), level};
    ++s.count;
    s.written += size;
}
}  // namespace

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

void Write(LogLevel level, std::string_view text) {
    State& s = state();
    Keep(s, level, text);
    if (s.sink) {
        s.sink(LogLine{level, std::string(text.substr(0, kMaxKeptLine))});
    } else if (level != LogLevel::Info || s.echoInfo) {
        const int shown = static_cast<int>(std::min(text.size(), kMaxKeptLine));
        std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), shown, text.data());
    }
}

void Info(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Warning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
void Error(std::string_view text) {
    Write(LogLevel::Error, text);
}
const LogLines& Lines() {
    return state().lines;
}
void Clear() {
    State& s = state();
    s.first = 0;
    s.count = 0;
}
size_t CountAtLeast(LogLevel level) {
    const State& s = state();
    size_t n = 0;
    for (size_t i = 0; i < s.count; ++i)
        n += static_cast<int>(EntryAt(s, i).level) >= static_cast<int>(level);
    return n;
}
void SetSink(std::function<void(const LogLine&)> sink) {
    state().sink = std::move(sink);
}
void SetEchoAll(bool echoInfo) {
    state().echoInfo = echoInfo;
}
void SetMemoryLimit(size_t maxLines) {
    State& s = state();
    s.limit = maxLines < 2 ? 2 : maxLines;
    while (s.count > std::min(s.limit, kRingLines)) DropOldest(s);
}
}  // namespace tt::log

namespace tt {
size_t LogLines::size() const {
    return log::state().count;
}

LogLine LogLines::operator[](size_t i) const {
    const log::State& s = log::state();
    const log::Entry& e = log::EntryAt(s, i);
    LogLine line{e.level, std::string(e.size, '\0')};
    const size_t at = static_cast<size_t>(e.start % log::kRingChars);
    const size_t firstPart = std::min<size_t>(e.size, log::kRingChars - at);
    std::copy_n(s.chars.get() + at, firstPart, line.text.data());
    std::copy_n(s.chars.get(), e.size - firstPart, line.text.data() + firstPart);
    return line;
}
}  // namespace tt

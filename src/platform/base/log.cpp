#include "platform/base/log.h"

#include <cstdio>

namespace tt::log {
namespace {
struct State {
    std::vector<LogLine> lines;
    std::function<void(const LogLine&)> sink;
    bool echoInfo = false;
    size_t limit = 100000;
};
State& state() {
    static State s;
    return s;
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
    if (s.lines.size() >= s.limit) s.lines.erase(s.lines.begin(), s.lines.begin() + s.limit / 2);
    s.lines.push_back({level, std::string(text)});
    const LogLine& line = s.lines.back();
    if (s.sink) {
        s.sink(line);
    } else if (level != LogLevel::Info || s.echoInfo) {
        std::fprintf(stderr, "[%s] %s\n", LevelName(level), line.text.c_str());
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
const std::vector<LogLine>& Lines() {
    return state().lines;
}
void Clear() {
    state().lines.clear();
}
size_t CountAtLeast(LogLevel level) {
    size_t n = 0;
    for (const auto& l : state().lines) n += static_cast<int>(l.level) >= static_cast<int>(level);
    return n;
}
void SetSink(std::function<void(const LogLine&)> sink) {
    state().sink = std::move(sink);
}
void SetEchoAll(bool echoInfo) {
    state().echoInfo = echoInfo;
}
void SetMemoryLimit(size_t maxLines) {
    state().limit = maxLines < 2 ? 2 : maxLines;
}
}  // namespace tt::log

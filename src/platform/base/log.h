// The platform log: information, warning and error lines. Every line is kept
// in memory (the runner and the tests read them) and echoed to a sink.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tt {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

namespace log {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);

const std::vector<LogLine>& Lines();  // everything written since the last Clear
void Clear();
size_t CountAtLeast(LogLevel level);  // lines of this level or worse
// Where lines go besides memory; default: stderr for warnings and errors only.
void SetSink(std::function<void(const LogLine&)> sink);
void SetEchoAll(bool echoInfo);         // also echo information lines to stderr
void SetMemoryLimit(size_t maxLines);   // oldest lines are dropped past this (soak runs)
const char* LevelName(LogLevel level);  // "info", "warning", "error"
}  // namespace log

}  // namespace tt

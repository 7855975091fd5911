// The platform log: information, warning and error lines. The recent lines
// are kept in memory (the runner and the tests read them), in a ring of
// characters made once, so that writing a line costs no allocation; each is
// also echoed to a sink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tt {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

// The kept lines, oldest first. A line read from it is a copy of its own.
class LogLines {
public:
    size_t size() const;
    bool empty() const { return size() == 0; }
    LogLine operator[](size_t i) const;  // 0: the oldest kept
    LogLine front() const { return (*this)[0]; }
    LogLine back() const { return (*this)[size() - 1]; }

    class iterator {
    public:
        using value_type = LogLine;
        using difference_type = std::ptrdiff_t;
        iterator(const LogLines* lines, size_t i) : lines_(lines), i_(i) {}
        LogLine operator*() const { return (*lines_)[i_]; }
        iterator& operator++() {
            ++i_;
            return *this;
        }
        bool operator==(const iterator& o) const { return i_ == o.i_; }
        bool operator!=(const iterator& o) const { return i_ != o.i_; }

    private:
        const LogLines* lines_;
        size_t i_;
    };
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, size()}; }
};

namespace log {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);

// The lines written since the last Clear, as far back as the ring holds
// (some 20 000 lines of a hundred characters, or SetMemoryLimit's count).
const LogLines& Lines();
void Clear();
size_t CountAtLeast(LogLevel level);  // lines of this level or worse
// Where lines go besides memory; default: stderr for warnings and errors only.
void SetSink(std::function<void(const LogLine&)> sink);
void SetEchoAll(bool echoInfo);        // also echo information lines to stderr
void SetMemoryLimit(size_t maxLines);  // oldest lines are dropped past this (soak runs)
// Text past this many characters of one line is cut off in memory (and in the echo).
inline constexpr size_t kMaxKeptLine = 64 * 1024;
const char* LevelName(LogLevel level);  // "info", "warning", "error"
}  // namespace log

}  // namespace tt

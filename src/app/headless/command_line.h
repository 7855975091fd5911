// Reading and splitting the runner's command lines. Everything here treats its
// input as untrusted: a line may be endless, binary or half-quoted, and every
// failure comes back as a message that says what and where, never a crash.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tt::headless {

inline constexpr size_t kMaxLineBytes = 64 * 1024;  // longer lines are refused, not read whole

struct CommandLine {
    std::string text;      // the line without its end-of-line characters (cut at the limit)
    size_t number = 0;     // 1-based line number in the command input
    size_t bytes = 0;      // its full length, even when cut
    bool tooLong = false;  // the line went past kMaxLineBytes and was cut
};

// Reads one line at a time from `in`; the rest of an over-long line is skipped.
class LineReader {
public:
    explicit LineReader(std::FILE* in) : in_(in) {}
    std::optional<CommandLine> Next();  // nothing at the end of the input

private:
    std::FILE* in_;
    size_t number_ = 0;
};

// Empty when the line is printable UTF-8 text (tabs allowed); otherwise what
// is wrong and at which column.
std::string CheckText(std::string_view line);

// Splits a command line into words. A word is a run of non-blank characters
// or a double-quoted string with \" and \\ escapes (for names with spaces).
class WordCursor {
public:
    explicit WordCursor(std::string_view line) : line_(line) {}
    bool Next(std::string& word, std::string* error);  // false at the end or on error
    std::string_view Rest();                           // the rest of the line, trimmed
    bool AtEnd();                                      // only blanks are left
    size_t column() const { return pos_ + 1; }

private:
    void SkipBlanks();
    std::string_view line_;
    size_t pos_ = 0;
};

// Numbers as the commands accept them: the whole word must be the number,
// finite and within [min, max]. `what` names it in the error.
std::optional<double> ParseReal(std::string_view word, double min, double max,
                                std::string_view what, std::string* error);
std::optional<int64_t> ParseInteger(std::string_view word, int64_t min, int64_t max,
                                    std::string_view what, std::string* error);

// A word shortened for quoting in an error message.
std::string Quote(std::string_view word);

}  // namespace tt::headless

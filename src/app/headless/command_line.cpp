/*
 * Turns raw command bytes into lines, words and numbers. LineReader cuts the input into numbered
 * lines of limited size, CheckText decides whether a line is usable text, and WordCursor walks
 * along it with one position that its methods share. ParseReal and ParseInteger then judge a
 * single word. Failures are returned as values with an optional message, and Quote keeps the words
 * shown in those messages short.
 */
#include "app/headless/command_line.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace tt::headless {

std::optional<CommandLine> LineReader::Next() {
    CommandLine line;
    int c = std::getc(in_);
    if (c == EOF) return std::nullopt;
    // Past the limit, bytes are still read and counted but no longer stored, so memory stays
    // bounded and the next call starts on a fresh line. A last line without a newline is returned
    // as well.
    while (c != EOF && c != '\n') {
        if (line.text.size() < kMaxLineBytes) {
            line.text.push_back(static_cast<char>(c));
        } else {
            line.tooLong = true;
        }
        ++line.bytes;
        c = std::getc(in_);
    }
    if (!line.tooLong && !line.text.empty() && line.text.back() == '\r') {
        line.text.pop_back();  // command files written on other systems
        --line.bytes;
    }
    line.number = ++number_;
    return line;
}

// Decodes each character to its code point. For C3 A9 the lead byte gives length 2 and the bits 3,
// and the next byte makes (3 << 6) | 0x29 = 0xE9. The `min` check refuses longer spellings than
// needed: C0 80 decodes to 0, below 0x80. A stray continuation byte leaves the length at 0 and
// fails too.
std::string CheckText(std::string_view line) {
    size_t i = 0;
    while (i < line.size()) {
        const auto b = static_cast<unsigned char>(line[i]);
        size_t length = 0;
        uint32_t min = 0;
        if (b < 0x80) {
            if ((b < 0x20 && b != '\t') || b == 0x7f) {
                char buf[80];
                std::snprintf(buf, sizeof buf, "control byte 0x%02x at column %zu is not text", b,
                              i + 1);
                return buf;
            }
            ++i;
            continue;
        }
        if ((b & 0xe0) == 0xc0) {
            length = 2, min = 0x80;
        } else if ((b & 0xf0) == 0xe0) {
            length = 3, min = 0x800;
        } else if ((b & 0xf8) == 0xf0) {
            length = 4, min = 0x10000;
        }
        uint32_t code = length ? (b & (0x7f >> length)) : 0;
        bool ok = length != 0 && i + length <= line.size();
        for (size_t k = 1; ok && k < length; ++k) {
            const auto cont = static_cast<unsigned char>(line[i + k]);
            ok = (cont & 0xc0) == 0x80;
            code = (code << 6) | (cont & 0x3f);
        }
        ok = ok && code >= min && code <= 0x10ffff && !(code >= 0xd800 && code <= 0xdfff);
        if (!ok) {
            char buf[80];
            std::snprintf(buf, sizeof buf, "byte 0x%02x at column %zu is not UTF-8 text", b, i + 1);
            return buf;
        }
        i += length;
    }
    return {};
}

void WordCursor::SkipBlanks() {
    while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t')) ++pos_;
}

bool WordCursor::AtEnd() {
    SkipBlanks();
    return pos_ >= line_.size();
}

// At the end of the line it returns false and leaves `error` alone, so callers pass an empty
// string and tell the two kinds of false apart by whether it was filled. A quoted empty word
// returns true.
bool WordCursor::Next(std::string& word, std::string* error) {
    word.clear();
    SkipBlanks();
    if (pos_ >= line_.size()) return false;
    if (line_[pos_] != '"') {
        while (pos_ < line_.size() && line_[pos_] != ' ' && line_[pos_] != '\t')
            word.push_back(line_[pos_++]);
        return true;
    }
    const size_t start = pos_++;
    while (pos_ < line_.size()) {
        const char c = line_[pos_++];
        if (c == '"') {
            if (pos_ < line_.size() && line_[pos_] != ' ' && line_[pos_] != '\t') {
                if (error)
                    *error = "closing quote at column " + std::to_string(pos_) +
                             " is followed by more text";
                return false;
            }
            return true;
        }
        if (c == '\\' && pos_ < line_.size() && (line_[pos_] == '"' || line_[pos_] == '\\')) {
            word.push_back(line_[pos_++]);
            continue;
        }
        word.push_back(c);
    }
    if (error) *error = "quote opened at column " + std::to_string(start + 1) + " is never closed";
    return false;
}

// Uses up the line, so AtEnd is true afterwards. The result is a view into the line given to the
// constructor and lives no longer than that text.
std::string_view WordCursor::Rest() {
    SkipBlanks();
    std::string_view rest = line_.substr(pos_);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
    pos_ = line_.size();
    return rest;
}

std::string Quote(std::string_view word) {
    constexpr size_t kShown = 60;
    std::string out = "'";
    if (word.size() <= kShown) {
        out += word;
    } else {
        // Cut on a character boundary so the message stays valid text.
        size_t cut = kShown;
        while (cut > 0 && (static_cast<unsigned char>(word[cut]) & 0xc0) == 0x80) --cut;
        out += word.substr(0, cut);
        out += "...";
    }
    return out + "'";
}

namespace {
std::string RangeText(double min, double max) {
    auto text = [](double v) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%g", v);
        return std::string(buf);
    };
    return text(min) + " to " + text(max);
}
}  // namespace

std::optional<double> ParseReal(std::string_view word, double min, double max,
                                std::string_view what, std::string* error) {
    const std::string text(word);
    char* end = nullptr;
    errno = 0;
    const double v = text.empty() ? 0 : std::strtod(text.c_str(), &end);
    // strtod also reads hexadecimal, which the search for x refuses here. It reads "inf" and "nan"
    // as well; those pass this test and fail the finite check below.
    const bool whole = !text.empty() && end == text.c_str() + text.size() &&
                       text.find_first_of("xX") == std::string::npos;
    if (!whole) {
        if (error) *error = std::string(what) + " must be a number, not " + Quote(word);
        return std::nullopt;
    }
    if (!std::isfinite(v) || errno == ERANGE || v < min || v > max) {
        if (error)
            *error = std::string(what) + " must be a finite number from " + RangeText(min, max) +
                     ", not " + Quote(word);
        return std::nullopt;
    }
    return v;
}

std::optional<int64_t> ParseInteger(std::string_view word, int64_t min, int64_t max,
                                    std::string_view what, std::string* error) {
    const std::string text(word);
    size_t digits = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    bool whole = text.size() > digits;
    // `digits` is the index of the first digit, after an optional sign, so a lone "-" has nothing
    // left and is refused.
    for (size_t i = digits; i < text.size(); ++i) whole = whole && text[i] >= '0' && text[i] <= '9';
    if (!whole) {
        if (error) *error = std::string(what) + " must be a whole number, not " + Quote(word);
        return std::nullopt;
    }
    errno = 0;
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    // strtoll clamps a number that is too long to the nearest limit, so only errno reveals the
    // overflow when the allowed range reaches that limit.
    if (errno == ERANGE || v < min || v > max) {
        if (error)
            *error = std::string(what) + " must be from " + std::to_string(min) + " to " +
                     std::to_string(max) + ", not " + Quote(word);
        return std::nullopt;
    }
    return v;
}

}  // namespace tt::headless

// A float in its shortest text that reads back to the same float, as
// std::to_chars writes it. Emscripten's libc++ has no floating-point
// to_chars, so there RoundTripFloatChars stands in.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace tt {

// The stand-in, built everywhere so that the desktop tests check it: the
// fewest significant digits that read back to `value`, written plainly or
// with an exponent, whichever is shorter (plainly on a tie), as to_chars does.
inline std::to_chars_result RoundTripFloatChars(char* first, char* last, float value) {
    char scientific[32];
    int digits = 1;
    for (; digits <= 9; ++digits) {
        std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1,
                      static_cast<double>(value));
        if (std::strtof(scientific, nullptr) == value) break;
    }
    if (digits > 9) digits = 9;
    std::string text = scientific;
    const size_t e = text.find('e');
    if (e != std::string::npos) {  // not inf or nan
        const bool negative = text[0] == '-';
        std::string significand;
        for (size_t i = negative ? 1 : 0; i < e; ++i)
            if (text[i] != '.') significand += text[i];
        const int exponent = std::atoi(text.c_str() + e + 1);
        std::string plain;
        if (exponent >= static_cast<int>(significand.size()) - 1) {
            // A whole number is written with all its digits, exactly.
            char whole[64];
            std::snprintf(whole, sizeof whole, "%.0f", std::fabs(static_cast<double>(value)));
            plain = whole;
        } else if (exponent >= 0) {
            plain = significand.substr(0, exponent + 1) + "." + significand.substr(exponent + 1);
        } else {
            plain = "0." + std::string(-exponent - 1, '0') + significand;
        }
        if (negative) plain.insert(plain.begin(), '-');
        if (plain.size() <= text.size()) text = plain;
    }
    if (text.size() > static_cast<size_t>(last - first)) return {last, std::errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc()};
}

inline std::to_chars_result FloatToChars(char* first, char* last, float value) {
#if defined(__EMSCRIPTEN__)
    return RoundTripFloatChars(first, last, value);
#else
    return std::to_chars(first, last, value);
#endif
}

}  // namespace tt

// A float in its shortest text that reads back to the same float, as
// std::to_chars writes it. Emscripten's libc++ has no floating-point
// to_chars, so there the shortest of %.1g..%.9g that round-trips stands in.
#pragma once

#include <charconv>

#if defined(__EMSCRIPTEN__)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#endif

namespace tt {

inline std::to_chars_result FloatToChars(char* first, char* last, float value) {
#if defined(__EMSCRIPTEN__)
    char text[32];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (digits == 9 || std::strtof(text, nullptr) == value) break;
    }
    const size_t length = std::strlen(text);
    if (length > static_cast<size_t>(last - first)) return {last, std::errc::value_too_large};
    std::memcpy(first, text, length);
    return {first + length, std::errc()};
#else
    return std::to_chars(first, last, value);
#endif
}

}  // namespace tt

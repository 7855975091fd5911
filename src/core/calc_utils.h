// Short money display: 1234 -> "1.23K", 2^31-1 -> "2.14B". Always rounds down.
#pragma once

#include <cstdint>
#include <string>

namespace tt {

struct CalcUtils {
    static constexpr int charA = 97;  // 'a', first letter of the two-letter suffixes past "T"
    static std::string FormatNumber(int64_t value);
};

}  // namespace tt

#include "core/calc_utils.h"

#include <cmath>
#include <cstdio>

namespace tt {
namespace {
const char* const kUnits[] = {"", "K", "M", "B", "T"};
constexpr int kUnitCount = 5;

// The "0.##" pattern: at most two decimals, no trailing zeros, '.' as separator.
std::string TwoDecimals(double m) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", m);
    std::string s = buf;
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return s;
}
}  // namespace

std::string CalcUtils::FormatNumber(int64_t value) {
    if (value <= 0) return "0";
    // In double precision on purpose: 10^9 - 1 lands below 1B, as players have always seen it.
    const int e = static_cast<int>(std::log(static_cast<double>(value)) / std::log(1000.0));
    const double p = std::pow(1000.0, e);
    std::string suffix;
    if (e < kUnitCount) {
        suffix = kUnits[e];
    } else {
        const int k = e - kUnitCount;
        suffix += static_cast<char>(charA + k / 26);
        suffix += static_cast<char>(charA + k % 26);
    }
    const double m = std::floor(static_cast<double>(value) / p * 100.0) / 100.0;
    return TwoDecimals(m) + suffix;
}

}  // namespace tt

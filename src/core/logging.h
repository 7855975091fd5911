// Plain information lines from game code, in one place.
#pragma once

#include <string_view>

namespace tt {

class Logging {
public:
    Logging() = delete;
    static void Log(std::string_view message);  // one information line in the platform log
};

}  // namespace tt

#include "app/desktop/startup_times.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

namespace tt::desktop {
namespace {

// Milliseconds since the kernel started this process, from its start time in
// clock ticks after boot; negative when that cannot be read.
double MsSinceProcessStart() {
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name may hold spaces and brackets; the fields start after the last ')'.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    unsigned long long startTicks = 0;
    // Field 3 (state) is the first after the name; the start time is field 22.
    for (int k = 3; k <= 22 && fields >> field; ++k)
        if (k == 22) startTicks = std::strtoull(field.c_str(), nullptr, 10);
    const long hz = sysconf(_SC_CLK_TCK);
    timespec boot{};
    if (startTicks == 0 || hz <= 0 || clock_gettime(CLOCK_BOOTTIME, &boot) != 0) return -1;
    const double nowMs = static_cast<double>(boot.tv_sec) * 1000.0 + boot.tv_nsec / 1.0e6;
    return nowMs - static_cast<double>(startTicks) * 1000.0 / static_cast<double>(hz);
}

}  // namespace

StartupTimes::StartupTimes() : last_(Clock::now()), beforeMain_(MsSinceProcessStart()) {}

void StartupTimes::Mark(const char* stage) {
    const Clock::time_point now = Clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - last_).count();
    entries_.push_back({stage, ms, false});
    sinceMain_ += ms;
    last_ = now;
}

void StartupTimes::Add(const char* stage, double ms) {
    entries_.push_back({stage, ms, true});
}

std::string StartupTimes::Format() const {
    std::string out;
    char line[160];
    if (beforeMain_ >= 0) {
        std::snprintf(line, sizeof line, "startup: %-28s %7.1f ms (to within 10 ms)\n",
                      "process start to main", beforeMain_);
        out += line;
    }
    for (const Entry& e : entries_) {
        std::snprintf(line, sizeof line, "startup: %s%-*s %7.1f ms\n", e.nested ? "  " : "",
                      e.nested ? 26 : 28, e.stage, e.ms);
        out += line;
    }
    std::snprintf(line, sizeof line, "startup: %-28s %7.1f ms\n", "main to last mark", sinceMain_);
    out += line;
    return out;
}

}  // namespace tt::desktop

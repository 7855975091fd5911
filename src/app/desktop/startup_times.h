// Where the time from process start to the first frame on screen goes:
// named marks on a monotonic clock, printed once with --startup-times.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace tt::desktop {

class StartupTimes {
public:
    using Clock = std::chrono::steady_clock;

    StartupTimes();                          // takes the first mark ("main") now
    void Mark(const char* stage);            // the stage that ended now
    void Add(const char* stage, double ms);  // a part of the stage just marked, timed elsewhere
    std::string Format() const;  // one line per stage, with the total since process start

private:
    struct Entry {
        const char* stage;
        double ms;    // length of the stage
        bool nested;  // a part of the stage above it, already counted there
    };
    Clock::time_point last_;
    double beforeMain_ = -1;  // from process start to main, when the system says (to within 10 ms)
    double sinceMain_ = 0;
    std::vector<Entry> entries_;
};

}  // namespace tt::desktop

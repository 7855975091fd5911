// Frame times of a benchmark run, summarised as the median, the 99th
// percentile and the frames per second; and where the process's memory sits.
#pragma once

#include <string>
#include <vector>

namespace tt::desktop {

struct FrameSummary {
    int frames = 0;
    double medianMs = 0;
    double p95Ms = 0;
    double p99Ms = 0;
    double meanFps = 0;    // frames over the total time
    double medianFps = 0;  // 1000 / median
};

FrameSummary SummariseFrames(std::vector<double> frameMs);

// Resident memory in megabytes, split by what holds it.
struct MemoryBreakdown {
    bool known = false;     // false where /proc/self/smaps cannot be read
    double driverCode = 0;  // the GL driver's libraries (the shader compiler is most of it)
    double otherCode = 0;   // the program and every other library
    double data = 0;        // heap, anonymous maps and stacks: the game's and the driver's
    double total = 0;
};

// Reads an smaps listing (the format of /proc/self/smaps).
MemoryBreakdown ParseSmaps(const std::string& smaps);
MemoryBreakdown ReadOwnMemory();

}  // namespace tt::desktop

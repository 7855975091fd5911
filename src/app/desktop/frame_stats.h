// Frame times of a benchmark run, summarised as the median, the 99th
// percentile and the frames per second.
#pragma once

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

}  // namespace tt::desktop

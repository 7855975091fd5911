#include "app/desktop/frame_stats.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tt::desktop {

FrameSummary SummariseFrames(std::vector<double> frameMs) {
    FrameSummary s;
    if (frameMs.empty()) return s;
    std::sort(frameMs.begin(), frameMs.end());
    const size_t n = frameMs.size();
    s.frames = static_cast<int>(n);
    s.medianMs = n % 2 ? frameMs[n / 2] : 0.5 * (frameMs[n / 2 - 1] + frameMs[n / 2]);
    // Nearest rank: the smallest time that at least that share of frames do not exceed.
    auto percentile = [&](double share) {
        const auto rank = static_cast<size_t>(std::ceil(share * static_cast<double>(n)));
        return frameMs[std::clamp<size_t>(rank, 1, n) - 1];
    };
    s.p95Ms = percentile(0.95);
    s.p99Ms = percentile(0.99);
    double total = std::accumulate(frameMs.begin(), frameMs.end(), 0.0);
    s.meanFps = total > 0 ? 1000.0 * static_cast<double>(n) / total : 0;
    s.medianFps = s.medianMs > 0 ? 1000.0 / s.medianMs : 0;
    return s;
}

}  // namespace tt::desktop

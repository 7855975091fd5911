#include "app/desktop/frame_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <sstream>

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

MemoryBreakdown ParseSmaps(const std::string& smaps) {
    MemoryBreakdown m;
    std::istringstream in(smaps);
    std::string line, path;
    bool mapping = false;
    while (std::getline(in, line)) {
        // A mapping's header starts with its address range ("lo-hi perms ...");
        // the lines under it are "Name: value kB".
        const size_t dash = line.find('-');
        const size_t space = line.find(' ');
        if (dash != std::string::npos && space != std::string::npos && dash < space &&
            line.find(':') > space) {
            std::istringstream header(line);
            std::string range, perms, offset, device, inode;
            header >> range >> perms >> offset >> device >> inode;
            path.clear();
            std::getline(header >> std::ws, path);
            mapping = true;
            continue;
        }
        if (!mapping || line.rfind("Rss:", 0) != 0) continue;
        const double mb = std::strtod(line.c_str() + 4, nullptr) / 1024.0;
        const bool file = !path.empty() && path[0] == '/';
        const bool driver =
            file &&
            (path.find("libLLVM") != std::string::npos || path.find("/dri/") != std::string::npos ||
             path.find("libgallium") != std::string::npos ||
             path.find("libglapi") != std::string::npos || path.find("_mesa") != std::string::npos);
        (driver ? m.driverCode : file ? m.otherCode : m.data) += mb;
        m.total += mb;
        m.known = true;
    }
    return m;
}

MemoryBreakdown ReadOwnMemory() {
    std::ifstream file("/proc/self/smaps");
    if (!file) return {};
    std::ostringstream text;
    text << file.rdbuf();
    return ParseSmaps(text.str());
}

}  // namespace tt::desktop

/*
 * Measures where frame time and memory go. SummariseFrames reduces a list of times to medians,
 * percentiles and rates; FindSlowFrames builds on it to compare the slowest frames with the median
 * frame part by part, and FormatSlowFrames puts the result into words. CoreSharing estimates how
 * much processor time other processes took between two calls, from idle counters, the clock and
 * our own CPU time. ParseSmaps sorts resident memory into driver code, other files and data.
 */
#include "app/desktop/frame_stats.h"

#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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
    // An even count has no middle frame, so the two nearest are averaged: 10, 12, 14 and 40 ms
    // give 13.
    s.medianMs = n % 2 ? frameMs[n / 2] : 0.5 * (frameMs[n / 2 - 1] + frameMs[n / 2]);
    // Nearest rank: the smallest time that at least that share of frames do not exceed.
    auto percentile = [&](double share) {
        // With 50 frames and share 0.95 the rank is ceil(47.5) = 48, found at index 47. The clamp
        // keeps a rank of 0 from wrapping below the first element.
        const auto rank = static_cast<size_t>(std::ceil(share * static_cast<double>(n)));
        return frameMs[std::clamp<size_t>(rank, 1, n) - 1];
    };
    s.p95Ms = percentile(0.95);
    s.p99Ms = percentile(0.99);
    double total = std::accumulate(frameMs.begin(), frameMs.end(), 0.0);
    // Frames over total time, not the average of the single rates: frames of 10 and 30 ms give
    // 2000 / 40 = 50 fps, where averaging 100 and 33.3 would claim about 67.
    s.meanFps = total > 0 ? 1000.0 * static_cast<double>(n) / total : 0;
    s.medianFps = s.medianMs > 0 ? 1000.0 / s.medianMs : 0;
    return s;
}

const char* FramePartName(int part) {
    // The order must match the cases of FramePart, since both are indexed by the same part number.
    static const char* const kNames[kFramePartCount] = {"events", "game", "draw", "finish",
                                                        "present"};
    return part >= 0 && part < kFramePartCount ? kNames[part] : "?";
}

double FramePart(const FrameParts& f, int part) {
    switch (part) {
        case 0:
            return f.events;
        case 1:
            return f.game;
        case 2:
            return f.draw;
        case 3:
            return f.finish;
        case 4:
            return f.present;
    }
    return 0;
}

SlowFrames FindSlowFrames(const std::vector<FrameParts>& frames, double share) {
    SlowFrames slow;
    slow.allFrames = static_cast<int>(frames.size());
    if (frames.empty()) return slow;
    std::vector<double> totals;
    for (const FrameParts& f : frames) {
        totals.push_back(f.total);
        slow.shadowRedrawnAll += f.shadowRedrawn;
    }
    // The same nearest rank as the p95 of SummariseFrames, for share 0.05.
    std::sort(totals.begin(), totals.end());
    const auto rank =
        static_cast<size_t>(std::ceil((1.0 - share) * static_cast<double>(totals.size())));
    // Among 50 different totals and share 0.05 this is the 48th smallest, so three frames count as
    // slow. Frames that tie with the threshold count as well, so there can be more.
    slow.thresholdMs = totals[std::clamp<size_t>(rank, 1, totals.size()) - 1];
    double median[kFramePartCount];
    for (int k = 0; k < kFramePartCount; ++k) {
        std::vector<double> part;
        for (const FrameParts& f : frames) part.push_back(FramePart(f, k));
        // The usual cost of this part over all frames, slow ones included; the excess below is
        // measured against it.
        median[k] = SummariseFrames(part).medianMs;
    }
    for (const FrameParts& f : frames) {
        if (f.total < slow.thresholdMs) continue;
        ++slow.frames;
        slow.shadowRedrawn += f.shadowRedrawn;
        // The blame goes to the part furthest above its own median, not to the longest one. With
        // medians of game 4 and draw 6, a frame with game 11 and draw 8 is 7 and 2 over, so game
        // is blamed. On a tie the earlier part keeps it.
        int worst = 0;
        for (int k = 0; k < kFramePartCount; ++k) {
            const double over = FramePart(f, k) - median[k];
            slow.overMedian[k] += over;
            if (over > FramePart(f, worst) - median[worst]) worst = k;
        }
        ++slow.causedBy[worst];
    }
    // Turns the sums into averages per slow frame.
    for (double& over : slow.overMedian) over /= std::max(slow.frames, 1);
    // OthersMsSinceLast gives -1 when it cannot measure; the first frame's value decides for the
    // whole run.
    if (frames.front().others >= 0) {
        std::vector<double> others;
        double slowSum = 0;
        for (const FrameParts& f : frames) {
            others.push_back(f.others);
            if (f.total >= slow.thresholdMs) slowSum += f.others;
        }
        slow.othersMedian = SummariseFrames(others).medianMs;
        slow.othersSlow = slowSum / std::max(slow.frames, 1);
    }
    return slow;
}

std::string FormatSlowFrames(const SlowFrames& slow) {
    std::string out;
    char text[160];
    // The text starts inside a bracket, so the caller has to print the opening one before it.
    std::snprintf(text, sizeof text, "at %.2f ms or more): %d of %d; over the median by",
                  slow.thresholdMs, slow.frames, slow.allFrames);
    out += text;
    for (int k = 0; k < kFramePartCount; ++k) {
        std::snprintf(text, sizeof text, "%s %s %+.2f", k ? "," : "", FramePartName(k),
                      slow.overMedian[k]);
        out += text;
    }
    out += " ms; slowed most by";
    for (int k = 0; k < kFramePartCount; ++k) {
        std::snprintf(text, sizeof text, "%s %s %d", k ? "," : "", FramePartName(k),
                      slow.causedBy[k]);
        out += text;
    }
    std::snprintf(text, sizeof text, "; shadow map redrawn in %d of them (in %d of all)",
                  slow.shadowRedrawn, slow.shadowRedrawnAll);
    out += text;
    if (slow.othersSlow >= 0) {
        std::snprintf(text, sizeof text,
                      "; other processes on our cores took %.2f ms of each (%.2f in the median "
                      "frame)",
                      slow.othersSlow, slow.othersMedian);
        out += text;
    }
    return out;
}

namespace {

double NowUs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

double OwnCpuUs() {
    timespec t{};
    // Sums the time of all threads in the process, so it can grow faster than the clock; that fits
    // the wall time multiplied by cores below.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

}  // namespace

CoreSharing::CoreSharing() {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof mask, &mask) != 0) return;
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    // Goes on only if the process is confined to fewer cores than are online. cores_ is set at the
    // very end, so an early return leaves it untouched.
    if (CPU_COUNT(&mask) >= online) return;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &mask)) continue;
        bool any = false;
        for (int state = 0; state < 16; ++state) {
            std::string path = "/sys/devices/system/cpu/cpu" + std::to_string(cpu) +
                               "/cpuidle/state" + std::to_string(state) + "/time";
            // Idle states are numbered from 0 without gaps, so the first missing file ends the
            // list for this core.
            if (!std::ifstream(path)) break;
            idleFiles_.push_back(std::move(path));
            any = true;
        }
        if (!any) {  // one core we cannot see makes the sum meaningless
            idleFiles_.clear();
            return;
        }
    }
    cores_ = CPU_COUNT(&mask);
}

double CoreSharing::OthersMsSinceLast() {
    if (!known()) return -1;
    double idleUs = 0;
    for (const std::string& path : idleFiles_) {
        std::ifstream in(path);
        double us = 0;
        in >> us;
        idleUs += us;
    }
    const double wallUs = NowUs(), ownUs = OwnCpuUs();
    double others = 0;
    // The first call has nothing to compare with, so it returns 0 and just stores the readings.
    if (lastWallUs_ >= 0) {
        // Time the cores were not idle, less our own share, is what others used. Two cores over
        // 16000 us offer 32000; with 20000 idle and 9000 of our own, 3000 us or 3 ms remain. The
        // counters are not read at the same instant, so a small negative result is cut to 0.
        const double busyUs = (wallUs - lastWallUs_) * cores_ - (idleUs - lastIdleUs_);
        others = std::max(0.0, busyUs - (ownUs - lastOwnUs_)) / 1000.0;
    }
    lastWallUs_ = wallUs;
    lastIdleUs_ = idleUs;
    lastOwnUs_ = ownUs;
    return others;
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
        // In a header the first colon comes after the first space, in the device number such as
        // 08:01; in a line like "Rss: 120 kB" it comes before.
        if (dash != std::string::npos && space != std::string::npos && dash < space &&
            line.find(':') > space) {
            std::istringstream header(line);
            std::string range, perms, offset, device, inode;
            header >> range >> perms >> offset >> device >> inode;
            // Needed because getline leaves path as it was when an unnamed mapping has nothing
            // after the inode, and the previous mapping's name would stick.
            path.clear();
            std::getline(header >> std::ws, path);
            mapping = true;
            continue;
        }
        if (!mapping || line.rfind("Rss:", 0) != 0) continue;
        const double mb = std::strtod(line.c_str() + 4, nullptr) / 1024.0;
        // Names such as [heap] and [stack] do not start with a slash, so they count as data
        // together with unnamed mappings.
        const bool file = !path.empty() && path[0] == '/';
        const bool driver =
            file &&
            (path.find("libLLVM") != std::string::npos || path.find("/dri/") != std::string::npos ||
             path.find("libgallium") != std::string::npos ||
             path.find("libglapi") != std::string::npos || path.find("_mesa") != std::string::npos);
        (driver ? m.driverCode : file ? m.otherCode : m.data) += mb;
        // Each Rss value is added to one of the three groups and to the total, so the groups add
        // up to it.
        m.total += mb;
        m.known = true;
    }
    return m;
}

MemoryBreakdown ReadOwnMemory() {
    // If the file cannot be opened, the result is a default MemoryBreakdown.
    std::ifstream file("/proc/self/smaps");
    if (!file) return {};
    std::ostringstream text;
    text << file.rdbuf();
    return ParseSmaps(text.str());
}

}  // namespace tt::desktop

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

// Where one frame's wall time went, in milliseconds. With a software
// rasteriser the drawing calls only queue work for its threads; "finish"
// waits for them to end the frame and "present" hands it to the window
// system (the copy to the X server).
struct FrameParts {
    double events = 0;   // window events, the script, the gamepad, the pause menu
    double game = 0;     // the engine's step without the drawing
    double draw = 0;     // the drawing calls, scene and HUD
    double finish = 0;   // the rasteriser's threads ending the frame
    double present = 0;  // the swap
    double total = 0;
    bool shadowRedrawn = false;  // the kept shadow map was drawn again this frame
    // Processor time other processes (the X server among them) took on the
    // cores this one may run on, during the frame; negative when unknown.
    double others = -1;
};

inline constexpr int kFramePartCount = 5;
const char* FramePartName(int part);  // "events", "game", "draw", "finish", "present"
double FramePart(const FrameParts& f, int part);

// The slowest share of the frames and which part made each of them slow: the
// part that exceeded its own median by the most.
struct SlowFrames {
    int frames = 0;          // at or over the threshold
    double thresholdMs = 0;  // the frame time at the share's edge (the p95 for 0.05)
    double overMedian[kFramePartCount] = {};  // the mean excess of each part over its median
    int causedBy[kFramePartCount] = {};       // frames whose largest excess was this part
    int shadowRedrawn = 0;                    // of the slow frames
    int shadowRedrawnAll = 0;                 // of all frames
    int allFrames = 0;
    double othersSlow = -1;    // the mean of FrameParts::others over the slow frames
    double othersMedian = -1;  // and its median over all frames
};
SlowFrames FindSlowFrames(const std::vector<FrameParts>& frames, double share);
std::string FormatSlowFrames(const SlowFrames& slow);

// Resident memory in megabytes, split by what holds it.
struct MemoryBreakdown {
    bool known = false;     // false where /proc/self/smaps cannot be read
    double driverCode = 0;  // the GL driver's libraries (the shader compiler is most of it)
    double otherCode = 0;   // the program and every other library
    double data = 0;        // heap, anonymous maps and stacks: the game's and the driver's
    double total = 0;
};

// Reads an smaps listing (the format of /proc/self/smaps).
// How busy the cores this process may run on are with other processes'
// work, from the kernel's idle time of each (microseconds) and the process's
// own processor time. Only where the process is held to some of the cores
// (taskset): on all of them the figure would be the whole machine's.
class CoreSharing {
public:
    CoreSharing();  // finds the cores; known() is false where it cannot tell
    bool known() const { return !idleFiles_.empty(); }
    // Processor milliseconds others took since the previous call (the first
    // call starts the count and returns 0).
    double OthersMsSinceLast();

private:
    std::vector<std::string> idleFiles_;
    int cores_ = 0;
    double lastWallUs_ = -1, lastIdleUs_ = 0, lastOwnUs_ = 0;
};

MemoryBreakdown ParseSmaps(const std::string& smaps);
MemoryBreakdown ReadOwnMemory();

}  // namespace tt::desktop

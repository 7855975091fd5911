// The command line of the desktop game.
#pragma once

#include <string>
#include <vector>

namespace tt::desktop {

struct DesktopOptions {
    std::string levelFile;     // --level FILE: play this level alone
    std::string levelList;     // --levels LIST: the level list (splash first)
    std::string saveFile;      // --save FILE: the SQLite save; default under the data directory
    bool memoryStore = false;  // --memory-store: nothing is saved
    int frames = 0;            // --frames N: stop after N frames (0: play until closed)
    std::string screenshot;    // --screenshot PATH: the last frame as a PNG
    int width = 540, height = 960;   // --size WxH
    int benchFrames = 0;             // --bench-frames N: render N frames and print the timings
    bool benchPasses = false;        // --bench-passes: also time each render pass (stalls the GPU)
    int demoObjects = 0;             // --demo-scene N: a built-in scene of about N objects
    std::string script;              // --script FILE: window events to play back, by frame
    bool vsync = true;               // --no-vsync turns it off (checks and benchmarks do anyway)
    bool shadows = true;             // --no-shadows
    float renderScale = 1;           // --render-scale S: the 3D scene at S of the resolution
    bool dynamicResolution = false;  // --render-scale auto: lowered while frames run late
    bool mute = false;               // --mute: no sound device
    bool bot = false;                // --bot: the autopilot plays through the same inputs
    bool dev = false;                // --dev: developer tools for this run
    int runSeconds = 0;              // --run-seconds S: real-time play for S seconds, then the fps
    bool startupTimes = false;       // --startup-times: print where start-up time went
    std::string frameLog;            // --frame-log FILE: each timed frame's parts, as CSV
    std::string context = "auto";    // --context auto|glx|egl: how the GL context is made
    bool spreadThreads = true;       // --no-thread-spread: the kernel places the driver's threads
    bool flushScene = true;          // --no-scene-flush: the scene goes to the driver at the swap
    bool help = false;
};

struct OptionsResult {
    DesktopOptions options;
    std::string error;  // empty when the command line was understood
};

OptionsResult ParseDesktopOptions(const std::vector<std::string>& args);
const char* DesktopUsage();

}  // namespace tt::desktop

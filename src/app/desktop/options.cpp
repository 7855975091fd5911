/*
 * Turns the command line into a DesktopOptions, or into an error text for the user.
 * ParseDesktopOptions walks the arguments once, using ParseInt and ParseSize for numbers, and
 * stops at the first argument it cannot accept. Only after the whole walk does it look for options
 * that contradict or need each other, so their order on the command line does not matter. Options
 * filled in before an error stay in the result, so callers have to check `error` first.
 */
#include "app/desktop/options.h"

#include <charconv>
#include <cstdlib>

namespace tt::desktop {
namespace {

// The whole text must be a decimal number: "12x" fails because parsing stops before the end, and
// an empty text, a leading space or '+', or a value too large for int fails as well. `out` changes
// only on success.
bool ParseInt(const std::string& text, int& out, int minimum) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < minimum) return false;
    out = value;
    return true;
}

// Splits at the first 'x', so "540x960" gives 540 and 960, while "1x2x3" fails because a part is
// not a plain number. The upper limit is tested after the parts are stored, so `w` and `h` may
// have changed even when this returns false.
bool ParseSize(const std::string& text, int& w, int& h) {
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    return ParseInt(text.substr(0, x), w, 64) && ParseInt(text.substr(x + 1), h, 64) && w <= 8192 &&
           h <= 8192;
}

}  // namespace

// Kept by hand alongside the branches of ParseDesktopOptions: a new option needs a line here and a
// branch there. "-h" is accepted as well but not listed.
const char* DesktopUsage() {
    return "usage: thumbtown [options]\n"
           "  --level FILE        play one level file\n"
           "  --levels LIST       play the levels of a level list (default: levels/levels.json)\n"
           "  --save FILE         save file (default: under the user's data directory)\n"
           "  --memory-store      keep progress in memory only\n"
           "  --frames N          stop after N frames\n"
           "  --screenshot PATH   write the last frame as a PNG\n"
           "  --size WxH          window size in pixels (default 540x960)\n"
           "  --bench-frames N    render N frames, print median and 99th percentile frame times\n"
           "  --bench-passes      with --bench-frames: also time each render pass\n"
           "  --demo-scene N      play a built-in test scene of about N objects\n"
           "  --script FILE       play back window events (see src/app/desktop/event_script.h)\n"
           "  --no-vsync          do not wait for the display\n"
           "  --no-shadows        draw without the shadow map\n"
           "  --render-scale S    draw the 3D scene at S (0.25-1) of the resolution, the HUD\n"
           "                      sharp; auto: lowered while frames take over 16.7 ms\n"
           "  --mute              no sound\n"
           "  --bot               the autopilot plays; milestones go to standard output\n"
           "  --dev               developer mode: debug panel, speed button, developer keys\n"
           "  --run-seconds S     play in real time for S seconds, then print the frame rate and "
           "quit\n"
           "  --startup-times     print the time of each start-up stage after the first frame\n"
           "  --frame-log FILE    with --bench-frames: each timed frame's parts as CSV lines\n"
           "  --context API       auto (GLX, else EGL), glx or egl: how the GL context is made\n"
           "  --no-thread-spread  leave the software rasteriser's threads where the kernel\n"
           "                      puts them (by default each is held to a core of its own)\n"
           "  --no-scene-flush    hand the 3D scene to the driver at the swap, not before the HUD\n"
           "  --help              this text\n";
}

// An option given twice simply takes effect twice, so for those that store a value the last one
// wins.
OptionsResult ParseDesktopOptions(const std::vector<std::string>& args) {
    OptionsResult result;
    DesktopOptions& o = result.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the value and moves the loop's index past it, so it is not
        // read as an option. An argument beginning with "--" counts as a forgotten value: "--level
        // --mute" reports that --level needs one. A single dash passes, so "--frames -5" is turned
        // down by ParseInt's minimum instead. `a` still refers to the option itself after the
        // index moves, which keeps later messages correct.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                result.error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--level") {
            if (!value(o.levelFile)) return result;
        } else if (a == "--levels") {
            if (!value(o.levelList)) return result;
        } else if (a == "--save") {
            if (!value(o.saveFile)) return result;
        } else if (a == "--memory-store") {
            o.memoryStore = true;
        } else if (a == "--frames" || a == "--bench-frames" || a == "--demo-scene") {
            if (!value(v)) return result;
            // Three options share one check and differ only in the field they fill. The minimum of
            // 1 leaves 0 free to mean that the option was not given, which the checks after the
            // loop rely on.
            int& target = a == "--frames"         ? o.frames
                          : a == "--bench-frames" ? o.benchFrames
                                                  : o.demoObjects;
            if (!ParseInt(v, target, 1)) {
                result.error = a + ": '" + v + "' is not a whole number of at least 1";
                return result;
            }
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return result;
        } else if (a == "--size") {
            if (!value(v)) return result;
            if (!ParseSize(v, o.width, o.height)) {
                result.error = "--size: '" + v + "' is not WIDTHxHEIGHT between 64 and 8192";
                return result;
            }
        } else if (a == "--script") {
            if (!value(o.script)) return result;
        } else if (a == "--no-vsync") {
            o.vsync = false;
        } else if (a == "--bench-passes") {
            o.benchPasses = true;
        } else if (a == "--mute") {
            o.mute = true;
        } else if (a == "--render-scale") {
            if (!value(v)) return result;
            if (v == "auto") {
                o.dynamicResolution = true;
            } else {
                char* end = nullptr;
                const float s = std::strtof(v.c_str(), &end);
                // `end` must have reached the end of the text, so "0.5x" is refused. The range
                // test is written as a negation because every comparison with NaN is false: "nan"
                // is rejected here, whereas testing s < 0.25 or s > 1 would let it through.
                if (end != v.c_str() + v.size() || !(s >= 0.25f && s <= 1.0f)) {
                    result.error =
                        "--render-scale: '" + v + "' is not auto or a number from 0.25 to 1";
                    return result;
                }
                o.renderScale = s;
            }
        } else if (a == "--no-shadows") {
            o.shadows = false;
        } else if (a == "--bot") {
            o.bot = true;
        } else if (a == "--dev") {
            o.dev = true;
        } else if (a == "--run-seconds") {
            if (!value(v)) return result;
            if (!ParseInt(v, o.runSeconds, 1)) {
                result.error = a + ": '" + v + "' is not a whole number of at least 1";
                return result;
            }
        } else if (a == "--startup-times") {
            o.startupTimes = true;
        } else if (a == "--no-scene-flush") {
            o.flushScene = false;
        } else if (a == "--no-thread-spread") {
            o.spreadThreads = false;
        } else if (a == "--frame-log") {
            if (!value(o.frameLog)) return result;
        } else if (a == "--context") {
            if (!value(o.context)) return result;
            if (o.context != "auto" && o.context != "glx" && o.context != "egl") {
                result.error = "--context: '" + o.context + "' is not auto, glx or egl";
                return result;
            }
        } else if (a == "--help" || a == "-h") {
            // The walk goes on after this, so a mistake later on the line is still reported.
            o.help = true;
        } else {
            result.error = "unknown option '" + a + "'";
            return result;
        }
    }
    // The first conflict found is the only one reported, as these tests form one chain.
    if (!o.levelFile.empty() && !o.levelList.empty()) {
        result.error = "--level and --levels cannot be used together";
    } else if (o.demoObjects > 0 && (!o.levelFile.empty() || !o.levelList.empty())) {
        result.error = "--demo-scene replaces the levels; drop --level/--levels";
    } else if (o.saveFile.size() && o.memoryStore) {
        result.error = "--save and --memory-store cannot be used together";
    } else if (!o.screenshot.empty() && o.frames == 0 && o.benchFrames == 0) {
        // With both counts at 0 the game plays until it is closed, so no particular frame is known
        // beforehand to be the last one.
        result.error = "--screenshot needs --frames N (or --bench-frames N)";
    } else if (!o.frameLog.empty() && o.benchFrames == 0) {
        result.error = "--frame-log needs --bench-frames N";
    }
    return result;
}

}  // namespace tt::desktop

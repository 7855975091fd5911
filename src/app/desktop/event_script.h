// Window events played back by frame, for checks and demos (--script FILE).
// One event per line, `#` starts a comment; coordinates are window pixels:
//
//   10 move 270 800        pointer to (270, 800)
//   10 press               primary button down (`press right` for the other)
//   14 release
//   20 click 270 480       move, press, and release one frame later
//   30 key Escape          key down, and up one frame later (Space, B, E, W, Left...)
//   31 keydown W / keyup W
//   40 screenshot out.png  the frame as a PNG, after it is drawn
//   50 resize 960 540      the window's new size, as if the player dragged its border
#pragma once

#include <string>
#include <vector>

namespace tt::desktop {

struct ScriptEvent {
    enum class Kind { Move, Press, Release, KeyDown, KeyUp, Screenshot, Resize };
    int frame = 0;
    Kind kind = Kind::Move;
    double x = 0, y = 0;  // pointer position, or the new size
    int code = 0;         // GLFW button or key
    std::string path;     // screenshot
};

struct ScriptLoadResult {
    std::vector<ScriptEvent> events;  // ordered by frame, then by line
    std::string error;                // "<file>:<line>: <what>" when the script is refused
};

ScriptLoadResult ParseEventScript(const std::string& text, const std::string& fileName);
ScriptLoadResult LoadEventScript(const std::string& path);

}  // namespace tt::desktop

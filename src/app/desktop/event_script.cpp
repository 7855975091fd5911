/*
 * One pass over the text turns script lines into a flat list of ScriptEvents, which is sorted by
 * frame at the end. A click or key line expands into several events, the last of them one frame
 * later. The first bad line refuses the whole script, so a result with an error holds no events.
 * LoadEventScript reads the file and passes its path along as the name used in errors.
 */
#include "app/desktop/event_script.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/desktop/window.h"

namespace tt::desktop {

ScriptLoadResult ParseEventScript(const std::string& text, const std::string& fileName) {
    ScriptLoadResult result;
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    // Drops the events gathered so far, so half a script is never returned. lineNumber is read at
    // the moment of the call and counts blank and comment lines too.
    auto fail = [&](const std::string& what) {
        result.events.clear();
        result.error = fileName + ":" + std::to_string(lineNumber) + ": " + what;
        return result;
    };
    while (std::getline(lines, line)) {
        ++lineNumber;
        if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream in(line);
        std::string frameText, verb;
        if (!(in >> frameText)) continue;
        int frame = 0;
        try {
            size_t used = 0;
            frame = std::stoi(frameText, &used);
            // stoi stops quietly at the first odd character: for "12abc" it gives 12 with used at
            // 2 of 5, so the length check refuses it. A number too big for an int throws by itself
            // and lands in the same catch.
            if (used != frameText.size() || frame < 0) throw std::invalid_argument("frame");
        } catch (const std::exception&) {
            return fail("'" + frameText + "' is not a frame number");
        }
        if (!(in >> verb)) return fail("an event is missing after the frame number");
        ScriptEvent e;
        e.frame = frame;
        auto needPoint = [&]() { return static_cast<bool>(in >> e.x >> e.y); };
        auto needKey = [&]() {
            std::string name;
            if (!(in >> name)) return false;
            e.code = KeyFromName(name);
            return e.code >= 0;
        };
        auto button = [&]() {
            std::string which;
            in >> which;
            // A missing word means left. It also leaves the stream failed, so the leftover check
            // below finds nothing.
            if (which.empty() || which == "left") return GLFW_MOUSE_BUTTON_LEFT;
            if (which == "right") return GLFW_MOUSE_BUTTON_RIGHT;
            return -1;
        };
        if (verb == "move" || verb == "click") {
            if (!needPoint()) return fail(verb + " needs X and Y");
            e.kind = ScriptEvent::Kind::Move;
            result.events.push_back(e);
            // e is reused, so "20 click 270 480" gives Move and Press on frame 20 and Release on
            // 21, all at the same point.
            if (verb == "click") {
                e.kind = ScriptEvent::Kind::Press;
                e.code = GLFW_MOUSE_BUTTON_LEFT;
                result.events.push_back(e);
                e.kind = ScriptEvent::Kind::Release;
                e.frame = frame + 1;
                result.events.push_back(e);
            }
        } else if (verb == "press" || verb == "release") {
            e.code = button();
            if (e.code < 0) return fail(verb + ": the button is 'left' or 'right'");
            e.kind = verb == "press" ? ScriptEvent::Kind::Press : ScriptEvent::Kind::Release;
            result.events.push_back(e);
        } else if (verb == "key" || verb == "keydown" || verb == "keyup") {
            if (!needKey()) return fail(verb + " needs a known key name");
            e.kind = verb == "keyup" ? ScriptEvent::Kind::KeyUp : ScriptEvent::Kind::KeyDown;
            result.events.push_back(e);
            if (verb == "key") {
                e.kind = ScriptEvent::Kind::KeyUp;
                e.frame = frame + 1;
                result.events.push_back(e);
            }
        } else if (verb == "resize") {
            if (!needPoint() || e.x < 64 || e.y < 64 || e.x > 8192 || e.y > 8192)
                return fail("resize needs a width and a height between 64 and 8192");
            e.kind = ScriptEvent::Kind::Resize;
            result.events.push_back(e);
        } else if (verb == "screenshot") {
            // Read as one word, so a name with a space in it is refused by the leftover check
            // below.
            if (!(in >> e.path)) return fail("screenshot needs a file name");
            e.kind = ScriptEvent::Kind::Screenshot;
            result.events.push_back(e);
        } else {
            return fail("unknown event '" + verb + "'");
        }
        std::string rest;
        if (in >> rest) return fail("unexpected '" + rest + "' after the event");
    }
    // The later half of a click or key is pushed early: after "20 click 270 480" and "20
    // screenshot a.png", the Release on 21 sits before the Screenshot on 20. The sort must be
    // stable to keep line order within a frame.
    std::stable_sort(result.events.begin(), result.events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return result;
}

ScriptLoadResult LoadEventScript(const std::string& path) {
    std::ifstream in(path);
    if (!in) return {{}, path + ": cannot open the event script"};
    std::stringstream text;
    text << in.rdbuf();
    return ParseEventScript(text.str(), path);
}

}  // namespace tt::desktop

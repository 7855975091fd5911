// What the autopilot does while the guide has the player: it leaves the
// joystick alone from the moment the guide comes out until the guide starts
// explaining (the game walks the character after the guide meanwhile), and
// touches the screen when the game waits for a touch to give the joystick
// back. Once the guide explains, the autopilot goes to see the task's place
// (for a task explained at the player's side, the guide has not been there). It reads the guide the
// way a player watches it and never sets game state.
#pragma once

#include <string>

#include "platform/base/handle.h"
#include "platform/base/math.h"

namespace tt {
class CEO;
class Engine;
}  // namespace tt

namespace tt::bot {

struct GuideLook {
    bool leads = false;     // hands off the joystick this frame
    bool touchDue = false;  // the game waits for a touch to give the joystick back
    std::string explained;  // the line the guide has just begun to explain with, once
    int taskIndex = -1;     // the task it is out for (the chain's index), -1 when away
    bool pointsAt = false;  // with `explained`: where the task is, to go and see
    Vec3 point;
};

class GuideFollower {
public:
    GuideLook Look(Engine& engine);

private:
    Handle<CEO> guide_;
    const void* scene_ = nullptr;  // the level the guide was found in
    bool explainingSeen_ = false;
    int taskSeen_ = -1;
};

}  // namespace tt::bot

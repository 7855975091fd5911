// Placeholder with the agreed interface; the input change fills it in.
#pragma once

#include <string_view>

#include "platform/math.h"

namespace tt {

class Input {
public:
    void BeginFrame() {}
    void EndFrame() {}

    // Feeding, from the front ends and the headless runner.
    void SetJoystickAxes(Vec2 axes) { joystick_ = axes; }  // held until changed; (0,0) lets go
    bool PressKey(std::string_view keyName) { (void)keyName; return false; }  // down for the next frame
    void Touch(Vec2 screenPosition) { (void)screenPosition; }  // press next frame, release the one after

    // Reading, for the game.
    Vec2 joystickAxes() const { return joystick_; }
    bool GetKeyDown(std::string_view keyName) const { (void)keyName; return false; }

private:
    Vec2 joystick_;
};

}  // namespace tt

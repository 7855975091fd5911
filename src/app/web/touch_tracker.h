// Fingers on a touch screen to the engine's one pointer. The first finger down
// owns the pointer, and with it the floating joystick or the button it
// pressed, until it lifts; fingers that land meanwhile are ignored, so a second
// finger never makes the joystick jump to where it touched.
#pragma once

#include <optional>

#include "platform/base/math.h"

namespace tt::web {

struct PointerState {
    Vec2 position;  // canvas pixels, origin top left
    bool down = false;
};

class TouchTracker {
public:
    // Each returns the pointer's new state when this finger drives it, and
    // nothing when the event concerns a finger that is ignored.
    std::optional<PointerState> Start(int finger, Vec2 position);
    std::optional<PointerState> Move(int finger, Vec2 position);
    std::optional<PointerState> End(int finger, Vec2 position);  // lifted or cancelled

    bool tracking() const { return owner_.has_value(); }

private:
    std::optional<int> owner_;  // the finger that drives the pointer
};

}  // namespace tt::web

/*
 * Lets one finger at a time drive the pointer: Start claims a free owner_, Move and End answer
 * only to that finger, and End frees it for the next.
 */
#include "app/web/touch_tracker.h"

namespace tt::web {

std::optional<PointerState> TouchTracker::Start(int finger, Vec2 position) {
    if (owner_) return std::nullopt;
    owner_ = finger;
    return PointerState{position, true};
}

std::optional<PointerState> TouchTracker::Move(int finger, Vec2 position) {
    if (owner_ != finger) return std::nullopt;
    return PointerState{position, true};
}

std::optional<PointerState> TouchTracker::End(int finger, Vec2 position) {
    if (owner_ != finger) return std::nullopt;
    owner_.reset();
    return PointerState{position, false};
}

}  // namespace tt::web

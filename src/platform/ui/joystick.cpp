/*
 * Turns the pointer positions of one drag into stick axes and a handle offset. The UI system calls
 * BeginDrag, then UpdateDrag while the pointer is held, then EndDrag; the axes the game reads come
 * back through the engine's input.
 */
#include "platform/ui/joystick.h"

#include "platform/scene/engine.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/input.h"
#include "platform/ui/ui_elements.h"

namespace tt {

Vec2 Joystick::Direction() const {
    if (!isActiveAndEnabled()) return {};
    return engine().input().joystickAxes();
}

void Joystick::OnDisable() {
    // Only the state: switching objects on or off inside a deactivation
    // would re-enter it. The UI system shows or hides the background.
    dragging_ = false;
    handleOffset_ = {};
}

void Joystick::BeginDrag(Vec2 canvasPosition, const Rect2& area) {
    dragging_ = true;
    base_ = floating ? canvasPosition
                     : Vec2{area.min.x + area.size().x * fixedBase.x,
                            area.min.y + area.size().y * fixedBase.y};
    handleOffset_ = {};
}

Vec2 Joystick::UpdateDrag(Vec2 canvasPosition) {
    float range = handleRange > 0 ? handleRange : 1;
    // A range of 120 at sensitivity 2 becomes 60: a drag of 90 units gives raw 1.5, while the
    // handle stops at 60.
    if (sensitivity > 0) range /= sensitivity;
    Vec2 raw = (canvasPosition - base_) * (1.0f / range);
    float len = raw.Length();
    // Dividing only when len is above 1 also keeps a pointer resting on the base from dividing by
    // zero.
    Vec2 shown = len > 1 ? raw * (1.0f / len) : raw;
    handleOffset_ = shown * range;
    return raw;
}

void Joystick::EndDrag() {
    dragging_ = false;
    handleOffset_ = {};
}

void Joystick::Reflect(FieldVisitor& v) {
    Field(v, "handleRange", handleRange);
    Field(v, "deadZone", deadZone);
    Field(v, "areaHeight", areaHeight);
    Field(v, "background", background);
    Field(v, "handle", handle);
    Field(v, "hideBackgroundWhenIdle", hideBackgroundWhenIdle);
    Field(v, "fixedBase", fixedBase);
}

}  // namespace tt

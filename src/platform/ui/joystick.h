// The on-screen joystick: a UI element whose area (its object's rectangle,
// or the lower `areaHeight` of its parent when it has no UiRect) catches
// pointer presses. A drag that starts there puts the floating base where it
// started; the handle follows the pointer up to `handleRange` canvas units.
//
// The axes the game reads combine, in this order of precedence, the
// runner's override, this drag, the keyboard (WASD and arrows) and a gamepad
// stick (see Input::joystickAxes); the first source deflected past the dead
// zone wins, clamped to the unit circle.
#pragma once

#include "platform/base/handle.h"
#include "platform/base/math.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

struct Rect2;

class Joystick final : public ComponentOf<Joystick> {
public:
    TT_COMPONENT(Joystick);
    static constexpr EngineKind kEngineKind = EngineKind::Joystick;
    Joystick() : ComponentOf(kEngineKind) {}

    float handleRange = 120;  // canvas units of drag for full deflection
    float deadZone = 0.1f;    // fraction of full deflection read as rest
    float areaHeight = 0.5f;  // without a UiRect: the lower part of the parent that catches presses
    Handle<SceneObject> background;  // optional: shown at the base while dragging
    Handle<SceneObject> handle;      // optional: a child of the background, moved with the drag
    bool hideBackgroundWhenIdle = true;
    // The player's joystick settings (set by the game, not level data).
    float sensitivity = 1;       // full deflection at handleRange / sensitivity
    bool floating = true;        // false: every drag measures from fixedBase
    Vec2 fixedBase{0.5f, 0.3f};  // fraction of the catching area where a fixed base sits
    int side = 0;                // where a drag may start: 0 anywhere, 1 left half, 2 right half

    // What the game reads: -1..1 each, (0,0) while the joystick is hidden or disabled.
    float Horizontal() const { return Direction().x; }
    float Vertical() const { return Direction().y; }
    Vec2 Direction() const;

    bool dragging() const { return dragging_; }
    Vec2 basePosition() const { return base_; }          // canvas units, where the drag started
    Vec2 handleOffset() const { return handleOffset_; }  // canvas units from the base, within range

    void OnDisable() override;
    void Reflect(FieldVisitor& v) override;

private:
    friend class UiSystem;
    void BeginDrag(Vec2 canvasPosition, const Rect2& area);  // area: catching rect, canvas units
    Vec2 UpdateDrag(Vec2 canvasPosition);                    // raw axes, not yet clamped
    void EndDrag();

    bool dragging_ = false;
    Vec2 base_;
    Vec2 handleOffset_;
};

}  // namespace tt

// Input: what the player did this frame, gathered from whichever front end
// feeds it (the desktop window, the headless runner, a test). The game reads
// only the reading half; the front ends only the feeding half.
//
// Screen positions are pixels with the origin at the top-left corner and y
// pointing down, as windows report them. Key names are case-insensitive:
// "A".."Z", "0".."9", "Space", "Escape", "Enter", "Tab", "Backspace",
// "Up", "Down", "Left", "Right", "LeftShift", "RightShift", "LeftControl",
// "RightControl", "F1".."F12" ("Esc" and "ArrowUp" style aliases work too).
#pragma once

#include <bitset>
#include <deque>
#include <string>
#include <string_view>

#include "platform/base/math.h"

namespace tt {

class Input {
public:
    static constexpr int kMaxKeys = 96;

    Input();

    // Frame edges, called by the engine: BeginFrame applies what was fed since
    // the last frame; EndFrame forgets this frame's presses.
    void BeginFrame();
    void EndFrame();

    // --- feeding -----------------------------------------------------------
    void SetJoystickAxes(Vec2 axes);  // runner override, held until changed; (0,0) lets go
    bool PressKey(
        std::string_view keyName);  // a tap: down (and held) for the next frame; false if unknown
    bool SetKeyHeld(std::string_view keyName, bool held);  // window key events; false if unknown
    void Touch(Vec2 screenPosition);                  // press next frame, release the one after
    void SetPointer(Vec2 screenPosition, bool down);  // mouse or first touch, as the window sees it
    void SetGamepadStick(Vec2 stick);                 // left stick, -1..1, y up; (0,0) when no pad
    void SetScreenSize(Vec2 pixels);   // the window's drawable size; 1080x1920 by default
    void SetDeadZone(float deadZone);  // joystick dead zone, 0..1 of full deflection
    // The on-screen joystick's drag, fed by the UI each frame (active: a drag is going on).
    void SetDragAxes(Vec2 axes, bool active);

    // --- reading -----------------------------------------------------------
    // The joystick as the game reads it: the first of override, on-screen drag,
    // keyboard and gamepad that is deflected past the dead zone, clamped to
    // the unit circle.
    Vec2 joystickAxes() const;
    bool GetKeyDown(std::string_view keyName) const;   // pressed during this frame
    bool GetKey(std::string_view keyName) const;       // held this frame
    bool pointerDown() const { return pointerDown_; }  // held now
    bool pointerPressedThisFrame() const { return pointerPressed_; }
    bool pointerReleasedThisFrame() const { return pointerReleased_; }
    Vec2 pointerPosition() const { return pointerPosition_; }  // screen pixels
    Vec2 screenSize() const { return screenSize_; }
    float deadZone() const { return deadZone_; }

    // The sources one by one, shaped like joystickAxes (for debugging panels and tests).
    Vec2 overrideAxes() const { return Shape(override_); }
    Vec2 dragAxes() const { return dragActive_ ? Shape(drag_) : Vec2{}; }
    Vec2 keyboardAxes() const;
    Vec2 gamepadAxes() const { return Shape(gamepad_); }

    // The canonical name of a key ("esc" -> "Escape"), or "" when unknown.
    static std::string_view CanonicalKeyName(std::string_view keyName);

private:
    struct PointerEvent {
        Vec2 position;
        bool down;
    };
    Vec2 Shape(Vec2 raw) const;                     // dead zone, then clamp to the unit circle
    static int KeyIndex(std::string_view keyName);  // -1 when unknown

    Vec2 override_;
    Vec2 drag_;
    bool dragActive_ = false;
    Vec2 gamepad_;
    float deadZone_ = 0.1f;
    Vec2 screenSize_{1080, 1920};

    std::bitset<kMaxKeys> held_;         // held by the window
    std::bitset<kMaxKeys> tapped_;       // taps waiting for the next frame
    std::bitset<kMaxKeys> downPending_;  // went down since the last frame
    std::bitset<kMaxKeys> heldNow_;      // held this frame (window keys and taps)
    std::bitset<kMaxKeys> downNow_;      // went down this frame

    std::deque<PointerEvent> pointerEvents_;  // fed since the last frame, in order
    Vec2 pointerPosition_;
    bool pointerDown_ = false;
    bool pointerPressed_ = false;
    bool pointerReleased_ = false;
};

}  // namespace tt

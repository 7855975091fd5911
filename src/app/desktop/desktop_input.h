// Turns window events into the engine's input: pointer moves and presses
// (the UI system makes buttons and the floating joystick of them), keys by
// name (WASD and the arrows steer, Space, B and E are the developer keys),
// the gamepad stick; Escape and the gamepad's start button open the pause
// menu, which then takes the pointer instead of the game.
#pragma once

#include "app/desktop/window.h"
#include "app/frontend/pause_menu.h"

namespace tt {
class Input;
}

namespace tt::desktop {

using frontend::PauseAction;
using frontend::PauseMenu;

class DesktopInput : public WindowListener {
public:
    DesktopInput(Input& input, PauseMenu& pause) : input_(input), pause_(pause) {}

    void SetScreenSize(int width, int height);

    // WindowListener
    void OnPointerMove(Vec2 position) override;
    void OnPointerButton(int button, bool pressed) override;
    void OnKey(int glfwKey, bool pressed) override;

    // Once per frame, before the engine steps.
    void PollGamepad(const GamepadState& gamepad);
    // What the pause menu asked for since the last call.
    PauseAction TakePauseAction();
    // F3 switches the developer overlay (frame time and what was drawn).
    bool overlayShown() const { return overlay_; }

    Vec2 pointer() const { return pointer_; }
    void OpenPause();  // as Escape does: the game's input is let go first

private:
    Input& input_;
    PauseMenu& pause_;
    int width_ = 1, height_ = 1;
    Vec2 pointer_;
    bool pointerDown_ = false;
    PauseAction pauseAction_ = PauseAction::None;
    bool gamepadStartHeld_ = false;
    bool overlay_ = false;
};

// The input name of a GLFW key ("W", "Space", "Left"), or null for keys the game has no name for.
const char* KeyName(int glfwKey);

}  // namespace tt::desktop

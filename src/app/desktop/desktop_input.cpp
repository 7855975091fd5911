/*
 * Window callbacks and the polled gamepad become calls on the shared Input, with keys passed on by
 * the names KeyName gives them. While the pause menu is open, pointer moves and new key presses
 * stop here, and the primary button drives the menu instead. A choice made there, or Escape on the
 * open menu, waits in pauseAction_ until TakePauseAction collects it. The gamepad's start button
 * goes through OnKey as an Escape press, so both open and leave the menu the same way.
 */
#include "app/desktop/desktop_input.h"
#include "core/settings.h"

#include <GLFW/glfw3.h>

#include "platform/ui/input.h"

namespace tt::desktop {

const char* KeyName(int key) {
    static const char* const kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                           "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                           "S", "T", "U", "V", "W", "X", "Y", "Z"};
    static const char* const kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    static const char* const kF[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                     "F7", "F8", "F9", "F10", "F11", "F12"};
    // GLFW numbers letters, digits and function keys in unbroken runs, so the distance from the
    // first key is the table index: GLFW_KEY_C - GLFW_KEY_A is 2, giving "C".
    if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z) return kLetters[key - GLFW_KEY_A];
    if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9) return kDigits[key - GLFW_KEY_0];
    if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F12) return kF[key - GLFW_KEY_F1];
    switch (key) {
        case GLFW_KEY_SPACE:
            return "Space";
        case GLFW_KEY_ENTER:
            return "Enter";
        case GLFW_KEY_TAB:
            return "Tab";
        case GLFW_KEY_BACKSPACE:
            return "Backspace";
        case GLFW_KEY_UP:
            return "Up";
        case GLFW_KEY_DOWN:
            return "Down";
        case GLFW_KEY_LEFT:
            return "Left";
        case GLFW_KEY_RIGHT:
            return "Right";
        case GLFW_KEY_LEFT_SHIFT:
            return "LeftShift";
        case GLFW_KEY_RIGHT_SHIFT:
            return "RightShift";
        case GLFW_KEY_LEFT_CONTROL:
            return "LeftControl";
        case GLFW_KEY_RIGHT_CONTROL:
            return "RightControl";
        default:
            return nullptr;
    }
}

void DesktopInput::SetScreenSize(int width, int height) {
    width_ = width > 0 ? width : 1;
    height_ = height > 0 ? height : 1;
    input_.SetScreenSize({static_cast<float>(width_), static_cast<float>(height_)});
}

void DesktopInput::OnPointerMove(Vec2 position) {
    pointer_ = position;
    if (!pause_.isOpen()) input_.SetPointer(pointer_, pointerDown_);
}

void DesktopInput::OnPointerButton(int button, bool pressed) {
    if (button != 0) return;
    // Kept current even behind the menu, so the first move after it closes carries the button's
    // real state.
    pointerDown_ = pressed;
    if (!pause_.isOpen()) {
        input_.SetPointer(pointer_, pressed);
        return;
    }
    if (pressed) {
        pause_.PointerDown(pointer_, width_, height_);
    } else if (PauseAction a = pause_.PointerUp(pointer_, width_, height_);
               a != PauseAction::None) {
        pauseAction_ = a;
    }
}

void DesktopInput::OpenPause() {
    pause_.Open();
    // The game sees every key and the pointer let go, so no drag or walk goes on behind the menu.
    input_.SetPointer(pointer_, false);
    for (int key = GLFW_KEY_SPACE; key <= GLFW_KEY_LAST; ++key)
        if (const char* name = KeyName(key)) input_.SetKeyHeld(name, false);
}

void DesktopInput::OnKey(int key, bool pressed) {
    if (key == GLFW_KEY_ESCAPE) {
        // Escape acts on the press alone. On an open menu it files Resume and leaves the menu
        // open; closing it is up to the code that takes the action.
        if (!pressed) return;
        if (pause_.isOpen())
            pauseAction_ = PauseAction::Resume;
        else
            OpenPause();
        return;
    }
    if (key == GLFW_KEY_F3 && pressed && Settings::DeveloperMode()) overlay_ = !overlay_;
    const char* name = KeyName(key);
    if (!name) return;
    // Key releases always pass, so nothing stays held across the menu.
    if (pause_.isOpen() && pressed) return;
    input_.SetKeyHeld(name, pressed);
}

PauseAction DesktopInput::TakePauseAction() {
    PauseAction a = pauseAction_;
    // Cleared on reading, so one choice is handed out once.
    pauseAction_ = PauseAction::None;
    return a;
}

void DesktopInput::PollGamepad(const GamepadState& gamepad) {
    // Compared with the last poll, so a start button held for ten frames sends one Escape, not
    // ten.
    if (gamepad.start && !gamepadStartHeld_) OnKey(GLFW_KEY_ESCAPE, true);
    gamepadStartHeld_ = gamepad.start;
    // Runs after the start check, so the stick is already centred in the frame the menu opens.
    input_.SetGamepadStick(pause_.isOpen() || !gamepad.present ? Vec2{} : gamepad.leftStick);
}

}  // namespace tt::desktop

// The small pause menu the front end draws over the game when Escape is
// pressed: resume, the vibration switch, quit.
#pragma once

#include "render/ui_painter.h"

namespace tt::desktop {

enum class PauseAction { None, Resume, Vibration, Quit };

class PauseMenu {
public:
    bool isOpen() const { return open_; }
    void Open() { open_ = true, pressed_ = PauseAction::None; }
    void Close() { open_ = false, pressed_ = PauseAction::None; }

    // Pointer handling while open: a button acts when released over itself.
    void PointerDown(Vec2 position, int width, int height);
    PauseAction PointerUp(Vec2 position, int width, int height);

    void Draw(render::UiPainter& painter, bool vibrationOn) const;
    render::Rect ButtonRect(PauseAction button, int width, int height) const;

private:
    PauseAction HitTest(Vec2 position, int width, int height) const;

    bool open_ = false;
    PauseAction pressed_ = PauseAction::None;
};

}  // namespace tt::desktop

/*
 * Lays out, draws and hit-tests the pause menu. ButtonRect is the single source of the layout:
 * Draw paints the rectangles that HitTest checks, so both must be given the same width and height.
 * PointerDown remembers the button under the pointer in pressed_, Draw darkens it, and PointerUp
 * reports it if the pointer is still there. Only Draw looks at open_, so callers decide when
 * pointer events belong to the menu.
 */
#include "app/desktop/pause_menu.h"

#include <algorithm>

namespace tt::desktop {
namespace {

// Scales the layout by the shorter side: 1 for 540x960, 2 for 1080x1920.
float UnitOf(int width, int height) {
    return static_cast<float>(std::min(width, height)) / 540.0f;
}

}  // namespace

// At 540x960, x is (540 - 300) / 2 = 120 and top is 480 - 96 - 20 + 30 = 394, so the buttons start
// at 394, 478 and 562. The 30 units push them below the centre to leave room for the title.
render::Rect PauseMenu::ButtonRect(PauseAction button, int width, int height) const {
    const float u = UnitOf(width, height);
    const float w = 300 * u, h = 64 * u, gap = 20 * u;
    const float x = (static_cast<float>(width) - w) * 0.5f;
    const float top = static_cast<float>(height) * 0.5f - h * 1.5f - gap + 30 * u;
    int index = button == PauseAction::Resume ? 0 : button == PauseAction::Vibration ? 1 : 2;
    return {x, top + static_cast<float>(index) * (h + gap), w, h};
}

PauseAction PauseMenu::HitTest(Vec2 p, int width, int height) const {
    for (PauseAction a : {PauseAction::Resume, PauseAction::Vibration, PauseAction::Quit})
        if (ButtonRect(a, width, height).Contains(p)) return a;
    return PauseAction::None;
}

void PauseMenu::PointerDown(Vec2 position, int width, int height) {
    pressed_ = HitTest(position, width, height);
}

// Sliding off a button before release cancels the press, and a press begun outside the buttons
// triggers nothing.
PauseAction PauseMenu::PointerUp(Vec2 position, int width, int height) {
    PauseAction hit = HitTest(position, width, height);
    PauseAction result = hit == pressed_ ? hit : PauseAction::None;
    pressed_ = PauseAction::None;
    return result;
}

void PauseMenu::Draw(render::UiPainter& painter, bool vibrationOn) const {
    if (!open_) return;
    const int width = painter.width(), height = painter.height();
    const float u = UnitOf(width, height);
    painter.FillRect({0, 0, static_cast<float>(width), static_cast<float>(height)},
                     {0.05f, 0.08f, 0.12f, 0.55f});
    render::Rect first = ButtonRect(PauseAction::Resume, width, height);
    render::Rect last = ButtonRect(PauseAction::Quit, width, height);
    // Derived from the outer buttons: at 540x960 it spans 294 to 656, with 100 units above Resume
    // for the title and 30 below Quit.
    render::Rect panel{first.x - 30 * u, first.y - 100 * u, first.w + 60 * u,
                       last.y + last.h - first.y + 130 * u};
    painter.FillRect(panel, {0.97f, 0.95f, 0.90f, 0.98f}, 28 * u);
    render::TextStyle title;
    title.size = 44 * u;
    title.color = {0.20f, 0.24f, 0.32f, 1};
    title.align = render::TextAlign::Center;
    title.verticalAnchor = 0.5f;
    painter.DrawText("Paused", {panel.centre().x, first.y - 50 * u}, title);

    struct Item {
        PauseAction action;
        const char* label;
        Color color;
    };
    const Item items[] = {
        {PauseAction::Resume, "Resume", {0.30f, 0.72f, 0.36f, 1}},
        {PauseAction::Vibration, vibrationOn ? "Vibration: on" : "Vibration: off",
         vibrationOn ? Color{0.25f, 0.55f, 0.90f, 1} : Color{0.55f, 0.58f, 0.64f, 1}},
        {PauseAction::Quit, "Quit", {0.88f, 0.36f, 0.30f, 1}},
    };
    render::TextStyle label;
    label.size = 30 * u;
    label.align = render::TextAlign::Center;
    label.verticalAnchor = 0.5f;
    label.outline = 2 * u;
    label.outlineColor = {0, 0, 0, 0.25f};
    for (const Item& item : items) {
        render::Rect r = ButtonRect(item.action, width, height);
        Color c = item.color;
        if (pressed_ == item.action) c = Color{c.r * 0.8f, c.g * 0.8f, c.b * 0.8f, 1};
        // The shadow goes first, 5 units lower, so the button covers all but its lower edge.
        painter.FillRect({r.x, r.y + 5 * u, r.w, r.h}, {0, 0, 0, 0.18f}, r.h * 0.5f);
        painter.FillRect(r, c, r.h * 0.5f);
        painter.DrawText(item.label, r.centre(), label);
    }
}

}  // namespace tt::desktop

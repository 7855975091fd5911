/*
 * Lays out, hit-tests and draws a pause menu of two pages, the main buttons and a list of
 * settings. ButtonRect, RowRect and StepRect compute every target from the current size, and both
 * HitTest and Draw use them, so what is seen and what responds stay together. PointerDown stores
 * the target, PointerUp returns its action if the release matches, and for a setting it also keeps
 * the row and step that ApplyChange reads afterwards. Nothing here writes a setting until the
 * caller makes that call.
 */
#include "app/frontend/pause_menu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/settings.h"

namespace tt::frontend {
namespace {

// The layout unit: 1 when the shorter side is 540 pixels, 1.33 at 1280x720. Sizes multiplied by it
// keep their proportions in portrait and landscape.
float UnitOf(int width, int height) {
    return static_cast<float>(std::min(width, height)) / 540.0f;
}

// Steppers have - and + buttons; the other rows switch or cycle when pressed.
bool IsStepper(SettingRow row) {
    // HitTest and Draw both ask this, so a row gets its two buttons and their hit areas together.
    // A row added to the enum is a single-press row unless listed here.
    switch (row) {
        case SettingRow::MusicVolume:
        case SettingRow::SoundVolume:
        case SettingRow::VibrationGap:
        case SettingRow::DeadZone:
        case SettingRow::Sensitivity:
        case SettingRow::TextSize:
            return true;
        default:
            return false;
    }
}

const char* RowLabel(SettingRow row) {
    switch (row) {
        case SettingRow::MusicVolume:
            return "Music";
        case SettingRow::SoundVolume:
            return "Sounds";
        case SettingRow::Vibration:
            return "Vibration";
        case SettingRow::VibrationGap:
            return "Vibration gap";
        case SettingRow::JoystickSide:
            return "Joystick side";
        case SettingRow::JoystickFloating:
            return "Joystick";
        case SettingRow::DeadZone:
            return "Dead zone";
        case SettingRow::Sensitivity:
            return "Sensitivity";
        case SettingRow::ReduceMotion:
            return "Reduce motion";
        case SettingRow::BatterySaver:
            return "Battery saver";
        case SettingRow::TextSize:
            return "Text size";
        default:
            return "Back";
    }
}

// Rounds to the nearest whole percent, since repeated steps leave small float errors: 0.6999 shows
// as 70%, where truncation would give 69%.
std::string Percent(float value) {
    return std::to_string(static_cast<int>(std::lround(value * 100))) + "%";
}

// The vibration switch comes in as an argument because it is not a field of Settings. Draw also
// compares the returned words "On" and "Floating" to pick a colour, so changing them here changes
// that too.
std::string RowValue(SettingRow row, const Settings& s, bool vibrationOn) {
    char text[32];
    switch (row) {
        case SettingRow::MusicVolume:
            return Percent(s.musicVolume);
        case SettingRow::SoundVolume:
            return Percent(s.soundVolume);
        case SettingRow::Vibration:
            return vibrationOn ? "On" : "Off";
        case SettingRow::VibrationGap:
            return std::to_string(static_cast<int>(std::lround(s.vibrationGapSeconds * 1000))) +
                   " ms";
        case SettingRow::JoystickSide:
            return s.joystickSide == JoystickSide::Left    ? "Left"
                   : s.joystickSide == JoystickSide::Right ? "Right"
                                                           : "Anywhere";
        case SettingRow::JoystickFloating:
            return s.joystickFloating ? "Floating" : "Fixed";
        case SettingRow::DeadZone:
            return Percent(s.joystickDeadZone);
        case SettingRow::Sensitivity:
            // Two significant digits without trailing zeros: 1.5 shows as "1.5x" and 1 as "1x".
            std::snprintf(text, sizeof text, "%.2gx", static_cast<double>(s.joystickSensitivity));
            return text;
        case SettingRow::ReduceMotion:
            return s.reduceMotion ? "On" : "Off";
        case SettingRow::BatterySaver:
            return s.batterySaver ? "On" : "Off";
        case SettingRow::TextSize:
            return Percent(s.textSize);
        default:
            return "";
    }
}

// Loops cast 0 to kRows - 1 to SettingRow and RowRect uses the enum value as a position, so the
// enumerators must run from 0 without gaps, with Count last.
constexpr int kRows = static_cast<int>(SettingRow::Count);

}  // namespace

render::Rect PauseMenu::ButtonRect(PauseAction button, int width, int height) const {
    const float u = UnitOf(width, height);
    const float w = 300 * u, h = 64 * u, gap = 20 * u;
    const float x = (static_cast<float>(width) - w) * 0.5f;
    // Centres the three-button column 30 units below the middle, leaving room for the title. At
    // 960x540 the unit is 1 and top is 270 - 96 - 20 + 30 = 184, so the buttons start at 184, 268
    // and 352.
    const float top = static_cast<float>(height) * 0.5f - h * 1.5f - gap + 30 * u;
    // Any action other than Resume and OpenSettings lands in the third slot.
    int index = button == PauseAction::Resume ? 0 : button == PauseAction::OpenSettings ? 1 : 2;
    return {x, top + static_cast<float>(index) * (h + gap), w, h};
}

// The rows fill the height they have: a landscape phone gets thinner rows.
render::Rect PauseMenu::RowRect(SettingRow row, int width, int height) const {
    const float u = UnitOf(width, height);
    const float titleSpace = 70 * u;
    const float available = static_cast<float>(height) - titleSpace - 40 * u;
    // Takes 58 units a row or an equal share of the height, whichever is less. With twelve rows,
    // 960x540 leaves 540 - 70 - 40 = 430, so the pitch is about 35.8; 540x960 leaves 850, enough
    // for the full 58.
    const float pitch = std::min(58 * u, available / kRows);
    // The remaining 16% of the pitch is the gap between rows.
    const float h = pitch * 0.84f;
    const float w = std::min(static_cast<float>(width) - 32 * u, 560 * u);
    const float x = (static_cast<float>(width) - w) * 0.5f;
    const float top =
        (static_cast<float>(height) - (titleSpace + pitch * kRows)) * 0.5f + titleSpace;
    return {x, top + static_cast<float>(row) * pitch, w, h};
}

render::Rect PauseMenu::StepRect(SettingRow row, int step, int width, int height) const {
    const render::Rect r = RowRect(row, width, height);
    const float side = r.h;
    const float x = step < 0 ? r.x + r.w - side * 3.4f : r.x + r.w - side * 1.1f;
    return {x, r.y, side, r.h};
}

// Finds the target under the pointer on the page being shown. A hidden Quit button cannot be hit,
// and a point outside every target gives an empty Hit.
PauseMenu::Hit PauseMenu::HitTest(Vec2 p, int width, int height) const {
    if (!settingsPage_) {
        for (PauseAction a : {PauseAction::Resume, PauseAction::OpenSettings, PauseAction::Quit})
            if ((quitShown_ || a != PauseAction::Quit) && ButtonRect(a, width, height).Contains(p))
                return {a};
        return {};
    }
    for (int i = 0; i < kRows; ++i) {
        const auto row = static_cast<SettingRow>(i);
        if (row == SettingRow::Back) {
            if (RowRect(row, width, height).Contains(p)) return {PauseAction::Back, row};
            continue;
        }
        // On a stepper row only the two buttons respond; a press on its label or value does
        // nothing.
        if (IsStepper(row)) {
            for (int step : {-1, 1})
                if (StepRect(row, step, width, height).Contains(p))
                    return {PauseAction::ChangeSetting, row, step};
        } else if (RowRect(row, width, height).Contains(p)) {
            // Vibration has its own action because it is switched outside Settings. The step of 1
            // is a placeholder for rows that toggle or cycle, as ApplyChange ignores it for them.
            return {
                row == SettingRow::Vibration ? PauseAction::Vibration : PauseAction::ChangeSetting,
                row, 1};
        }
    }
    return {};
}

void PauseMenu::PointerDown(Vec2 position, int width, int height) {
    pressed_ = HitTest(position, width, height);
}

PauseAction PauseMenu::PointerUp(Vec2 position, int width, int height) {
    const Hit hit = HitTest(position, width, height);
    // Sliding off the pressed target before letting go cancels the press.
    const Hit result = hit == pressed_ ? hit : Hit{};
    pressed_ = {};
    // The caller receives only the action, so the row and step are kept here for ApplyChange.
    if (result.action == PauseAction::ChangeSetting) changed_ = result;
    return result.action;
}

// Applies the change remembered by the last PointerUp that returned ChangeSetting. The record is
// not cleared, so each further call applies the same step again. New values are passed to the
// setters without being limited here.
void PauseMenu::ApplyChange(Settings& s) const {
    const int d = changed_.step;
    switch (changed_.row) {
        case SettingRow::MusicVolume:
            s.SetMusicVolume(s.musicVolume + 0.1f * d);
            break;
        case SettingRow::SoundVolume:
            s.SetSoundVolume(s.soundVolume + 0.1f * d);
            break;
        case SettingRow::VibrationGap:
            s.SetVibrationGapSeconds(s.vibrationGapSeconds + 0.05f * d);
            break;
        case SettingRow::JoystickSide:
            // Cycles through the three sides, with 2 going back to 0.
            s.SetJoystickSide((static_cast<int>(s.joystickSide) + 1) % 3);
            break;
        case SettingRow::JoystickFloating:
            s.SetJoystickFloating(!s.joystickFloating);
            break;
        case SettingRow::DeadZone:
            s.SetJoystickDeadZone(s.joystickDeadZone + 0.05f * d);
            break;
        case SettingRow::Sensitivity:
            s.SetJoystickSensitivity(s.joystickSensitivity + 0.25f * d);
            break;
        case SettingRow::ReduceMotion:
            s.SetReduceMotion(!s.reduceMotion);
            break;
        case SettingRow::BatterySaver:
            s.SetBatterySaver(!s.batterySaver);
            break;
        case SettingRow::TextSize:
            s.SetTextSize(s.textSize + 0.1f * d);
            break;
        default:
            break;
    }
}

// Paints back to front: a dim layer over the whole frame, the panel, then its contents. A null
// settings pointer is allowed and shows "-" for each value.
void PauseMenu::Draw(render::UiPainter& painter, const Settings* settings, bool vibrationOn) const {
    if (!open_) return;
    const int width = painter.width(), height = painter.height();
    const float u = UnitOf(width, height);
    painter.FillRect({0, 0, static_cast<float>(width), static_cast<float>(height)},
                     {0.05f, 0.08f, 0.12f, 0.55f});
    render::TextStyle title;
    title.size = 44 * u;
    title.color = {0.20f, 0.24f, 0.32f, 1};
    title.align = render::TextAlign::Center;
    title.verticalAnchor = 0.5f;
    render::TextStyle label;
    label.size = 30 * u;
    label.align = render::TextAlign::Center;
    label.verticalAnchor = 0.5f;
    label.outline = 2 * u;
    label.outlineColor = {0, 0, 0, 0.25f};
    auto button = [&](const render::Rect& r, Color c, bool pressed, const std::string& text,
                      const render::TextStyle& style) {
        // The colour is a by-value copy, so darkening it to 80% affects this one call.
        if (pressed) c = Color{c.r * 0.8f, c.g * 0.8f, c.b * 0.8f, 1};
        // The shadow is painted first, 4 units lower, so that the button covers all but its bottom
        // edge. A radius of half the height rounds the ends fully.
        painter.FillRect({r.x, r.y + 4 * u, r.w, r.h}, {0, 0, 0, 0.18f}, r.h * 0.5f);
        painter.FillRect(r, c, r.h * 0.5f);
        painter.DrawText(text, r.centre(), style);
    };

    if (!settingsPage_) {
        render::Rect first = ButtonRect(PauseAction::Resume, width, height);
        // Quit's place is measured even when the button is hidden, so the panel keeps its size.
        render::Rect last = ButtonRect(PauseAction::Quit, width, height);
        render::Rect panel{first.x - 30 * u, first.y - 100 * u, first.w + 60 * u,
                           last.y + last.h - first.y + 130 * u};
        painter.FillRect(panel, {0.97f, 0.95f, 0.90f, 0.98f}, 28 * u);
        painter.DrawText("Paused", {panel.centre().x, first.y - 50 * u}, title);
        const struct {
            PauseAction action;
            const char* text;
            Color color;
        } items[] = {
            {PauseAction::Resume, "Resume", {0.30f, 0.72f, 0.36f, 1}},
            {PauseAction::OpenSettings, "Settings", {0.25f, 0.55f, 0.90f, 1}},
            {PauseAction::Quit, "Quit", {0.88f, 0.36f, 0.30f, 1}},
        };
        for (const auto& item : items)
            if (quitShown_ || item.action != PauseAction::Quit)
                button(ButtonRect(item.action, width, height), item.color,
                       pressed_.action == item.action, item.text, label);
        return;
    }

    // The panel spans from MusicVolume to Back, so these must remain the first and last rows of
    // the enum.
    const render::Rect first = RowRect(SettingRow::MusicVolume, width, height);
    const render::Rect last = RowRect(SettingRow::Back, width, height);
    const render::Rect panel{first.x - 12 * u, first.y - 66 * u, first.w + 24 * u,
                             last.y + last.h - first.y + 78 * u};
    painter.FillRect(panel, {0.97f, 0.95f, 0.90f, 0.98f}, 24 * u);
    painter.DrawText("Settings", {panel.centre().x, first.y - 34 * u}, title);
    render::TextStyle name;
    // Thin rows shrink the text with them: a row 30 pixels high gets size 15 instead of 26 at unit
    // 1.
    name.size = std::min(26 * u, first.h * 0.5f);
    name.color = {0.20f, 0.24f, 0.32f, 1};
    name.align = render::TextAlign::Left;
    name.verticalAnchor = 0.5f;
    render::TextStyle value = name;
    value.align = render::TextAlign::Center;
    render::TextStyle small = label;
    small.size = name.size * 1.1f;
    for (int i = 0; i < kRows; ++i) {
        const auto row = static_cast<SettingRow>(i);
        const render::Rect r = RowRect(row, width, height);
        if (row == SettingRow::Back) {
            button(r, {0.30f, 0.72f, 0.36f, 1}, pressed_.action == PauseAction::Back, "Back",
                   small);
            continue;
        }
        painter.FillRect(r, {1, 1, 1, 0.9f}, r.h * 0.3f);
        painter.DrawText(RowLabel(row), {r.x + 18 * u, r.y + r.h * 0.5f}, name);
        const std::string text = settings ? RowValue(row, *settings, vibrationOn) : "-";
        if (IsStepper(row)) {
            const render::Rect minus = StepRect(row, -1, width, height);
            const render::Rect plus = StepRect(row, 1, width, height);
            for (int step : {-1, 1})
                button(step < 0 ? minus : plus, {0.25f, 0.55f, 0.90f, 1},
                       pressed_.row == row && pressed_.step == step, step < 0 ? "-" : "+", small);
            // Centred in the gap between the two buttons.
            painter.DrawText(text, {(minus.x + minus.w + plus.x) * 0.5f, r.y + r.h * 0.5f}, value);
        } else {
            // Starts at 3.4 row heights from the right edge and ends at 0.1, lining up with the
            // outer edges of the stepper buttons.
            const render::Rect chip{r.x + r.w - r.h * 3.4f, r.y + r.h * 0.1f, r.h * 3.3f,
                                    r.h * 0.8f};
            // Green marks a switch that is on; "Off", "Fixed", the joystick sides and "-" are
            // grey.
            const bool on = text == "On" || text == "Floating";
            button(chip, on ? Color{0.30f, 0.72f, 0.36f, 1} : Color{0.55f, 0.58f, 0.64f, 1},
                   pressed_.row == row, text, small);
        }
    }
}

}  // namespace tt::frontend

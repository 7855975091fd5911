// The pause menu the front end draws over the game (Escape or the HUD's pause
// button): resume, the settings page, quit. The settings page shows every
// player setting with its value; a press changes it at once, and it is saved.
#pragma once

#include "render/ui_painter.h"

namespace tt {
class Settings;
}

namespace tt::frontend {

enum class PauseAction { None, Resume, OpenSettings, Back, Quit, Vibration, ChangeSetting };

// One row of the settings page.
enum class SettingRow {
    MusicVolume,
    SoundVolume,
    Vibration,
    VibrationGap,
    JoystickSide,
    JoystickFloating,
    DeadZone,
    Sensitivity,
    ReduceMotion,
    BatterySaver,
    TextSize,
    Back,
    Count
};

class PauseMenu {
public:
    bool isOpen() const { return open_; }
    bool onSettingsPage() const { return settingsPage_; }
    void Open() { open_ = true, settingsPage_ = false, pressed_ = {}; }
    void Close() { open_ = false, pressed_ = {}; }
    void ShowSettings(bool show) { settingsPage_ = show, pressed_ = {}; }
    void ShowQuit(bool show) { quitShown_ = show; }  // a browser page has nothing to quit to

    // Pointer handling while open: a button acts when released over itself.
    void PointerDown(Vec2 position, int width, int height);
    PauseAction PointerUp(Vec2 position, int width, int height);

    // After ChangeSetting: the row and the way (-1 left or less, +1 right or more).
    SettingRow changedRow() const { return changed_.row; }
    int changedStep() const { return changed_.step; }
    // Applies the last ChangeSetting to `settings` (saved there at once).
    void ApplyChange(Settings& settings) const;

    void Draw(render::UiPainter& painter, const Settings* settings, bool vibrationOn) const;

    // Screen rectangles, for the window tests and the pointer.
    render::Rect ButtonRect(PauseAction button, int width, int height) const;      // main page
    render::Rect RowRect(SettingRow row, int width, int height) const;             // settings page
    render::Rect StepRect(SettingRow row, int step, int width, int height) const;  // its - / +

private:
    struct Hit {
        PauseAction action = PauseAction::None;
        SettingRow row = SettingRow::Count;
        int step = 0;
        bool operator==(const Hit&) const = default;
    };
    Hit HitTest(Vec2 position, int width, int height) const;

    bool open_ = false;
    bool settingsPage_ = false;
    bool quitShown_ = true;
    Hit pressed_;
    Hit changed_;
};

}  // namespace tt::frontend

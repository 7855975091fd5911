// The player's settings: sound, vibration, joystick, motion, frame rate and
// text size. None of them changes the game's rules. Each is saved under a key
// of its own the moment it changes and shows at once; a stored value outside
// its range is put back in range, said in one warning, and saved repaired.
// Read through Settings::instance; the front ends read the frame-rate and
// text-size settings, the game the rest.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/base/handle.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

enum class JoystickSide : int { Anywhere = 0, Left = 1, Right = 2 };

class Settings : public ComponentOf<Settings> {
public:
    TT_COMPONENT(Settings);

    static inline Handle<Settings> instance;  // set in Awake

    // Level-data defaults; the stored values replace them in Awake.
    float musicVolume = 1;                               // 0..1, scales the music
    float soundVolume = 1;                               // 0..1, scales every other sound
    float vibrationGapSeconds = 0.05f;                   // 0..1, least time between two vibrations
    JoystickSide joystickSide = JoystickSide::Anywhere;  // where a drag may start
    float joystickDeadZone = 0.1f;                       // 0..0.5 of full deflection
    float joystickSensitivity = 1;                       // 0.5..2: full deflection at 1/x the drag
    bool joystickFloating = true;                        // false: the base stays where it rests
    bool reduceMotion = false;                           // no camera shake, smaller punches
    bool batterySaver = false;                           // 30 frames a second while nothing moves
    float textSize = 1;                                  // 0.8..1.5, scales every text
    bool developerMode = false;                          // the debug panel, speed button and keys

    // Set from the command line for one run (--dev); not saved.
    static inline bool developerModeForced = false;

    void Awake() override;
    void OnDestroy() override;
    void Start() override;  // applies the loaded values once every manager is awake
    void Reflect(FieldVisitor& v) override;

    // Each saves its value and applies it at once.
    void SetMusicVolume(float value);
    void SetSoundVolume(float value);
    void SetVibrationGapSeconds(float value);
    void SetJoystickSide(int side);
    void SetJoystickDeadZone(float value);
    void SetJoystickSensitivity(float value);
    void SetJoystickFloating(bool floating);
    void SetReduceMotion(bool reduce);
    void SetBatterySaver(bool saver);
    void SetTextSize(float value);
    void SetDeveloperMode(bool on);

    // Pushes every value to the managers and objects that use it.
    void Apply();

    // The settings in force; the defaults when the level has no Settings.
    static bool DeveloperMode();
    static bool ReduceMotion();
    static bool BatterySaver();
    // What a punch or pop grows by with the current motion setting.
    static float MotionScaled(float amount) {
        return ReduceMotion() ? 1 + (amount - 1) * 0.35f : amount;
    }

private:
    void Load();
};

// Shows or hides its object with the developer mode (the debug button, the
// speed button): a player never sees them.
class DeveloperOnly : public ComponentOf<DeveloperOnly> {
public:
    TT_COMPONENT(DeveloperOnly);
    void Start() override { Refresh(); }
    void Refresh();
};

}  // namespace tt

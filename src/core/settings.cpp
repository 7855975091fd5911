/*
 * Carries the player's settings between the save store and the things they steer. Awake makes this
 * component the shared instance and loads its fields; Start then hands them on through Apply to
 * audio, haptics, the joystick, the text scale and the developer-only objects. Each setter limits
 * its value where it has a range, saves it under the key Load reads, and runs Apply again. Reduced
 * motion and battery saving are not pushed anywhere; static getters offer them instead.
 */
#include "core/settings.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/game_manager.h"
#include "core/save_system_manager.h"
#include "platform/base/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/joystick.h"
#include "platform/ui/ui.h"

namespace tt {
namespace {

// Three names for the values 0 to 2, the range within which Load and SetJoystickSide keep the
// side.
const std::vector<std::string> kJoystickSideNames = {"Anywhere", "Left", "Right"};

// Built on the first call, so the list exists for whoever registers first, whatever the order in
// which static objects are set up.
std::vector<Handle<DeveloperOnly>>& DeveloperObjects() {
    static std::vector<Handle<DeveloperOnly>> list;
    return list;
}

// std::clamp would hand NaN back unchanged, so a value that is not finite becomes the low end,
// positive infinity included. Within 0..1, 1.7 gives 1 and infinity gives 0.
float Clamped(float value, float low, float high) {
    return std::isfinite(value) ? std::clamp(value, low, high) : low;
}

// A stored value outside the key's range (or not a number) goes back to
// `value`, itself held to the range.
float LoadSetting(SaveKey rule, float value) {
    // The row's pattern doubles as the key, which works only for rows whose pattern has no part in
    // braces.
    const SaveKeyRule& r = RuleOf(rule);
    return SaveSystemManager::LoadChecked(
        rule, r.pattern, Clamped(value, static_cast<float>(r.min), static_cast<float>(r.max)));
}

}  // namespace

void Settings::Reflect(FieldVisitor& v) {
    Field(v, "musicVolume", musicVolume);
    Field(v, "soundVolume", soundVolume);
    Field(v, "vibrationGapSeconds", vibrationGapSeconds);
    EnumField(v, "joystickSide", joystickSide, kJoystickSideNames);
    Field(v, "joystickDeadZone", joystickDeadZone);
    Field(v, "joystickSensitivity", joystickSensitivity);
    Field(v, "joystickFloating", joystickFloating);
    Field(v, "reduceMotion", reduceMotion);
    Field(v, "batterySaver", batterySaver);
    Field(v, "textSize", textSize);
    Field(v, "developerMode", developerMode);
}

void Settings::Awake() {
    instance = this;
    Load();
}

void Settings::OnDestroy() {
    // A later Settings may already have taken the slot, and its entry must stay.
    if (instance.get() == this) instance.reset();
}

void Settings::Start() {
    Apply();
}

void Settings::Load() {
    musicVolume = LoadSetting(SaveKey::SettingsMusicVolume, musicVolume);
    soundVolume = LoadSetting(SaveKey::SettingsSoundVolume, soundVolume);
    vibrationGapSeconds = LoadSetting(SaveKey::SettingsVibrationGap, vibrationGapSeconds);
    // An enum field can hold a number outside its enumerators, so the level's side is clamped
    // before it serves as a default that may be written to the store.
    const int levelSide = std::clamp(static_cast<int>(joystickSide), 0, 2);
    joystickSide = static_cast<JoystickSide>(SaveSystemManager::LoadChecked(
        SaveKey::SettingsJoystickSide, "settingsJoystickSide", static_cast<int32_t>(levelSide)));
    joystickDeadZone = LoadSetting(SaveKey::SettingsJoystickDeadZone, joystickDeadZone);
    joystickSensitivity = LoadSetting(SaveKey::SettingsJoystickSensitivity, joystickSensitivity);
    joystickFloating = SaveSystemManager::LoadChecked(SaveKey::SettingsJoystickFloating,
                                                      "settingsJoystickFloating", joystickFloating);
    reduceMotion = SaveSystemManager::LoadChecked(SaveKey::SettingsReduceMotion,
                                                  "settingsReduceMotion", reduceMotion);
    batterySaver = SaveSystemManager::LoadChecked(SaveKey::SettingsBatterySaver,
                                                  "settingsBatterySaver", batterySaver);
    textSize = LoadSetting(SaveKey::SettingsTextSize, textSize);
    developerMode =
        SaveSystemManager::LoadChecked(SaveKey::DeveloperMode, "developerMode", developerMode);
}

// Hands over the whole set, whichever value changed. A missing GameManager or joystick is skipped;
// the fields keep their values for the next call.
void Settings::Apply() {
    if (GameManager* gm = GameManager::instance.get()) {
        gm->audioManager.SetVolumeScales(musicVolume, soundVolume);
        gm->hapticManager.minGapSeconds = vibrationGapSeconds;
    }
    Scene& s = scene();
    if (Joystick* joystick = s.FindComponent<Joystick>(true)) {
        joystick->deadZone = joystickDeadZone;
        joystick->sensitivity = joystickSensitivity;
        joystick->floating = joystickFloating;
        joystick->side = static_cast<int>(joystickSide);
    }
    engine().ui().textScale = textSize;
    auto& developerObjects = DeveloperObjects();
    // Handles whose object is gone are dropped first, because the loop below dereferences each one
    // left.
    std::erase_if(developerObjects, [](const Handle<DeveloperOnly>& h) { return !h; });
    for (const Handle<DeveloperOnly>& h : developerObjects) h->Refresh();
}

void Settings::SetMusicVolume(float value) {
    // These limits repeat the key's row in the save key table and must change with it: a value
    // saved outside the row would be replaced at the next load.
    musicVolume = Clamped(value, 0, 1);
    SaveSystemManager::SaveField("settingsMusicVolume", musicVolume);
    Apply();
}

void Settings::SetSoundVolume(float value) {
    soundVolume = Clamped(value, 0, 1);
    SaveSystemManager::SaveField("settingsSoundVolume", soundVolume);
    Apply();
}

void Settings::SetVibrationGapSeconds(float value) {
    vibrationGapSeconds = Clamped(value, 0, 1);
    SaveSystemManager::SaveField("settingsVibrationGap", vibrationGapSeconds);
    Apply();
}

void Settings::SetJoystickSide(int side) {
    // Clamped as a number before the cast: -1 becomes 0 and 7 becomes 2.
    joystickSide = static_cast<JoystickSide>(std::clamp(side, 0, 2));
    // The cast to int32_t is needed: the enum itself would match the catch-all SaveField template,
    // which stores nothing and logs an error.
    SaveSystemManager::SaveField("settingsJoystickSide", static_cast<int32_t>(joystickSide));
    Apply();
}

void Settings::SetJoystickDeadZone(float value) {
    joystickDeadZone = Clamped(value, 0, 0.5f);
    SaveSystemManager::SaveField("settingsJoystickDeadZone", joystickDeadZone);
    Apply();
}

void Settings::SetJoystickSensitivity(float value) {
    // The low end is 0.5 rather than 0, so NaN gives half sensitivity and not a dead stick.
    joystickSensitivity = Clamped(value, 0.5f, 2);
    SaveSystemManager::SaveField("settingsJoystickSensitivity", joystickSensitivity);
    Apply();
}

void Settings::SetJoystickFloating(bool floating) {
    joystickFloating = floating;
    SaveSystemManager::SaveField("settingsJoystickFloating", joystickFloating);
    Apply();
}

// Apply passes this flag to nothing; ReduceMotion reads the field at each call, so a change counts
// from the next call on.
void Settings::SetReduceMotion(bool reduce) {
    reduceMotion = reduce;
    SaveSystemManager::SaveField("settingsReduceMotion", reduceMotion);
    Apply();
}

void Settings::SetBatterySaver(bool saver) {
    batterySaver = saver;
    SaveSystemManager::SaveField("settingsBatterySaver", batterySaver);
    Apply();
}

void Settings::SetTextSize(float value) {
    // Widened to double, 0.8f lies slightly above the table's 0.8, so the smallest size saved here
    // still passes the range test on loading.
    textSize = Clamped(value, 0.8f, 1.5f);
    SaveSystemManager::SaveField("settingsTextSize", textSize);
    Apply();
}

// The Refresh loop at the end of Apply switches the registered objects on or off to match.
void Settings::SetDeveloperMode(bool on) {
    developerMode = on;
    SaveSystemManager::SaveField("developerMode", developerMode);
    Apply();
}

bool Settings::DeveloperMode() {
    const Settings* s = instance.get();
    // The forced flag is tested first and holds even when no Settings exists.
    return developerModeForced || (s && s->developerMode);
}

// Reads as false while there is no Settings instance, so callers need no check of their own.
bool Settings::ReduceMotion() {
    const Settings* s = instance.get();
    return s && s->reduceMotion;
}

bool Settings::BatterySaver() {
    const Settings* s = instance.get();
    return s && s->batterySaver;
}

// Registers the object once, however often it is called. The list still reaches an object that has
// been switched off, so a later Apply can switch it on again.
void DeveloperOnly::Refresh() {
    auto& list = DeveloperObjects();
    const Handle<DeveloperOnly> self(this);
    if (std::find(list.begin(), list.end(), self) == list.end()) list.push_back(self);
    object().SetActive(Settings::DeveloperMode());
}

}  // namespace tt

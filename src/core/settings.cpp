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

const std::vector<std::string> kJoystickSideNames = {"Anywhere", "Left", "Right"};

std::vector<Handle<DeveloperOnly>>& DeveloperObjects() {
    static std::vector<Handle<DeveloperOnly>> list;
    return list;
}

// A stored float outside [low, high] (or not a number) goes back to `fallback`.
float LoadChecked(std::string_view key, float value, float low, float high) {
    const float stored = SaveSystemManager::LoadField(key, value);
    if (std::isfinite(stored) && stored >= low && stored <= high) return stored;
    const float fixed = std::clamp(std::isfinite(value) ? value : low, low, high);
    log::Warning("Settings: the stored " + std::string(key) + " " + std::to_string(stored) +
                 " is outside " + std::to_string(low) + ".." + std::to_string(high) + "; using " +
                 std::to_string(fixed));
    SaveSystemManager::SaveField(key, fixed);
    return fixed;
}

float Clamped(float value, float low, float high) {
    return std::isfinite(value) ? std::clamp(value, low, high) : low;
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
    if (instance.get() == this) instance.reset();
}

void Settings::Start() {
    Apply();
}

void Settings::Load() {
    musicVolume = LoadChecked("settingsMusicVolume", musicVolume, 0, 1);
    soundVolume = LoadChecked("settingsSoundVolume", soundVolume, 0, 1);
    vibrationGapSeconds = LoadChecked("settingsVibrationGap", vibrationGapSeconds, 0, 1);
    int side =
        SaveSystemManager::LoadField("settingsJoystickSide", static_cast<int32_t>(joystickSide));
    if (side < 0 || side > 2) {
        log::Warning("Settings: the stored settingsJoystickSide " + std::to_string(side) +
                     " is not 0, 1 or 2; using 0");
        side = 0;
        SaveSystemManager::SaveField("settingsJoystickSide", static_cast<int32_t>(side));
    }
    joystickSide = static_cast<JoystickSide>(side);
    joystickDeadZone = LoadChecked("settingsJoystickDeadZone", joystickDeadZone, 0, 0.5f);
    joystickSensitivity = LoadChecked("settingsJoystickSensitivity", joystickSensitivity, 0.5f, 2);
    joystickFloating = SaveSystemManager::LoadField("settingsJoystickFloating", joystickFloating);
    reduceMotion = SaveSystemManager::LoadField("settingsReduceMotion", reduceMotion);
    batterySaver = SaveSystemManager::LoadField("settingsBatterySaver", batterySaver);
    textSize = LoadChecked("settingsTextSize", textSize, 0.8f, 1.5f);
    developerMode = SaveSystemManager::LoadField("developerMode", developerMode);
}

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
    std::erase_if(developerObjects, [](const Handle<DeveloperOnly>& h) { return !h; });
    for (const Handle<DeveloperOnly>& h : developerObjects) h->Refresh();
}

void Settings::SetMusicVolume(float value) {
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
    joystickSide = static_cast<JoystickSide>(std::clamp(side, 0, 2));
    SaveSystemManager::SaveField("settingsJoystickSide", static_cast<int32_t>(joystickSide));
    Apply();
}

void Settings::SetJoystickDeadZone(float value) {
    joystickDeadZone = Clamped(value, 0, 0.5f);
    SaveSystemManager::SaveField("settingsJoystickDeadZone", joystickDeadZone);
    Apply();
}

void Settings::SetJoystickSensitivity(float value) {
    joystickSensitivity = Clamped(value, 0.5f, 2);
    SaveSystemManager::SaveField("settingsJoystickSensitivity", joystickSensitivity);
    Apply();
}

void Settings::SetJoystickFloating(bool floating) {
    joystickFloating = floating;
    SaveSystemManager::SaveField("settingsJoystickFloating", joystickFloating);
    Apply();
}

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
    textSize = Clamped(value, 0.8f, 1.5f);
    SaveSystemManager::SaveField("settingsTextSize", textSize);
    Apply();
}

void Settings::SetDeveloperMode(bool on) {
    developerMode = on;
    SaveSystemManager::SaveField("developerMode", developerMode);
    Apply();
}

bool Settings::DeveloperMode() {
    const Settings* s = instance.get();
    return developerModeForced || (s && s->developerMode);
}

bool Settings::ReduceMotion() {
    const Settings* s = instance.get();
    return s && s->reduceMotion;
}

bool Settings::BatterySaver() {
    const Settings* s = instance.get();
    return s && s->batterySaver;
}

void DeveloperOnly::Refresh() {
    auto& list = DeveloperObjects();
    const Handle<DeveloperOnly> self(this);
    if (std::find(list.begin(), list.end(), self) == list.end()) list.push_back(self);
    object().SetActive(Settings::DeveloperMode());
}

}  // namespace tt

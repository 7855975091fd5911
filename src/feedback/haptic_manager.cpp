/*
 * Plays vibrations by name, subject to the player's switch and a least gap in real time, and
 * reloads that switch for the HUD.
 */
#include "feedback/haptic_manager.h"

#include "core/save_system_manager.h"
#include "feedback/in_game_panel.h"
#include "feedback/ui_controller.h"
#include "platform/base/log.h"
#include "platform/devices/devices.h"
#include "platform/scene/engine.h"

namespace tt {

void Haptic::Reflect(FieldVisitor& v) {
    Field(v, "name", name);
    Field(v, "power", power);
}

void HapticManager::Reflect(FieldVisitor& v) {
    Field(v, "hapticsEnabled", hapticsEnabled);
    Field(v, "haptics", haptics);
}

// The switch is tested before the name, so an unknown name warns only while vibration is on.
void HapticManager::PlayHaptic(const std::string& hapticName) {
    if (!hapticsEnabled) return;
    for (const Haptic& h : haptics) {
        if (h.name != hapticName) continue;
        Engine* engine = Engine::Current();
        if (!engine) return;
        // Back-to-back vibrations blur into one buzz; the player sets the least gap.
        const double now = engine->time().realtime();
        // With a gap of 0.05 s and a vibration at 10.00, a request at 10.03 is dropped. It leaves
        // lastVibration_ alone, so one at 10.06 plays.
        if (now - lastVibration_ < minGapSeconds) return;
        lastVibration_ = now;
        if (engine->devices().vibration) engine->devices().vibration->Vibrate(h.power);
        return;
    }
    log::Warning("Haptic " + hapticName + " not found!");
}

void HapticManager::PlayHapticIfListed(const std::string& hapticName) {
    for (const Haptic& h : haptics)
        if (h.name == hapticName) return PlayHaptic(hapticName);
}

void HapticManager::SetUpHaptics() {
    hapticsEnabled =
        SaveSystemManager::LoadChecked(SaveKey::HapticsEnabled, "hapticsEnabled", hapticsEnabled);
    // A level without a UIController or panel still gets its switch loaded; only the icon is
    // skipped.
    if (UIController::instance && UIController::instance->inGamePanel)
        UIController::instance->inGamePanel->SetVibrationIcon(hapticsEnabled);
}

void HapticManager::DisableVibration() {
    hapticsEnabled = !hapticsEnabled;
}

}  // namespace tt

// Named vibrations and the player's vibration switch. Held by GameManager;
// the switch is saved under "hapticsEnabled" and shown on the HUD.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/reflection.h"

namespace tt {

struct Haptic {
    std::string name;  // lookup name
    int power = 30;    // vibration length in milliseconds, 0..100

    void Reflect(FieldVisitor& v);
};

struct HapticManager {
    bool hapticsEnabled = true;  // the player's switch; saved under "hapticsEnabled"
    std::vector<Haptic> haptics;
    float minGapSeconds = 0;  // the player's least time between two vibrations (not level data)

    void PlayHaptic(const std::string& hapticName);  // nothing at all while switched off
    // An action's vibration: as PlayHaptic, but a level that lists no such
    // haptic stays still without a warning (action vibrations are optional).
    void PlayHapticIfListed(const std::string& hapticName);
    void SetUpHaptics();      // reads the switch back from the store and shows its face on the HUD
    void DisableVibration();  // flips the switch for this run only: not saved, not shown

    void Reflect(FieldVisitor& v);

private:
    double lastVibration_ = -1e9;  // real seconds
};

}  // namespace tt

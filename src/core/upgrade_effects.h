// What plays the effect of a bought upgrade on the character: the player
// controller, which fills ServiceSlot<UpgradeEffects> when it wakes.
#pragma once

namespace tt {

class UpgradeEffects {
public:
    virtual void PlayUpgradeEffect(int upgradeTypeIndex) = 0;  // 0 speed, 1 capacity

protected:
    ~UpgradeEffects() = default;
};

}  // namespace tt

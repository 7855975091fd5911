// One thing the player can buy better with money, level by level: entry 0 of
// GameManager::upgradeStats is the walking speed, entry 1 the back stack's
// capacity. A plain record held by GameManager; upgrade buttons refer to an
// entry by its place in that list, so a purchase is seen by every button.
#pragma once

#include <string>
#include <vector>

#include "platform/base/handle.h"
#include "platform/scene/reflection.h"
#include "platform/scene/scene_object.h"

namespace tt {

struct UpgradeStats {
    int upgradeBuildingIndex = 0;             // the upgrade building that offers it
    ActionList afterBuyUpgradeEvent;          // what a purchase does (GameManager.Upgrade_0 / _1)
    std::string bgSprite;                     // picture of the button's background
    Handle<SceneObject> upgradeIconTemplate;  // icon placed in the button
    std::string name;                         // button label; also the upgraded value's save key
    int upgradeIndex = -1;                    // last level bought; -1: none
    std::vector<int> prices;                  // money for each level
    std::vector<float> values;                // increase of each level
    std::string description;                  // what it does, in the player's words ("Walk faster")
    std::string effectUnit;                   // what a level adds ("speed", "items")

    // Levels that can be bought: one per entry of both lists. A record whose
    // lists differ in length offers only the levels that have a price and an
    // increase.
    int levelCount() const {
        return static_cast<int>(prices.size() < values.size() ? prices.size() : values.size());
    }
    bool hasNextLevel() const { return upgradeIndex + 1 >= 0 && upgradeIndex + 1 < levelCount(); }
    int nextPrice() const { return prices[static_cast<size_t>(upgradeIndex + 1)]; }  // hasNextLevel
    float nextValue() const {
        return values[static_cast<size_t>(upgradeIndex + 1)];
    }  // hasNextLevel

    void Reflect(FieldVisitor& v) {
        Field(v, "upgradeBuildingIndex", upgradeBuildingIndex);
        Field(v, "afterBuyUpgradeEvent", afterBuyUpgradeEvent);
        Field(v, "bgSprite", bgSprite);
        Field(v, "upgradeIconTemplate", upgradeIconTemplate);
        Field(v, "name", name);
        Field(v, "upgradeIndex", upgradeIndex);
        Field(v, "prices", prices);
        Field(v, "values", values);
        Field(v, "description", description);
        Field(v, "effectUnit", effectUnit);
    }
};

}  // namespace tt

// One button of the upgrade panel: the upgrade's name and what it does, its
// level as bought over total, what the next level adds, and "BUY" with the
// next price or "MAX"; while the money falls short, how much is missing. Greyed out (and deaf to
// presses) when there is no next level or not enough money at its last set-up. Level data binds
// OnClickUpgrade to the button's click and OnPointerDown / OnPointerUp to its press and release.
#pragma once

#include <string>
#include <vector>

#include "core/upgrade_stats.h"
#include "platform/base/handle.h"
#include "platform/base/math.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"
#include "platform/ui/press_feel.h"
#include "platform/ui/ui_elements.h"

namespace tt {

class UpgradeBtn : public ComponentOf<UpgradeBtn> {
public:
    TT_COMPONENT(UpgradeBtn);

    Handle<SceneObject> iconHolder;   // parent of the icon
    Handle<Text> upgradeStatusTxt;    // the upgrade's name
    Handle<Text> lvlTxt;              // "   1/3"
    Handle<Text> priceTxt;            // "BUY " + next price, or "MAX"
    Handle<Text> descriptionTxt;      // what the upgrade does
    Handle<Text> effectTxt;           // what the next level adds ("Next: +1 speed")
    Handle<Text> missingTxt;          // "Need 45 more" while the money falls short; empty otherwise
    ActionList afterBuyUpgradeEvent;  // copied from the entry at set-up
    bool interactable = false;        // buyable at the last set-up
    UpgradeStats upgradeStats;        // the entry as it was at the last set-up
    int upgradeStatsIndex = -1;       // which entry of GameManager::upgradeStats it stands for
    std::vector<int> pricesArr;       // the entry's prices
    int upgradeIndex = -1;            // the entry's level at the last set-up
    Handle<SceneObject> upgradeBtnTransform;  // the part that is scaled
    Handle<Image> bgImg;                      // the background whose colour changes
    Color normalColor{1, 1, 1, 1};
    Color pointerDownColor{0.8f, 0.8f, 0.8f, 1};
    Color disableColor{0.5f, 0.5f, 0.5f, 1};

    void OnEnable() override;   // a punch of the scale
    void OnDisable() override;  // colour and scale back to rest
    void Reflect(FieldVisitor& v) override;

    // Shows entry `_upgradeStatsIndex` of GameManager::upgradeStats as it is now.
    void SetUpBtn(int _upgradeStatsIndex);
    bool HaveMoneyToBuy(int price) const;  // the ledger holds at least `price`
    // Buys the next level: the entry's action list first, the payment after,
    // then every button of the panel set up again.
    void OnClickUpgrade();
    void OnPointerDown();
    void OnPointerUp();

    static std::string ShortValue(float value);  // "1.5", "2"

private:
    void Grey();
    PressLook pressLook() const;
    Handle<SceneObject> icon_;  // made once per button, kept over refreshes
};

}  // namespace tt

// The HUD panel of upgrade buttons (InGamePanel::upgradePanel). An upgrade
// building opens it for its own upgradeBuildingIndex: one button per matching
// entry of GameManager::upgradeStats, in list order. Closing plays "Leave";
// the end of that animation calls HideUpgradePanel_OnEvent, which hides it.
#pragma once

#include <vector>

#include "platform/base/handle.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class Animator;
class UpgradeBtn;

class UpgradePanel : public ComponentOf<UpgradePanel> {
public:
    TT_COMPONENT(UpgradePanel);

    Handle<Animator> upgradePanelAnimator;            // triggers "Open" and "Leave"
    Handle<SceneObject> upgradeBtnTemplate;           // one upgrade button
    Handle<SceneObject> upgradeBtnsCollector;         // parent of the buttons
    std::vector<Handle<UpgradeBtn>> upgradeBtnsList;  // the buttons now shown
    Handle<SceneObject> tutorialHandObj;              // hidden when the panel closes

    // The panel named by the HUD's upgradePanel, or null when the level has none.
    static UpgradePanel* FromHud();

    void Reflect(FieldVisitor& v) override;

    // Replaces the buttons with one per upgrade of building `_upgradeBuildingIndex`
    // and shows the panel.
    void ShowUpgradePanel(int _upgradeBuildingIndex);
    void HideUpgradePanel();          // plays "Leave"
    void HideUpgradePanel_OnEvent();  // end of "Leave": hides the hand and the panel
    void SetUpAllBtns();              // every shown button set up again from its entry
};

}  // namespace tt

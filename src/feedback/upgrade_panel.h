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

    // Shows one button per upgrade of building `_upgradeBuildingIndex`, in
    // list order, in place of those shown before, and shows the panel.
    void ShowUpgradePanel(int _upgradeBuildingIndex);
    void HideUpgradePanel();          // plays "Leave"
    void HideUpgradePanel_OnEvent();  // end of "Leave": hides the hand and the panel
    void SetUpAllBtns();              // every shown button set up again from its entry
    // Makes every entry's button now, hidden, as the level starts, so that
    // no open in play has to make one. Opening makes them when this did not.
    void MakeBtns();

private:
    // One button per entry, hidden, not destroyed, when another building's
    // panel opens: each open shows those of its own building again (an
    // entry's button keeps its icon and storage) instead of making new ones.
    // Empty until made, or once destroyed from outside.
    struct MadeBtn {
        Handle<SceneObject> copy;  // the copy of upgradeBtnTemplate under the collector
        Handle<UpgradeBtn> btn;
    };
    UpgradeBtn* MadeBtnFor(size_t entry);  // made first when it is not (yet)
    bool Usable(const MadeBtn& made) const;
    bool IsMadeBtn(const SceneObject& child) const;
    std::vector<MadeBtn> madeBtns_;
};

}  // namespace tt

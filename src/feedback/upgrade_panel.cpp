/*
 * Keeps a pool of buttons, madeBtns_, in which slot i belongs to entry i of
 * GameManager::upgradeStats, and shows those of the building being opened. MakeBtns fills unusable
 * slots, at level start through UIController or later through MadeBtnFor. ShowUpgradePanel hides
 * what the collector holds, then activates the matching slots and lists them in upgradeBtnsList,
 * which SetUpAllBtns walks after a purchase. Closing takes two steps: a trigger starts the
 * animation, and its end event hides the object.
 */
#include "feedback/upgrade_panel.h"

#include "core/game_manager.h"
#include "feedback/in_game_panel.h"
#include "feedback/ui_controller.h"
#include "feedback/upgrade_btn.h"
#include "platform/animation/animator.h"
#include "platform/base/log.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"

namespace tt {

void UpgradePanel::Reflect(FieldVisitor& v) {
    Field(v, "upgradePanelAnimator", upgradePanelAnimator);
    Field(v, "upgradeBtnTemplate", upgradeBtnTemplate);
    Field(v, "upgradeBtnsCollector", upgradeBtnsCollector);
    Field(v, "upgradeBtnsList", upgradeBtnsList);
    Field(v, "tutorialHandObj", tutorialHandObj);
}

UpgradePanel* UpgradePanel::FromHud() {
    UIController* ui = UIController::instance.get();
    InGamePanel* hud = ui ? ui->inGamePanel.get() : nullptr;
    SceneObject* panelObject = hud ? hud->upgradePanel.get() : nullptr;
    return panelObject ? panelObject->GetComponent<UpgradePanel>() : nullptr;
}

void UpgradePanel::ShowUpgradePanel(int _upgradeBuildingIndex) {
    if (Animator* animator = upgradePanelAnimator.get()) animator->SetTrigger("Open");

    SceneObject* collector = upgradeBtnsCollector.get();
    if (collector)
        for (const auto& old : collector->children()) {
            old->SetActive(false);  // gone from view now
            // The pool's own copies are only hidden, for reuse below; any other child is
            // destroyed.
            if (!IsMadeBtn(*old)) scene().Destroy(old.get());
        }
    upgradeBtnsList.clear();

    GameManager* gm = GameManager::instance.get();
    SceneObject* btnTemplate = upgradeBtnTemplate.get();
    if (gm && collector && btnTemplate) {
        for (size_t i = 0; i < gm->upgradeStats.size(); ++i) {
            // With building indices 0, 1, 0, opening building 0 shows slots 0 and 2.
            if (gm->upgradeStats[i].upgradeBuildingIndex != _upgradeBuildingIndex) continue;
            UpgradeBtn* btn = MadeBtnFor(i);
            if (!btn) {
                log::Warning("UpgradePanel on " + object().path() + ": upgradeBtnTemplate " +
                             btnTemplate->path() + " has no UpgradeBtn; no button is shown.");
                // All entries share one template, so the remaining ones would fail the same way.
                break;
            }
            madeBtns_[i].copy->SetActive(btnTemplate->activeSelf());  // as a new copy would be
            upgradeBtnsList.push_back(btn);
            // Money and levels may have changed since this button was last shown, so it is set up
            // at each open.
            btn->SetUpBtn(static_cast<int>(i));
        }
    } else if (gm) {
        log::Warning("UpgradePanel on " + object().path() +
                     ": needs upgradeBtnTemplate and upgradeBtnsCollector to show buttons.");
    }
    // Reached in every case: a building with no entries still opens the panel, with
    // upgradeBtnsList empty.
    object().SetActive(true);
}

bool UpgradePanel::IsMadeBtn(const SceneObject& child) const {
    for (const MadeBtn& made : madeBtns_)
        if (made.copy.get() == &child) return true;
    return false;
}

bool UpgradePanel::Usable(const MadeBtn& made) const {
    const SceneObject* copy = made.copy.get();
    // A copy moved out from under the collector counts as lost, and MakeBtns puts a new one in its
    // slot.
    return copy && made.btn && copy->parent() == upgradeBtnsCollector.get();
}

void UpgradePanel::MakeBtns() {
    GameManager* gm = GameManager::instance.get();
    SceneObject* collector = upgradeBtnsCollector.get();
    const SceneObject* btnTemplate = upgradeBtnTemplate.get();
    if (!gm || !collector || !btnTemplate) return;
    // The pool only grows: dropping a slot would make IsMadeBtn forget a copy that is still in the
    // scene.
    if (madeBtns_.size() < gm->upgradeStats.size()) madeBtns_.resize(gm->upgradeStats.size());
    for (size_t i = 0; i < madeBtns_.size(); ++i) {
        MadeBtn& made = madeBtns_[i];
        if (Usable(made)) continue;
        SceneObject* copy = scene().Instantiate(*btnTemplate, collector);
        UpgradeBtn* btn = copy->GetComponentInChildren<UpgradeBtn>(true);
        if (!btn) {  // ShowUpgradePanel says so
            scene().Destroy(copy);
            // The empty slot makes MadeBtnFor return null, which is how ShowUpgradePanel learns of
            // the failure.
            made = {};
            return;
        }
        made = {copy, btn};
        // Hidden before the set-up, because the button's OnDisable restores normalColor and would
        // undo a grey.
        copy->SetActive(false);
        btn->SetUpBtn(static_cast<int>(i));  // the entry's copies and icon made now, not in play
    }
}

UpgradeBtn* UpgradePanel::MadeBtnFor(size_t entry) {
    // Covers entries added since the last call and copies destroyed meanwhile; the slot is tested
    // again because MakeBtns can give up early.
    if (entry >= madeBtns_.size() || !Usable(madeBtns_[entry])) MakeBtns();
    return entry < madeBtns_.size() && Usable(madeBtns_[entry]) ? madeBtns_[entry].btn.get()
                                                                : nullptr;
}

// Without an animator this does nothing and the panel stays up, so CEO::HideUpgradePanel checks
// for one and otherwise hides the object itself.
void UpgradePanel::HideUpgradePanel() {
    if (Animator* animator = upgradePanelAnimator.get()) animator->SetTrigger("Leave");
}

void UpgradePanel::HideUpgradePanel_OnEvent() {
    if (SceneObject* hand = tutorialHandObj.get())
        if (hand->activeSelf()) hand->SetActive(false);
    object().SetActive(false);
}

void UpgradePanel::SetUpAllBtns() {
    // Handles of destroyed buttons come back null and are skipped.
    for (const auto& handle : upgradeBtnsList)
        if (UpgradeBtn* btn = handle.get()) btn->SetUpBtn(btn->upgradeStatsIndex);
}

}  // namespace tt

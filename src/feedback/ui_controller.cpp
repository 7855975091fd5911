/*
 * Links the ledger and the click sound to the HUD. Awake publishes this object as instance and as
 * the LedgerDisplay service and installs the click hook; OnDestroy withdraws them. Amounts that
 * arrive while inGamePanel is empty are dropped. The click hook looks GameManager up at each click
 * and captures nothing, so it holds no pointer that could go stale.
 */
#include "feedback/ui_controller.h"

#include "core/game_manager.h"
#include "core/service_slot.h"
#include "feedback/upgrade_panel.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/input.h"
#include "platform/ui/ui.h"

namespace tt {

void UIController::Awake() {
    instance = this;
    ServiceSlot<LedgerDisplay>::Set(*this, *this);
    engine().ui().clickFeedback = [] {
        if (GameManager* gm = GameManager::instance.get()) {
            gm->audioManager.PlayIfListed("click");
            gm->hapticManager.PlayHapticIfListed("Click");
        }
    };
}

void UIController::Start() {
    // The upgrade panel is hidden at the level's start; its buttons are made
    // now rather than at its first open, in play.
    if (UpgradePanel* panel = UpgradePanel::FromHud()) panel->MakeBtns();
}

void UIController::OnDestroy() {
    // If another UIController has since woken, instance and the click hook are its own and must
    // stay.
    if (instance.get() == this) {
        instance.reset();
        engine().ui().clickFeedback = nullptr;
    }
    ServiceSlot<LedgerDisplay>::Clear(*this);
}

void UIController::UpdateMoneyCountTxt(int value) {
    if (InGamePanel* panel = inGamePanel.get()) panel->UpdateMoneyCountTxt(value);
}

void UIController::UpdateResourceCountTxt(int value, int resourceIndex) {
    if (InGamePanel* panel = inGamePanel.get()) panel->UpdateResourceCountTxt(value, resourceIndex);
}

void UIController::Update() {
    if (!engine().input().pointerPressedThisFrame()) return;
    InGamePanel* panel = inGamePanel.get();
    if (!panel) return;
    if (SceneObject* hint = panel->dragToMoveObj.get(); hint && hint->activeInHierarchy())
        hint->SetActive(false);
}

}  // namespace tt

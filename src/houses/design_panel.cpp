/*
 * Opens and closes the design choice and restores which stages were already chosen. Opening shows
 * the HUD's gradient and stops the character. Closing takes two steps: HideDesignPanel starts the
 * leave animation and gives control back, then HideDesignPanel_OnEvent switches the object off.
 * The gradient and the mover are reached through singletons, and a missing link on the way is
 * passed over quietly.
 */
#include "houses/design_panel.h"

#include "core/save_system_manager.h"
#include "feedback/in_game_panel.h"
#include "feedback/ui_controller.h"
#include "houses/building_controller.h"
#include "houses/design_btn.h"
#include "platform/animation/animator.h"
#include "platform/physics/character_mover.h"
#include "platform/scene/scene_object.h"
#include "player/character_animations.h"
#include "player/player_controller.h"
#include "player/player_movement.h"

namespace tt {
namespace {

void SetGradient(bool shown) {
    UIController* ui = UIController::instance.get();
    InGamePanel* hud = ui ? ui->inGamePanel.get() : nullptr;
    if (hud && hud->gradient) hud->gradient->SetActive(shown);
}

// Null when the player, its movement or the mover is missing; both callers test for it.
CharacterMover* PlayerMover() {
    PlayerController* player = PlayerController::instance.get();
    PlayerMovement* movement = player ? player->playerMovement.get() : nullptr;
    return movement ? movement->characterController.get() : nullptr;
}

}  // namespace

void DesignPanel::Reflect(FieldVisitor& v) {
    Field(v, "ownerBuilding", ownerBuilding);
    Field(v, "designPanelAnimator", designPanelAnimator);
    Field(v, "designBtnsList", designBtnsList);
    Field(v, "floorDesign", floorDesign);
    Field(v, "wallDesign", wallDesign);
    Field(v, "furnitureDesign", furnitureDesign);
    Field(v, "designChosenFloor", designChosenFloor);
    Field(v, "designChosenWall", designChosenWall);
    Field(v, "designChosenFurniture", designChosenFurniture);
    Field(v, "tutorialHandObj", tutorialHandObj);
}

void DesignPanel::Start() {
    LoadChosenFlags();
}

// Reads the keys that DesignBtn::OnClickChoose writes. Without a plot no key can be built, so the
// flags keep their present values.
void DesignPanel::LoadChosenFlags() {
    const BuildingController* plot = ownerBuilding.get();
    if (!plot) {
        BuildingController::ReportDataError(object(), "DesignPanel has no ownerBuilding");
        return;
    }
    designChosenFloor = SaveSystemManager::LoadChecked(
        SaveKey::DesignChosen, plot->DesignKey("designChosenFloor"), designChosenFloor);
    designChosenWall = SaveSystemManager::LoadChecked(
        SaveKey::DesignChosen, plot->DesignKey("designChosenWall"), designChosenWall);
    designChosenFurniture = SaveSystemManager::LoadChecked(
        SaveKey::DesignChosen, plot->DesignKey("designChosenFurniture"), designChosenFurniture);
}

// Opens whatever the chosen flags say; a caller that wants a finished stage to stay closed must
// test them first.
void DesignPanel::ShowDesignPanel() {
    SetGradient(true);
    if (PlayerController* player = PlayerController::instance.get())
        if (CharacterAnimations* anim = player->playerAnimations.get())
            anim->StartMoveAnim(0, false);
    if (CharacterMover* mover = PlayerMover()) mover->SetEnabled(false);
    object().SetActive(true);
}

// Leaves the object active, because an inactive one could not play the animation. The mover is
// back on at once, while the panel is still leaving.
void DesignPanel::HideDesignPanel() {
    if (Animator* animator = designPanelAnimator.get()) animator->SetTrigger("Leave");
    SetGradient(false);
    if (CharacterMover* mover = PlayerMover()) mover->SetEnabled(true);
}

void DesignPanel::HideDesignPanel_OnEvent() {
    if (SceneObject* hand = tutorialHandObj.get())
        if (hand->activeSelf()) hand->SetActive(false);
    object().SetActive(false);
}

}  // namespace tt

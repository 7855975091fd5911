#include "houses/customer_panel.h"

#include <vector>

#include "feedback/in_game_panel.h"
#include "feedback/ui_controller.h"
#include "houses/building_controller.h"
#include "houses/customer_btn.h"
#include "houses/customer_controller.h"
#include "platform/animation/animator.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "player/character_animations.h"
#include "player/player_controller.h"
#include "player/player_movement.h"

namespace tt {
namespace {

void ShowDimming(bool shown) {
    const UIController* ui = UIController::instance.get();
    const InGamePanel* hud = ui ? ui->inGamePanel.get() : nullptr;
    if (hud && hud->gradient) hud->gradient->SetActive(shown);
}

}  // namespace

void CustomerPanel::Reflect(FieldVisitor& v) {
    Field(v, "customerControllerOwner", customerControllerOwner);
    Field(v, "ownerBuilding", ownerBuilding);
    Field(v, "customerChosen", customerChosen);
    Field(v, "customerPanelAnimator", customerPanelAnimator);
    Field(v, "tutorialHandObj", tutorialHandObj);
}

// Disabling the movement rather than the character's mover keeps its contacts:
// a mover switched back on would enter the pad it stands on afresh and open
// the panel again.
void CustomerPanel::SetPlayerHeld(bool held) {
    PlayerController* player = PlayerController::instance.get();
    if (!player) return;
    if (PlayerMovement* movement = player->playerMovement.get()) movement->SetEnabled(!held);
    if (held)
        if (CharacterAnimations* anim = player->playerAnimations.get())
            anim->StartMoveAnim(0, false);
}

void CustomerPanel::ShowDesignPanel() {
    if (customerChosen) return;
    SetPlayerHeld(true);
    ShowDimming(true);
    ShowButtonsOfPresentCustomers();
    object().SetActive(true);
}

// A button stands for one made customer; with fewer templates than waiting
// spots some were never made, and their buttons would rent to nobody.
void CustomerPanel::ShowButtonsOfPresentCustomers() {
    const CustomerController* owner = customerControllerOwner.get();
    if (!owner) return;
    // The scene's list of buttons, not a list of our own: opening takes no memory.
    for (Component* c : scene().ComponentsOfType<CustomerBtn>()) {
        if (!c || !c->object().IsDescendantOf(&object())) continue;
        auto* button = static_cast<CustomerBtn*>(c);
        const int i = button->customerIndex;
        const bool present = i >= 0 && static_cast<size_t>(i) < owner->spawnedCustomers.size() &&
                             owner->spawnedCustomers[static_cast<size_t>(i)];
        button->object().SetActive(present);
    }
}

void CustomerPanel::HideDesignPanel() {
    if (Animator* animator = customerPanelAnimator.get()) animator->SetTrigger("Leave");
    ShowDimming(false);
    SetPlayerHeld(false);
    if (const BuildingController* house = ownerBuilding.get())
        if (house->nextSartul) house->nextSartul->SetActive(true);
}

void CustomerPanel::HideDesignPanel_OnEvent() {
    if (tutorialHandObj && tutorialHandObj->activeSelf()) tutorialHandObj->SetActive(false);
    object().SetActive(false);
}

}  // namespace tt

#include "player/player_choosing_panel.h"

#include "platform/animation/animator.h"
#include "platform/scene/scene_object.h"
#include "player/player_chooser.h"

namespace tt {

void PlayerChoosingPanel::ShowDesignPanel() {
    object().SetActive(true);
}

void PlayerChoosingPanel::HideDesignPanel() {
    // Without its animation no end event would ever come, and the panel
    // would stay over the game for good.
    if (!designPanelAnimator || !designPanelAnimator->isActiveAndEnabled()) {
        HideDesignPanel_OnEvent();
        return;
    }
    designPanelAnimator->SetTrigger("Leave");
}

void PlayerChoosingPanel::HideDesignPanel_OnEvent() {
    if (tutorialHandObj && tutorialHandObj->activeSelf()) tutorialHandObj->SetActive(false);
    object().SetActive(false);
}

void PlayerChoosingPanel::Reflect(FieldVisitor& v) {
    Field(v, "playerChooser", playerChooser);
    Field(v, "designPanelAnimator", designPanelAnimator);
    Field(v, "tutorialHandObj", tutorialHandObj);
}

}  // namespace tt

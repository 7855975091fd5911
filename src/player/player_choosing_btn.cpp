/*
 * Handles one button of the character choice. Pointer events play the pressed and released looks
 * through tweens, while OnClickChoose commits the choice: it records it on PlayerChooser, saves
 * it, shows the character, closes the choice and starts the tutorial. PlayerChooser::Start
 * rebuilds the same state from the saved values on later runs.
 */
#include "player/player_choosing_btn.h"

#include "analytics/tovri_events_manager.h"
#include "core/save_system_manager.h"
#include "guidance/tutorial_controller.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_object.h"
#include "platform/tweens/tween.h"
#include "platform/ui/press_feel.h"
#include "platform/ui/ui_elements.h"
#include "player/player_chooser.h"
#include "player/player_choosing_panel.h"

namespace tt {

void PlayerChoosingBtn::OnEnable() {
    if (upgradeBtnTransform)
        engine().tweens().PunchScale(*upgradeBtnTransform, {0.2f, 0.2f, 0.2f}, 0.3f, 10, 1);
}

void PlayerChoosingBtn::OnDisable() {
    // The button can be disabled in mid-press, for instance when the click closes the choice, so
    // the resting look is put back directly and not left to a tween.
    if (bgImg) bgImg->color = normalColor;
    object().SetLocalScale(Vec3::One());
}

// Built anew on each call, so press and release share the same targets and rest values and follow
// the current colours.
PressLook PlayerChoosingBtn::pressLook() const {
    return {upgradeBtnTransform.get(), Vec3::One(), bgImg.get(), normalColor, pointerDownColor};
}

void PlayerChoosingBtn::OnPointerDown() {
    if (interactable) ShowPressed(engine().tweens(), pressLook());
}

void PlayerChoosingBtn::OnPointerUp() {
    if (interactable) ShowReleased(engine().tweens(), pressLook());
}

void PlayerChoosingBtn::OnClickChoose() {
    if (!interactable) return;
    // The panel's own chooser comes first; the singleton steps in when there is no panel or the
    // panel names no chooser.
    PlayerChooser* chooser = parentPanel && parentPanel->playerChooser
                                 ? parentPanel->playerChooser.get()
                                 : PlayerChooser::instance.get();
    if (!chooser) return;
    chooser->SetHudShown(true);
    chooser->characterChosen = true;
    chooser->characterIndex = characterIndex;
    // With three players, indices 0 to 2 that have an object count as known. An unknown index only
    // skips the event: the choice is still saved, and ShowPlayer logs the warning.
    const bool known = characterIndex >= 0 &&
                       characterIndex < static_cast<int>(chooser->players.size()) &&
                       chooser->players[static_cast<size_t>(characterIndex)];
    if (known && TovriEventsManager::instance)
        TovriEventsManager::instance->CustomEvent(
            chooser->players[static_cast<size_t>(characterIndex)]->name(),
            TovriEventsManager::EventCategories::Iteration2_Characters);
    // The names must match those PlayerChooser::Start loads. The index is saved before the flag,
    // so the flag is not saved as set ahead of the index it vouches for.
    SaveSystemManager::SaveField("Character Index", chooser->characterIndex);
    SaveSystemManager::SaveField("Character Chosen", chooser->characterChosen);
    chooser->ShowPlayer(characterIndex);
    if (chooser->characterChoosingPanel) chooser->characterChoosingPanel->SetActive(false);
    if (parentPanel) parentPanel->HideDesignPanel();
    // Comes last, when the character is active and the choice screen is closed, the same state in
    // which PlayerChooser::Start makes this call.
    if (TutorialController::instance) TutorialController::instance->FindActiveTutorialPoint(true);
}

void PlayerChoosingBtn::Reflect(FieldVisitor& v) {
    Field(v, "parentPanel", parentPanel);
    Field(v, "characterIndex", characterIndex);
    Field(v, "interactable", interactable);
    Field(v, "upgradeBtnTransform", upgradeBtnTransform);
    Field(v, "bgImg", bgImg);
    Field(v, "normalColor", normalColor);
    Field(v, "pointerDownColor", pointerDownColor);
}

}  // namespace tt

/*
 * Start loads the saved choice and takes one of two paths: with a choice made it shows the
 * character and the HUD and resumes the tutorial, otherwise it hides the HUD and opens the choice
 * screen. On that second path PlayerChoosingBtn finishes the job later, writing and saving the two
 * fields and calling ShowPlayer and SetHudShown here.
 */
#include "player/player_chooser.h"

#include <algorithm>

#include <string>

#include "core/save_system_manager.h"
#include "feedback/ui_controller.h"
#include "guidance/tutorial_controller.h"
#include "platform/base/log.h"
#include "platform/scene/scene_object.h"

namespace tt {

void PlayerChooser::Awake() {
    instance = this;
}

void PlayerChooser::OnDestroy() {
    // The comparison keeps another chooser's registration intact if that one has since taken over
    // the instance.
    if (instance.get() == this) instance.reset();
}

void PlayerChooser::Start() {
    // The highest valid index, 2 for three players. The size is cast before subtracting because an
    // unsigned 0 - 1 would wrap, and max turns the resulting -1 into 0 for an empty list.
    const int lastCharacter = std::max(static_cast<int>(players.size()) - 1, 0);
    characterIndex =
        SaveSystemManager::LoadChecked(SaveKey::CharacterIndex, "Character Index",
                                       static_cast<int32_t>(characterIndex), lastCharacter);
    characterChosen = SaveSystemManager::LoadChecked(SaveKey::CharacterChosen, "Character Chosen",
                                                     characterChosen);
    if (characterChosen) {
        // The result is not checked: a missing character leaves a warning in the log, and the HUD
        // and tutorial still start.
        ShowPlayer(characterIndex);
        SetHudShown(true);
        if (characterChoosingPanel) characterChoosingPanel->SetActive(false);
        // A later run picks the tutorial up at the step it reached, as the
        // choice itself does at the first run.
        if (TutorialController::instance)
            TutorialController::instance->FindActiveTutorialPoint(true);
    } else {
        SetHudShown(false);
        if (characterChoosingPanel) characterChoosingPanel->SetActive(true);
    }
}

SceneObject* PlayerChooser::ShowPlayer(int index) {
    // The range tests come before the lookup, since -1 cast to size_t would be a huge index. An
    // entry inside the range with an empty handle counts as missing too.
    if (index < 0 || index >= static_cast<int>(players.size()) ||
        !players[static_cast<size_t>(index)]) {
        log::Warning("PlayerChooser on " + object().path() + ": no character " +
                     std::to_string(index) + " in players (" + std::to_string(players.size()) +
                     " entries)");
        return nullptr;
    }
    SceneObject* shown = players[static_cast<size_t>(index)].get();
    // Only switches this one on; the other entries in players stay as they are.
    shown->SetActive(true);
    return shown;
}

void PlayerChooser::SetHudShown(bool shown) {
    if (UIController::instance && UIController::instance->inGamePanel)
        UIController::instance->inGamePanel->object().SetActive(shown);
}

void PlayerChooser::Reflect(FieldVisitor& v) {
    Field(v, "characterChosen", characterChosen);
    Field(v, "characterIndex", characterIndex);
    Field(v, "characterChoosingPanel", characterChoosingPanel);
    Field(v, "players", players);
}

}  // namespace tt

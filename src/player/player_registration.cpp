/*
 * Makes the player's component types known to the scene platform and gives some of them operations
 * under a string name. RegisterComponentType returns the type's entry and AddOperation binds a
 * name to a member function on it, so a type is registered before its operations. Types without
 * operations need only the first call.
 */
#include "player/player_registration.h"

#include "platform/scene/type_registration.h"
#include "player/animation_events.h"
#include "player/char_animation_event_controller.h"
#include "player/character_animations.h"
#include "player/choice_turntable.h"
#include "player/figure_poser.h"
#include "player/player_as_nav_mesh_agent.h"
#include "player/player_chooser.h"
#include "player/player_choosing_btn.h"
#include "player/player_choosing_panel.h"
#include "player/player_controller.h"
#include "player/player_movement.h"

namespace tt {

// The strings are independent of the C++ names: renaming a method leaves its string as it was, and
// anything using the operation by name depends on that string.
void RegisterPlayerComponents() {
    auto& movement = RegisterComponentType<PlayerMovement>();
    // PlayerMovement::Update already runs this for the active carrier, so a call by name adds
    // another gravity step.
    AddOperation(movement, "FixGravity", &PlayerMovement::FixGravity);

    auto& animations = RegisterComponentType<CharacterAnimations>();
    AddOperation(animations, "StartMoveAnim", &CharacterAnimations::StartMoveAnim);
    AddOperation(animations, "GoIdle", &CharacterAnimations::GoIdle);
    AddOperation(animations, "GoDigging", &CharacterAnimations::GoDigging);
    AddOperation(animations, "GoHammerHit", &CharacterAnimations::GoHammerHit);

    auto& controller = RegisterComponentType<PlayerController>();
    AddOperation(controller, "SetUpPlayerForNavMesh", &PlayerController::SetUpPlayerForNavMesh);
    AddOperation(controller, "UnSetUpPlayerForNavMesh", &PlayerController::UnSetUpPlayerForNavMesh);

    RegisterComponentType<PlayerAsNavMeshAgent>();
    RegisterComponentType<PlayerChooser>();

    auto& panel = RegisterComponentType<PlayerChoosingPanel>();
    AddOperation(panel, "ShowDesignPanel", &PlayerChoosingPanel::ShowDesignPanel);
    AddOperation(panel, "HideDesignPanel", &PlayerChoosingPanel::HideDesignPanel);
    // While the animator runs, HideDesignPanel only sets the "Leave" trigger; this operation is
    // the one that then switches the panel off.
    AddOperation(panel, "HideDesignPanel_OnEvent", &PlayerChoosingPanel::HideDesignPanel_OnEvent);

    auto& button = RegisterComponentType<PlayerChoosingBtn>();
    AddOperation(button, "OnPointerDown", &PlayerChoosingBtn::OnPointerDown);
    AddOperation(button, "OnPointerUp", &PlayerChoosingBtn::OnPointerUp);
    AddOperation(button, "OnClickChoose", &PlayerChoosingBtn::OnClickChoose);

    auto& hammer = RegisterComponentType<AnimationEvents>();
    AddOperation(hammer, "HammerParticle", &AnimationEvents::HammerParticle);

    auto& steps = RegisterComponentType<CharAnimationEventController>();
    AddOperation(steps, "PlayParticle", &CharAnimationEventController::PlayParticle);

    RegisterComponentType<FigurePoser>();
    RegisterComponentType<ChoiceTurntable>();
}

}  // namespace tt

/*
 * Turns calls from the rest of the game into parameters, triggers and controller swaps on one
 * Animator. StartMoveAnim takes the movement speed and also picks the idle pose. GoIdle and
 * GoDigging reach past this component as well: they switch objects on the shared PlayerController
 * instance, whichever character the component sits on, and do so even when the animator is unset.
 */
#include "player/character_animations.h"

#include "carrying/stacker.h"
#include "platform/animation/animator.h"
#include "platform/base/random.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_object.h"
#include "player/player_controller.h"

namespace tt {

void CharacterAnimations::Start() {
    if (animator && defaultAnimatorController)
        animator->SetController(defaultAnimatorController.get());
}

void CharacterAnimations::StartMoveAnim(float speed, bool randomIdleAgain) {
    // Cleared first, so this same call can pick a new pose when the speed is already below 0.1.
    if (randomIdleAgain) randomIdleOnce = false;
    if (animator) animator->SetFloat("speed", speed);
    if (speed > 0.1f) randomIdleOnce = false;
    // Speeds 2, 0, 0 re-arm the pick, take a pose, then keep it. A speed of exactly 0.1 neither
    // re-arms nor picks.
    if (speed < 0.1f && !randomIdleOnce) {
        randomIdleOnce = true;
        const int pose = engine().random().Range(0, 4);
        if (animator) animator->SetFloat("IdleIndex", static_cast<float>(pose));
    }
}

void CharacterAnimations::GoIdle() {
    if (PlayerController* pc = PlayerController::instance.get()) {
        if (pc->furnitureStacker) pc->furnitureStacker->object().SetActive(true);
        pc->digging = false;
        if (pc->drill) pc->drill->SetActive(false);
    }
    if (animator) animator->SetTrigger("GoIdle");
}

void CharacterAnimations::GoDigging() {
    // The controller goes in before the trigger is set at the end, so the trigger reaches the
    // set-up that has to play it.
    if (animator && defaultAnimatorController)
        animator->SetController(defaultAnimatorController.get());
    if (PlayerController* pc = PlayerController::instance.get()) {
        pc->digging = true;
        if (pc->furnitureStacker) pc->furnitureStacker->object().SetActive(false);
        if (pc->drill) pc->drill->SetActive(true);
        // GoIdle reverses the other three switches but leaves this one off.
        if (pc->tachka) pc->tachka->SetActive(false);
    }
    if (animator) animator->SetTrigger("GoDigging");
}

void CharacterAnimations::GoHammerHit() {
    if (!animator || !defaultAnimatorController) return;
    if (!animator->Runs(defaultAnimatorController.get())) return;  // pushing the cart: no hammer
    // Nothing in this class clears the bool again.
    if (!animator->GetBool("GoHammerHit")) animator->SetBool("GoHammerHit", true);
}

void CharacterAnimations::Reflect(FieldVisitor& v) {
    Field(v, "defaultAnimatorController", defaultAnimatorController);
    Field(v, "tachkaAnimatorController", tachkaAnimatorController);
    Field(v, "animator", animator);
    Field(v, "randomIdleOnce", randomIdleOnce);
}

}  // namespace tt

// A thin wrapper over one character's animation state machine (the walking
// character, the guide, customers): the movement speed, a random idle pose
// per stop, and the digging, idle and hammering poses. The walking character
// has two set-ups, the normal one and the one for pushing the cart.
#pragma once

#include "platform/base/handle.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class Animator;
class AnimatorController;

class CharacterAnimations : public ComponentOf<CharacterAnimations> {
public:
    TT_COMPONENT(CharacterAnimations);

    Handle<AnimatorController> defaultAnimatorController;  // the normal set-up
    Handle<AnimatorController> tachkaAnimatorController;   // pushing the cart
    Handle<Animator> animator;                             // the character's state machine
    bool randomIdleOnce = false;  // an idle pose has been picked for the current stop

    void Start() override;  // the default set-up goes in

    // Float "speed"; on stopping (speed below 0.1) a random "IdleIndex" 0..3,
    // once per stop. A speed above 0.1 re-arms the pick.
    void StartMoveAnim(float speed, bool randomIdleAgain);
    void GoIdle();       // cart back, drill away, trigger "GoIdle" (walking character only)
    void GoDigging();    // default set-up, drill out, cart away, trigger "GoDigging"
    void GoHammerHit();  // bool "GoHammerHit", only with the default set-up and not yet set

    void Reflect(FieldVisitor& v) override;
};

}  // namespace tt

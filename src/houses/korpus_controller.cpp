/*
 * Carries the player between the ground and the storey under construction in a timed jump,
 * squashing the character before it and stretching it after. Both ways start the same routine once
 * their landing point is known to exist. The player's jumping flag is the lock between jumps of
 * all blocks: the routine takes it at the start and gives it back at landing or when the jump is
 * called off. During the flight inFlight_ makes LateUpdate pin the carried stack to the character.
 * Apart from the jump, Update keeps the pad in step with finishedKorpus.
 */
#include "houses/korpus_controller.h"

#include <string>

#include "carrying/stacker.h"
#include "carrying/wobblinger.h"
#include "core/game_controller.h"
#include "core/save_keys.h"
#include "core/save_system_manager.h"
#include "guidance/tutorial_controller.h"
#include "houses/building_controller.h"
#include "platform/animation/animator.h"
#include "platform/base/log.h"
#include "platform/devices/particles.h"
#include "platform/physics/character_mover.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/tweens/tween.h"
#include "player/character_animations.h"
#include "player/player_controller.h"
#include "player/player_movement.h"

namespace tt {
namespace {

// A missing stacker or collector counts as an empty cart, so callers need no test of their own.
size_t BoxesInCart(const PlayerController& player) {
    const Stacker* cart = player.furnitureStacker.get();
    const SceneObject* boxes = cart ? cart->collector.get() : nullptr;
    return boxes ? boxes->childCount() : 0;
}

// Looked up afresh before and after the flight instead of being kept across the wait, since the
// mover may be gone by then. Callers test for null.
CharacterMover* MoverOf(const PlayerController& player) {
    const PlayerMovement* movement = player.playerMovement.get();
    return movement ? movement->characterController.get() : nullptr;
}

// Shows or hides the cart with its boxes, with the matching animation set-up.
void ShowCart(PlayerController& player, bool shown) {
    // The cart parts are switched before the animator is looked at, so they follow even for a
    // player who has no animator.
    if (player.furnitureStacker) player.furnitureStacker->object().SetActive(shown);
    if (player.tachka) player.tachka->SetActive(shown);
    CharacterAnimations* anim = player.playerAnimations.get();
    Animator* animator = anim ? anim->animator.get() : nullptr;
    if (!animator) return;
    const Handle<AnimatorController>& setup =
        shown ? anim->tachkaAnimatorController : anim->defaultAnimatorController;
    // Without a matching set-up the animator keeps the one it has.
    if (setup) animator->SetController(setup.get());
}

}  // namespace

void KorpusController::Reflect(FieldVisitor& v) {
    Field(v, "elevatorDaxtomaPoint", elevatorDaxtomaPoint);
    Field(v, "currentBuilding", currentBuilding);
    Field(v, "howManyFloors", howManyFloors);
    Field(v, "floorCount", floorCount);
    Field(v, "jumpPoint", jumpPoint);
    Field(v, "finishedKorpus", finishedKorpus);
    Field(v, "elevatorTime", elevatorTime);
    Field(v, "elevatorJumpPower", elevatorJumpPower);
    EaseField(v, "elevatorEase", elevatorEase);
    EaseField(v, "easing", easing);
    Field(v, "time", time);
    Field(v, "timeToGoBackToOne", timeToGoBackToOne);
    Field(v, "playerScaleX_Up", playerScaleX_Up);
    Field(v, "playerScaleY_Up", playerScaleY_Up);
    Field(v, "playerScaleZ_Up", playerScaleZ_Up);
    Field(v, "playerScaleX_Down", playerScaleX_Down);
    Field(v, "playerScaleY_Down", playerScaleY_Down);
    Field(v, "playerScaleZ_Down", playerScaleZ_Down);
}

// The value from level data goes in as the default. The key uses the object name alone, so two
// blocks with one name would share their finished state.
void KorpusController::Start() {
    finishedKorpus =
        SaveSystemManager::LoadChecked(SaveKey::BlockFinished, object().name(), finishedKorpus);
}

void KorpusController::Update() {
    // Until a storey is counted the pad stays as the level set it.
    if (floorCount <= 0) return;
    // Being equal means being wrong here: the pad is shown on a finished block or hidden on an
    // unfinished one. With finishedKorpus true and the pad active it is switched off once, and on
    // the next frame false no longer equals true, so nothing is called.
    if (SceneObject* pad = jumpPoint.get(); pad && pad->activeSelf() == finishedKorpus)
        pad->SetActive(!finishedKorpus);
}

// --- the jump -----------------------------------------------------------------

void KorpusController::GoOnTheFloor() {
    const PlayerController* player = PlayerController::instance.get();
    if (!player || player->jumping) return;  // a second jump would fight the first for the player
    const BuildingController* storey = currentBuilding.get();
    // Tested before the routine starts, so a block with incomplete data neither locks the player
    // nor hides the cart.
    if (!storey || !storey->elevatorPoint) {
        log::Warning("KorpusController on " + object().path() +
                     (storey
                          ? ": currentBuilding " + storey->object().path() + " has no elevatorPoint"
                          : std::string(": no currentBuilding")) +
                     "; the elevator does not go up.");
        return;
    }
    // isJumping() reads this handle, so it tells of this block's jump only, while the player's
    // flag covers all blocks.
    jumpHandle_ = StartRoutine(ElevatorJump(true));
}

void KorpusController::GoDown() {
    const PlayerController* player = PlayerController::instance.get();
    if (!player || player->jumping) return;
    // The way down depends on no storey, so the ground point is its only requirement.
    if (!elevatorDaxtomaPoint) {
        log::Warning("KorpusController on " + object().path() +
                     ": no elevatorDaxtomaPoint; the jump down does not start.");
        return;
    }
    jumpHandle_ = StartRoutine(ElevatorJump(false));
}

// The caller has just checked the player, so the first lines use it untested. It is held by handle
// because it may be destroyed during a wait, and it is tested again after each one.
Routine KorpusController::ElevatorJump(bool up) {
    Handle<PlayerController> player = PlayerController::instance;
    player->jumping = true;
    // Remembered for the landing: a cart that was empty at take-off is neither hidden nor shown by
    // the jump.
    const bool withCart = BoxesInCart(*player) > 0;
    if (withCart) ShowCart(*player, false);
    // The squash takes the same `time` as the wait after it, so the character leaves the ground
    // when it is flattest, 0.3 seconds in with the default.
    Asqvishva();
    co_await WaitSeconds(time);

    // Up goes to the storey current at take-off, which a storey finished
    // during the squash may have moved on.
    SceneObject* landing = up ? (currentBuilding ? currentBuilding->elevatorPoint.get() : nullptr)
                              : elevatorDaxtomaPoint.get();
    if (!player) co_return;
    if (!landing) {
        log::Warning("KorpusController on " + object().path() +
                     ": the landing point went away during the squash; the jump is called off.");
        // Undoes what has been done so far, the lock and the hidden cart. The mover is still on at
        // this point, and the squash returns to rest through its own second half.
        player->jumping = false;
        if (withCart) ShowCart(*player, true);
        co_return;
    }
    SceneObject& body = player->object();
    if (player->pogoDrill) player->pogoDrill->SetActive(true);
    if (CharacterAnimations* anim = player->playerAnimations.get())
        if (Animator* animator = anim->animator.get()) animator->SetTrigger("Jump");
    // Off for the whole flight, so that the tween alone moves the body.
    if (CharacterMover* mover = MoverOf(*player)) mover->SetEnabled(false);
    inFlight_ = true;
    const TweenHandle flight =
        engine()
            .tweens()
            .Jump(body, landing->position(), elevatorJumpPower, 1, elevatorTime)
            .SetEase(elevatorEase);
    // The lambda keeps its own copy of the tween handle.
    co_await WaitUntil([flight] { return !flight.IsActive(); });
    // Cleared before the player is tested, or the flag would stay set when the player is gone and
    // LateUpdate would go on holding a stack.
    inFlight_ = false;
    if (!player) co_return;

    player->jumping = false;
    // Counted again, because the boxes may have left during the flight; a cart emptied meanwhile
    // stays hidden.
    if (withCart && BoxesInCart(*player) > 0) ShowCart(*player, true);
    if (ParticleEffect* particle = player->jumpOffParticle.get()) particle->Play();
    if (CharacterAnimations* anim = player->playerAnimations.get()) anim->GoIdle();
    if (player->pogoDrill) player->pogoDrill->SetActive(false);
    Dasqvishva();
    // Comes back only after the flight is over, so it never competes with the tween.
    if (CharacterMover* mover = MoverOf(*player)) mover->SetEnabled(true);

    TutorialController* tutorial = TutorialController::instance.get();
    if (up) {
        // The way up ends here; hiding the indicators belongs to the way down.
        if (tutorial) tutorial->OnCompleteTutorialStep(17);
        co_return;
    }
    // Completed first, so the tutorial point hidden below is the one that is active after this
    // step.
    if (tutorial) tutorial->OnCompleteTutorialStep(18);
    if (GameController* gc = GameController::instance.get())
        for (const Handle<SceneObject>& indicator : gc->indicators)
            if (indicator) indicator->SetActive(false);
    if (tutorial)
        if (TutorialPoint* point = tutorial->activeTutorialPoint.get())
            point->object().SetActive(false);
}

// --- squash and stretch ---------------------------------------------------------

void KorpusController::Asqvishva() {
    // With the default factors a character resting at scale 2 goes to 2.4, 1.4, 2.4, wide and low,
    // and then back to 2.
    SquashAndStretch(playerScaleX_Up, playerScaleY_Up, playerScaleZ_Up);
}

// The defaults turn a resting scale of 1 into 0.8, 1.3, 0.8, narrow and tall.
void KorpusController::Dasqvishva() {
    SquashAndStretch(playerScaleX_Down, playerScaleY_Down, playerScaleZ_Down);
}

// Each axis goes to its factor of the character's resting scale and back to
// that resting scale, so a character larger or smaller than 1 keeps its size.
void KorpusController::SquashAndStretch(float x, float y, float z) {
    PlayerController* player = PlayerController::instance.get();
    if (!player) return;
    SceneObject& body = player->object();
    TweenManager& tweens = engine().tweens();
    tweens.Kill(body, TweenProperty::Scale);  // a pick-up pop must not leave its own end scale
    // Taken from the stored resting scale and not from the body, which may be halfway through an
    // earlier squash. Repeated calls therefore cannot drift.
    const Vec3 rest = player->playerDefScale;
    // The second half starts later, when this component or the body may be gone. The callbacks
    // capture values and a handle only, and reach the tweens through the body's scene instead of
    // `this`.
    const Handle<SceneObject> target = &body;
    const float back = timeToGoBackToOne;
    const Ease ease = easing;
    // One tween per axis, each followed by its own way back. With the default times the whole
    // movement lasts 0.3 + 0.2 = 0.5 seconds.
    tweens.ScaleX(body, rest.x * x, time).SetEase(ease).OnComplete([target, rest, back, ease] {
        if (SceneObject* o = target.get())
            o->scene().engine().tweens().ScaleX(*o, rest.x, back).SetEase(ease);
    });
    tweens.ScaleY(body, rest.y * y, time).SetEase(ease).OnComplete([target, rest, back, ease] {
        if (SceneObject* o = target.get())
            o->scene().engine().tweens().ScaleY(*o, rest.y, back).SetEase(ease);
    });
    tweens.ScaleZ(body, rest.z * z, time).SetEase(ease).OnComplete([target, rest, back, ease] {
        if (SceneObject* o = target.get())
            o->scene().engine().tweens().ScaleZ(*o, rest.z, back).SetEase(ease);
    });
}

// --- the carried stack in the air ------------------------------------------------

void KorpusController::LateUpdate() {
    if (inFlight_) HoldCarriedStack();
}

// A wobbling stack follows its carrier at a rate meant for walking; in an arc
// of several units a second it trails far behind and swings back after the
// landing. In the air it rides stiffly on the character instead, and the
// wobble goes on from there once the character is down.
void KorpusController::HoldCarriedStack() {
    const PlayerController* player = PlayerController::instance.get();
    const Stacker* back = player ? player->stacker.get() : nullptr;
    const SceneObject* items = back ? back->collector.get() : nullptr;
    if (!items) return;
    for (size_t i = 0; i < items->childCount(); ++i) {
        SceneObject* item = items->child(i);
        const Wobblinger* wobble = item->GetComponent<Wobblinger>();
        const SceneObject* followed = wobble ? wobble->target.get() : nullptr;
        // Items without an active wobble or a target stay where they are. They still use up an
        // index, so the items above them keep their height.
        if (!followed || !wobble->enabled()) continue;
        // Height comes from the child index: with an offset of 0.5 the third item, index 2, sits
        // 1.0 above its target.
        item->SetPosition(followed->position() +
                          Vec3::Up() * (static_cast<float>(i) * wobble->offset));
        item->SetRotation(followed->rotation());
    }
}

}  // namespace tt

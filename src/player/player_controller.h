// The walking character as the rest of the game sees it: the one place that
// reacts to what the character touches (items to the back stack or the cart,
// pads and sites told of arrival and departure, digging and build areas), the
// owner of its stacks, effects and tools, the cart shown while boxes are
// carried, the hand-over to the navigation agent while the guide leads, and
// the push aside when a building is completed where the character stands.
// Others reach it through PlayerController::instance.
#pragma once

#include <vector>

#include "core/upgrade_effects.h"
#include "platform/base/handle.h"
#include "platform/base/math.h"
#include "platform/routines/routine.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class Animator;
class CharacterAnimations;
class ConstructionEntry;
class Indicator;
class ParticleEffect;
class PlayerAsNavMeshAgent;
class PlayerMovement;
class Stacker;
class Text;
class Volume;

class PlayerController : public ComponentOf<PlayerController>, public UpgradeEffects {
public:
    TT_COMPONENT(PlayerController);

    static inline Handle<PlayerController> instance;  // set in Awake

    Handle<PlayerMovement> playerMovement;              // player index 0
    Handle<PlayerAsNavMeshAgent> playerAsNavMeshAgent;  // walked by the guide
    Handle<CharacterAnimations> playerAnimations;
    Handle<Indicator> tutorialIndicator;  // points at the active tutorial target
    bool canInteract = true;              // false: everything entered is ignored
    bool jumping = false;                 // between the floors of a block; hides the cart
    bool canActivateMovement = false;     // the next screen touch switches the joystick back on
    Handle<Stacker> stacker;              // on the back: wood and bricks
    Handle<Stacker> furnitureStacker;     // in the cart: furniture boxes
    Handle<ParticleEffect> upgradeParticle;
    Handle<ParticleEffect> capacityParticle;
    Handle<ParticleEffect> moneyPickUpParticle;
    Handle<ParticleEffect> smokeParticle;     // getting into or out of the car
    Handle<SceneObject> defaultStepParticle;  // normal walking steps
    Handle<SceneObject> speedUpStepParticle;  // sped-up walking steps
    Handle<ParticleEffect> jumpOffParticle;
    Handle<Text> moneyText;              // floating money amount over the character
    Handle<Animator> moneyTextAnimator;  // trigger "Money"
    Handle<Animator>
        fullTextAnimator;        // trigger "FullText"; its object's first child is the message
    bool digging = false;        // hides the cart
    bool doTachkaScale = false;  // the cart's appear animation has started for this run
    Handle<SceneObject> tachka;  // the cart
    Handle<SceneObject> drill;
    Handle<SceneObject> hammer;                // shown inside build areas
    Handle<SceneObject> pogoDrill;             // shown while jumping between floors
    Handle<SceneObject> hammerHitPoint;        // where the hammer's hit effect plays
    Vec3 tachkaDefScale{0.35f, 0.35f, 0.35f};  // the cart's resting scale (set at start)
    Vec3 playerDefScale{1, 1, 1};              // the character's resting scale (set at start)

    void Awake() override;
    void PlayUpgradeEffect(int upgradeTypeIndex) override;  // 0 upgradeParticle, 1 capacityParticle
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnTriggerEnter(Volume& other) override;  // only while canInteract
    void OnTriggerExit(Volume& other) override;   // whatever canInteract is

    void SetUpPlayerForNavMesh();    // the guide takes the character along
    void UnSetUpPlayerForNavMesh();  // control back at the next screen touch
    // Moves the character beside a building just completed where it stands;
    // the mover is off for two frames around the move.
    void KickPlayer(Vec3 kickPosition);

    void Reflect(FieldVisitor& v) override;

private:
    enum class PickUp { Brick, Wood, Box };
    void OnEnterResource(SceneObject& item, PickUp kind);
    void ShowFullStackMessage();
    ConstructionEntry* SiteOf(SceneObject& volumeObject);  // warns once per volume without a site
    void UpdateCart();
    Routine KickPlayerRoutine(Vec3 kickPosition);

    std::vector<Handle<SceneObject>> warnedSites_;
};

}  // namespace tt

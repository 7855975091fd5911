/*
 * Turns what the character touches into game actions and keeps the cart in step with its load
 * every frame. An entered item goes through OnEnterResource, which checks the target stack against
 * the capacity in resourcesManager before handing the item to its Resource component. The child
 * count of a stack's collector is the load, read both by that check and by UpdateCart, so showing
 * or hiding the cart needs no call from the pick-up code. SetUpPlayerForNavMesh and
 * UnSetUpPlayerForNavMesh work as a pair; the second only arms canActivateMovement, and Update
 * enables the movement at the next press.
 */
#include "player/player_controller.h"

#include <algorithm>
#include <vector>

#include "camera/camera_controller.h"
#include "camera/indicator.h"
#include "camera/orbicam_controller.h"
#include "carrying/resource.h"
#include "carrying/stacker.h"
#include "core/game_controller.h"
#include "core/game_manager.h"
#include "core/service_slot.h"
#include "core/settings.h"
#include "feedback/ui_controller.h"
#include "guidance/tutorial_controller.h"
#include "platform/animation/animator.h"
#include "platform/base/log.h"
#include "platform/devices/particles.h"
#include "platform/physics/character_mover.h"
#include "platform/physics/nav_agent.h"
#include "platform/physics/volume.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_object.h"
#include "platform/tweens/tween.h"
#include "platform/ui/input.h"
#include "platform/ui/ui_elements.h"
#include "player/character_animations.h"
#include "player/construction_entry.h"
#include "player/player_as_nav_mesh_agent.h"
#include "player/player_movement.h"
#include "sites/trigger_point.h"

namespace tt {

namespace {

// A missing stacker or collector counts as empty, which keeps the cart hidden.
size_t CarriedCount(const Handle<Stacker>& s) {
    return s && s->collector ? s->collector->childCount() : 0;
}

void CompleteTutorialStep(int step) {
    if (TutorialController::instance) TutorialController::instance->OnCompleteTutorialStep(step);
}

void AddOnce(std::vector<Handle<SceneObject>>& list, SceneObject& item) {
    const Handle<SceneObject> h(&item);
    if (std::find(list.begin(), list.end(), h) == list.end()) list.push_back(h);
}

}  // namespace

void PlayerController::Awake() {
    instance = this;
    ServiceSlot<UpgradeEffects>::Set(*this, *this);
}

void PlayerController::OnDestroy() {
    // Cleared only if it still names this object, so a controller whose Awake ran later keeps its
    // place.
    if (instance.get() == this) instance.reset();
    ServiceSlot<UpgradeEffects>::Clear(*this);
}

// Every index other than 0 plays capacityParticle, not just 1.
void PlayerController::PlayUpgradeEffect(int upgradeTypeIndex) {
    const Handle<ParticleEffect>& particle =
        upgradeTypeIndex == 0 ? upgradeParticle : capacityParticle;
    if (ParticleEffect* effect = particle.get()) effect->Play();
}

void PlayerController::Start() {
    if (tachka) {
        // Written before it is read back, so the resting scale is 0.35 whatever scale the scene
        // gave the cart.
        tachka->SetLocalScale({0.35f, 0.35f, 0.35f});
        tachkaDefScale = tachka->localScale();
    }
    playerDefScale = object().localScale();
}

void PlayerController::Update() {
    Input& input = engine().input();
    if (Settings::DeveloperMode() && input.GetKeyDown("E") && OrbicamController::instance &&
        OrbicamController::instance->cameraController) {
        // A copy: the list entry may move while the camera switches.
        if (const CameraHelper* car = OrbicamController::instance->MainCameraHelper(1)) {
            const CameraHelper helper = *car;
            OrbicamController::instance->cameraController->SetTargetChar(helper);
        }
    }

    // Drops pitch and roll but keeps the heading: {10, 90, 0} becomes {0, 90, 0}. An upright
    // character is not written to.
    const Vec3 euler = object().eulerAngles();
    if (euler.x != 0 || euler.z != 0) object().SetEulerAngles({0, euler.y, 0});

    if (canActivateMovement && input.pointerPressedThisFrame()) {
        canActivateMovement = false;
        if (playerMovement) playerMovement->SetEnabled(true);
    }

    UpdateCart();
}

// Runs every frame, with doTachkaScale marking one run of the cart from its appearance until it is
// emptied or hidden by digging or jumping. Clearing the flag in the hidden state is what lets the
// next run play the entrance again.
void PlayerController::UpdateCart() {
    Animator* animator = playerAnimations ? playerAnimations->animator.get() : nullptr;
    if (CarriedCount(furnitureStacker) == 0 || digging || jumping) {
        doTachkaScale = false;
        if (animator && playerAnimations->defaultAnimatorController)
            animator->SetController(playerAnimations->defaultAnimatorController.get());
        if (tachka) tachka->SetActive(false);
        return;
    }
    // The switch to the cart's animator controller happens when the entrance tween ends, so
    // without a cart the default one stays.
    if (!tachka) return;
    tachka->SetActive(true);
    // Later frames of the same run stop here; otherwise a new tween would start every frame.
    if (doTachkaScale) return;
    doTachkaScale = true;
    TweenManager& tweens = engine().tweens();
    // The tween may end after this component is gone, so the callback holds a handle it can test
    // instead of a bare this.
    Handle<PlayerController> self(this);
    tweens.Scale(*tachka, 0.5f, 0.3f).SetEase(Ease::Linear).OnComplete([self] {
        if (!self) return;
        // Emptied meanwhile: the default set-up is already back and stays.
        CharacterAnimations* anim = self->playerAnimations.get();
        if (self->doTachkaScale && anim && anim->animator && anim->tachkaAnimatorController)
            anim->animator->SetController(anim->tachkaAnimatorController.get());
        // Second half of the pop: 0.35 up to 0.5 in 0.3 s, then back in 0.2 s. It runs even if the
        // cart was emptied meanwhile, so the next run starts from the resting scale.
        if (self->tachka)
            self->engine().tweens().Scale(*self->tachka, 0.35f, 0.2f).SetEase(Ease::Linear);
    });
}

void PlayerController::OnTriggerEnter(Volume& other) {
    // Tested only at the moment of entry: something entered while this is false is not made up for
    // when it turns true.
    if (!canInteract) return;
    SceneObject& touched = other.object();
    // One tag per volume, but the tests run in this order, each on its own.
    if (touched.CompareTag("Resource_Brick")) OnEnterResource(touched, PickUp::Brick);
    if (touched.CompareTag("Resource")) OnEnterResource(touched, PickUp::Wood);
    if (touched.CompareTag("Resource_Box")) OnEnterResource(touched, PickUp::Box);
    if (touched.CompareTag("TriggerPoint")) {
        if (auto* pad = touched.GetComponent<TriggerPoint>(); pad && playerMovement)
            pad->TriggerEnter(playerMovement->playerIndex);
    }
    if (touched.CompareTag("Construction")) {
        if (ConstructionEntry* site = SiteOf(touched)) site->OnEnterConstruction();
    }
    if (touched.CompareTag("Dig") && playerAnimations) playerAnimations->GoDigging();
    if (touched.CompareTag("BuildState") && hammer) hammer->SetActive(true);
}

// Does not test canInteract, so a pad or site entered before interaction was switched off still
// hears of the departure.
void PlayerController::OnTriggerExit(Volume& other) {
    SceneObject& touched = other.object();
    if (touched.CompareTag("Resource")) {
        if (auto* item = touched.GetComponent<Resource>()) item->OnExit_Resource();
    }
    if (touched.CompareTag("TriggerPoint")) {
        if (auto* pad = touched.GetComponent<TriggerPoint>(); pad && playerMovement)
            pad->TriggerExit(playerMovement->playerIndex);
    }
    if (touched.CompareTag("Construction")) {
        if (ConstructionEntry* site = SiteOf(touched)) site->OnExitConstruction();
    }
    if (touched.CompareTag("Dig") && playerAnimations) playerAnimations->GoIdle();
    if (touched.CompareTag("BuildState") && hammer) hammer->SetActive(false);
}

// Wood and bricks share one stack and one capacity, while boxes have their own. The capacity test
// comes first, so a refused item is neither listed nor handed over.
void PlayerController::OnEnterResource(SceneObject& item, PickUp kind) {
    const Handle<Stacker>& stack = kind == PickUp::Box ? furnitureStacker : stacker;
    GameManager* gm = GameManager::instance.get();
    if (!gm) return;
    ResourcesManager& ledger = gm->resourcesManager;
    const int capacity = kind == PickUp::Box ? ledger.furnitureCapacity : ledger.resourceCapacity;
    // The new item is not counted yet: with capacity 5, a load of 4 passes and 5 is refused. The
    // cast keeps the comparison signed, since a negative capacity compared as size_t would become
    // huge and let everything in.
    if (static_cast<int>(CarriedCount(stack)) >= capacity) {
        ShowFullStackMessage();
        return;
    }
    auto* resource = item.GetComponent<Resource>();
    if (!resource) return;
    gm->hapticManager.PlayHaptic("Building");
    gm->audioManager.PlayIfListed("pickUp");
    if (kind == PickUp::Brick) AddOnce(ledger.brickResources, item);
    if (kind == PickUp::Wood) AddOnce(ledger.woodResources, item);
    resource->OnEnter_Resource(stack.get());
    if (kind == PickUp::Box) {
        // A count of 1 skips this pulse and leaves the cart's scale to the entrance tween in
        // UpdateCart.
        if (CarriedCount(furnitureStacker) > 1 && tachka)
            GameController::CircScaleTween(*tachka, tachkaDefScale, 0.8f, Ease::InCirc);
        CompleteTutorialStep(13);
        return;
    }
    GameController::CircScaleTween(object(), playerDefScale, 1.1f, Ease::InCirc);
    // Each piece of wood reports both steps, 4 before 8; nothing here tests which step is current.
    if (kind == PickUp::Wood) {
        CompleteTutorialStep(4);
        CompleteTutorialStep(8);
    }
}

// Both trigger callbacks come through here, so without warnedSites_ a volume lacking a site would
// log at every arrival and departure. Callers must expect null.
ConstructionEntry* PlayerController::SiteOf(SceneObject& volumeObject) {
    ConstructionEntry* site = FindConstructionEntry(volumeObject);
    if (!site) {
        const Handle<SceneObject> h(&volumeObject);
        if (std::find(warnedSites_.begin(), warnedSites_.end(), h) == warnedSites_.end()) {
            warnedSites_.push_back(h);
            log::Warning("PlayerController: " + volumeObject.path() +
                         " is tagged Construction but no construction site is on it or above it");
        }
    }
    return site;
}

void PlayerController::ShowFullStackMessage() {
    if (!fullTextAnimator) return;
    SceneObject* message = fullTextAnimator->object().child(0);
    if (message && message->activeSelf()) return;  // already on screen
    fullTextAnimator->SetTrigger("FullText");
}

// The walking animation is set to 0 first because PlayerMovement, which normally feeds it, is
// about to stop. The joystick movement goes off before the agent goes on, so the two do not both
// steer.
void PlayerController::SetUpPlayerForNavMesh() {
    if (playerAnimations) playerAnimations->StartMoveAnim(0, false);
    if (playerMovement) playerMovement->SetEnabled(false);
    if (playerAsNavMeshAgent && playerAsNavMeshAgent->navMeshAgent)
        playerAsNavMeshAgent->navMeshAgent->SetEnabled(true);
}

void PlayerController::UnSetUpPlayerForNavMesh() {
    if (UIController::instance && UIController::instance->inGamePanel) {
        InGamePanel& hud = *UIController::instance->inGamePanel;
        if (hud.dragToMoveObj) hud.dragToMoveObj->SetActive(true);
        if (hud.joystick) hud.joystick->object().SetActive(true);
    }
    if (playerAsNavMeshAgent && playerAsNavMeshAgent->navMeshAgent)
        playerAsNavMeshAgent->navMeshAgent->SetEnabled(false);
    // Movement itself stays disabled here, so neither agent nor joystick drives the character
    // until Update sees a press.
    canActivateMovement = true;
}

void PlayerController::KickPlayer(Vec3 kickPosition) {
    StartRoutine(KickPlayerRoutine(kickPosition));
}

// With the mover disabled, PlayerMovement::Update returns early, so no step or gravity interferes
// with the new position. Height is kept: a kick to {4, 7, 9} from y = 1 ends at {4, 1, 9}. The
// mover is held by handle because it may be gone after the waits.
Routine PlayerController::KickPlayerRoutine(Vec3 kickPosition) {
    Handle<CharacterMover> mover = playerMovement ? playerMovement->characterController : nullptr;
    if (mover) mover->SetEnabled(false);
    co_await EndOfFrame();
    object().SetPosition({kickPosition.x, object().position().y, kickPosition.z});
    co_await EndOfFrame();
    if (mover) mover->SetEnabled(true);
}

void PlayerController::Reflect(FieldVisitor& v) {
    Field(v, "playerMovement", playerMovement);
    Field(v, "playerAsNavMeshAgent", playerAsNavMeshAgent);
    Field(v, "playerAnimations", playerAnimations);
    Field(v, "tutorialIndicator", tutorialIndicator);
    Field(v, "canInteract", canInteract);
    Field(v, "jumping", jumping);
    Field(v, "canActivateMovement", canActivateMovement);
    Field(v, "stacker", stacker);
    Field(v, "furnitureStacker", furnitureStacker);
    Field(v, "upgradeParticle", upgradeParticle);
    Field(v, "capacityParticle", capacityParticle);
    Field(v, "moneyPickUpParticle", moneyPickUpParticle);
    Field(v, "smokeParticle", smokeParticle);
    Field(v, "defaultStepParticle", defaultStepParticle);
    Field(v, "speedUpStepParticle", speedUpStepParticle);
    Field(v, "jumpOffParticle", jumpOffParticle);
    Field(v, "moneyText", moneyText);
    Field(v, "moneyTextAnimator", moneyTextAnimator);
    Field(v, "fullTextAnimator", fullTextAnimator);
    Field(v, "digging", digging);
    Field(v, "doTachkaScale", doTachkaScale);
    Field(v, "tachka", tachka);
    Field(v, "drill", drill);
    Field(v, "hammer", hammer);
    Field(v, "pogoDrill", pogoDrill);
    Field(v, "hammerHitPoint", hammerHitPoint);
    // Start overwrites playerDefScale, and tachkaDefScale too when there is a cart, so values set
    // through the visitor before then do not last.
    Field(v, "tachkaDefScale", tachkaDefScale);
    Field(v, "playerDefScale", playerDefScale);
}

}  // namespace tt

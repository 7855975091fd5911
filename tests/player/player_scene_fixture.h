// The walking character built in code on top of the core game scene: ground,
// the character with its mover, probes, animations, both stacks, the cart,
// tools and messages, and a main camera. Fields may be changed between
// SetUp and the first Step, which runs every Start.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "carrying/resource.h"
#include "carrying/stacker.h"
#include "core/game_scene_fixture.h"
#include "platform/animation/animator.h"
#include "platform/animation/animator_controller.h"
#include "platform/camera/camera_brain.h"
#include "platform/camera/virtual_camera.h"
#include "platform/physics/character_mover.h"
#include "platform/physics/nav_agent.h"
#include "platform/physics/volume.h"
#include "platform/ui/input.h"
#include "player/character_animations.h"
#include "player/player_as_nav_mesh_agent.h"
#include "player/player_controller.h"
#include "player/player_movement.h"

namespace tt {

// Gives tests ready pointers into a scene whose objects are made through scene(); nothing here
// deletes them. SetUp builds the whole character but does not step, so a derived test can still
// adjust fields.
class PlayerSceneFixture : public GameSceneFixture {
protected:
    // Boxes take these as plain layer numbers, while the movement's groundLayer and floorLayer are
    // masks made from them with LayerBit. Passing the number itself as a mask would select other
    // layers.
    static constexpr int kGroundLayer = 3;
    static constexpr int kFloorLayer = 5;

    void SetUp() override {
        GameSceneFixture::SetUp();
        // BuildPlayer adds components first and fills in their fields afterwards, so waking waits
        // until the references between them are complete. The base set-up has to run earlier,
        // because BuildPlayer writes to the manager and the ledger.
        scene().SuspendWaking();
        BuildPlayer();
        scene().ResumeWaking();
    }

    // `half` holds half extents: the ground's {10, 0.5, 10} at y = -0.5 becomes a slab 20 wide and
    // 1 thick with its top at y = 0. The object's scale is left alone.
    SceneObject* Box(const std::string& name, Vec3 position, Vec3 half, int layer,
                     bool trigger = false, const std::string& tag = "Untagged") {
        SceneObject* o = scene().CreateObject(name);
        o->SetPosition(position);
        o->SetLayer(layer);
        o->SetTag(tag);
        auto* v = o->AddComponent<BoxVolume>();
        v->halfExtents = half;
        v->isTrigger = trigger;
        return o;
    }

    // Both setups come from here with equal parameters and states, so tests and code can tell them
    // apart only by which controller object is set.
    static AnimatorController* Setup(SceneObject* o) {
        auto* c = o->AddComponent<AnimatorController>();
        using K = AnimatorParameterKind;
        c->parameters = {{"speed", K::Float},      {"IdleIndex", K::Float},
                         {"GoIdle", K::Trigger},   {"GoDigging", K::Trigger},
                         {"GoHammerHit", K::Bool}, {"Jump", K::Trigger}};
        c->states = {{"Idle", 1, true, 1, {}}};
        return c;
    }

    // One child serves as both collector and tempCollector, so Carried, which counts the
    // collector's children, also sees items placed through the temporary one.
    Stacker* Stack(const std::string& name, SceneObject* parent) {
        SceneObject* o = scene().CreateObject(name, parent);
        SceneObject* collector = scene().CreateObject("Collector", o);
        auto* s = o->AddComponent<Stacker>();
        s->collector = collector;
        s->tempCollector = collector;
        s->receiveTime = 0.1f;
        return s;
    }

    void BuildPlayer() {
        // The current speed must start equal to defaultSpeed, since a stop returns to that value.
        // With these numbers walking goes from 5 to 5 + 2 = 7 after one second.
        gm->movementManager.playerMoveSpeed = 5;
        gm->movementManager.defaultSpeed = 5;
        gm->movementManager.increaseAmount = 2;
        gm->movementManager.speedUpAfterTime = 1;
        gm->movementManager.playerRotationSpeed = 10;
        ledger().resourceCapacity = 3;
        ledger().furnitureCapacity = 2;

        // Its top is at y = 0, so a character at the origin stands on it, and its edges at 10 and
        // -10 in x and z are what the edge and fall tests count on.
        ground = Box("Ground", {0, -0.5f, 0}, {10, 0.5f, 10}, kGroundLayer);

        SceneObject* setups = scene().CreateObject("Setups");
        // The two controllers are only referred to, so their holders hang under an inactive parent
        // and take no part in the running scene.
        setups->SetActive(false);
        defaultSetup = Setup(scene().CreateObject("Default", setups));
        cartSetup = Setup(scene().CreateObject("Cart", setups));

        SceneObject* mainCamera = scene().CreateObject("Main Camera");
        brain = mainCamera->AddComponent<CameraBrain>();
        // A cut of zero length puts the main camera at the virtual camera's pose at once, so a
        // test needs a single step after turning it.
        brain->defaultBlend = {CameraBlendCurve::Cut, 0};
        SceneObject* cam = scene().CreateObject("PlayerCam");
        camera = cam->AddComponent<VirtualCamera>();
        camera->priority = 1;

        player = scene().CreateObject("Player");
        player->SetTag("Player");
        mover = player->AddComponent<CharacterMover>();
        mover->center = {0, 1, 0};  // pivot at the feet
        forwardChecker = scene().CreateObject("ForwardChecker", player);
        // The probe's size comes from its scale, read as half extents: with 0.8 ahead and 0.2 half
        // depth it covers 0.6 to 1.0 in front of the feet. Changing either number moves the place
        // where the character stops at an edge.
        forwardChecker->SetLocalPosition({0, 0, 0.8f});
        forwardChecker->SetLocalScale({0.2f, 0.3f, 0.2f});
        groundCheck = scene().CreateObject("GroundCheck", player);

        movement = player->AddComponent<PlayerMovement>();
        // The joystick moves this character as long as the index equals the game's
        // activePlayerIndex.
        movement->playerIndex = 0;
        movement->characterController = mover;
        // Walkable ground and house floors have separate masks: the first decides where the
        // character may walk, the second is for IsOnFloor.
        movement->groundLayer = LayerBit(kGroundLayer);
        movement->floorLayer = LayerBit(kFloorLayer);
        movement->forwardChecker = forwardChecker;
        movement->groundCheck = groundCheck;

        animator = player->AddComponent<Animator>();
        animations = player->AddComponent<CharacterAnimations>();
        animations->animator = animator;
        // The default setup is the one that allows the hammer pose; tests switch the animator
        // between the two.
        animations->defaultAnimatorController = defaultSetup;
        animations->tachkaAnimatorController = cartSetup;

        pc = player->AddComponent<PlayerController>();
        pc->playerMovement = movement;
        pc->playerAnimations = animations;
        // Two separate stacks, one on the back and one for the cart, each with its own collector,
        // so their loads are counted apart.
        pc->stacker = Stack("BackStack", player);
        pc->furnitureStacker = Stack("CartStack", player);
        pc->tachka = scene().CreateObject("Tachka", player);
        pc->drill = scene().CreateObject("Drill", player);
        // The tools start hidden, so a test that finds one active knows that the game switched it
        // on.
        pc->drill->SetActive(false);
        pc->hammer = scene().CreateObject("Hammer", player);
        pc->hammer->SetActive(false);
        pc->defaultStepParticle = scene().CreateObject("DefaultSteps", player);
        pc->speedUpStepParticle = scene().CreateObject("SpeedUpSteps", player);
        // Matches the starting speed: normal steps show, fast ones are hidden. The movement swaps
        // the two when the speed changes.
        pc->speedUpStepParticle->SetActive(false);
        SceneObject* full = scene().CreateObject("FullText", player);
        fullText = full->AddComponent<Animator>();
        // The message is a child of the animated text and starts hidden, so its active state tells
        // whether the full message has come up.
        fullMessage = scene().CreateObject("Message", full);
        fullMessage->SetActive(false);
        pc->fullTextAnimator = fullText;

        follower = player->AddComponent<PlayerAsNavMeshAgent>();
        follower->navMeshAgent = player->AddComponent<NavAgent>();
        // The agent starts disabled so that it does not compete with the joystick-driven mover for
        // the character's position.
        follower->navMeshAgent->SetEnabled(false);
        pc->playerAsNavMeshAgent = follower;
    }

    // An item of `tag` with its trigger sphere, standing free at `position`.
    Resource* Item(const std::string& name, const std::string& tag, Vec3 position,
                   int resourceIndex) {
        SceneObject* o = scene().CreateObject(name);
        o->SetTag(tag);
        o->SetPosition(position);
        auto* v = o->AddComponent<SphereVolume>();
        // As a trigger the sphere reports contact without blocking, so the character can walk into
        // the item.
        v->isTrigger = true;
        v->radius = 0.3f;
        auto* r = o->AddComponent<Resource>();
        r->resourceIndex = resourceIndex;
        return r;
    }

    void Joystick(Vec2 axes) { engine.input().SetJoystickAxes(axes); }
    size_t Carried(Stacker* s) const { return s->collector->childCount(); }
    // Height is left out, so falling or settling onto the ground adds nothing. Taken across one
    // step it gives speed / 60, for example 0.117 at speed 7.
    float StepLength(Vec3 before) const {
        const Vec3 d = player->position() - before;
        return std::sqrt(d.x * d.x + d.z * d.z);
    }

    // These stay null until SetUp has run BuildPlayer.
    SceneObject* ground = nullptr;
    AnimatorController* defaultSetup = nullptr;
    AnimatorController* cartSetup = nullptr;
    CameraBrain* brain = nullptr;
    VirtualCamera* camera = nullptr;
    SceneObject* player = nullptr;
    CharacterMover* mover = nullptr;
    SceneObject* forwardChecker = nullptr;
    SceneObject* groundCheck = nullptr;
    PlayerMovement* movement = nullptr;
    Animator* animator = nullptr;
    CharacterAnimations* animations = nullptr;
    PlayerController* pc = nullptr;
    Animator* fullText = nullptr;
    SceneObject* fullMessage = nullptr;
    PlayerAsNavMeshAgent* follower = nullptr;
};

}  // namespace tt

/*
 * Puts a character into a physics scene and checks how it reacts to what it touches: items go to
 * the back or the cart, and areas, pads and construction volumes switch tools or are told of the
 * arrival. The tests place tagged boxes on the character, run steps so that the contacts are seen,
 * then read the stacks, the ledger and the active flags. The remaining tests cover the kick, the
 * handover between the player's control and the guide, and keeping the character upright.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/game_controller.h"
#include "platform/scene/engine.h"
#include "platform/tweens/tween.h"
#include "platform/ui/input.h"
#include "player/construction_entry.h"
#include "player/guide_leader.h"
#include "player_scene_fixture.h"
#include "sites/trigger_point.h"

namespace tt {
namespace {

// A construction site as the character sees it: counts arrivals and departures.
class SiteProbe : public ComponentOf<SiteProbe>, public ConstructionEntry {
public:
    TT_COMPONENT(SiteProbe);
    int entered = 0;
    int left = 0;
    void OnEnterConstruction() override { ++entered; }
    void OnExitConstruction() override { ++left; }
};

// The guide as the follower sees it.
class GuideProbe : public ComponentOf<GuideProbe>, public GuideLeader {
public:
    TT_COMPONENT(GuideProbe);
    bool walking = true;
    bool IsGoingToTaskPoint() const override { return walking; }
};

class PlayerControllerTest : public PlayerSceneFixture {
protected:
    void SetUp() override {
        PlayerSceneFixture::SetUp();
        // The full-stack message's set-up: its trigger stays set until consumed.
        SceneObject* setup = scene().CreateObject("FullTextSetup");
        setup->SetActive(false);
        auto* c = setup->AddComponent<AnimatorController>();
        c->parameters = {{"FullText", AnimatorParameterKind::Trigger}};
        c->states = {{"Hidden", 1, true, 1, {}}};
        fullText->SetController(c);
        engine.Step();  // every Start
    }

    // Puts an item at the character's feet and lets physics see it.
    Resource* Touch(const std::string& name, const std::string& tag, int resourceIndex) {
        Resource* r = Item(name, tag, player->position() + Vec3{0, 0.5f, 0}, resourceIndex);
        engine.Step();
        return r;
    }
    // An item counts as carried when it has been reparented to the stacker's collector, so this is
    // also false for an item that went to the other stack.
    bool InStack(Resource* r, Stacker* s) const {
        return r->object().parent() == s->collector.get();
    }
    // Six units clear the one-unit test volumes placed at the character, and the steps let the
    // departure be noticed.
    void MoveAway() {
        player->SetPosition(player->position() + Vec3{6, 0, 0});
        engine.StepFrames(2);
    }
};

TEST_F(PlayerControllerTest,
       wood_and_bricks_share_the_back_and_boxes_go_to_the_cart_up_to_the_capacities) {
    Resource* wood = Touch("Wood1", "Resource", 0);
    Resource* brick = Touch("Brick1", "Resource_Brick", 2);
    Resource* wood2 = Touch("Wood2", "Resource", 0);
    EXPECT_TRUE(InStack(wood, pc->stacker.get()));
    EXPECT_TRUE(InStack(brick, pc->stacker.get()));
    EXPECT_TRUE(InStack(wood2, pc->stacker.get()));
    // Wood and bricks share one stack but are listed separately, so two woods and one brick fill
    // the capacity of 3 while each list holds its own kind.
    ASSERT_EQ(ledger().woodResources.size(), 2u);
    EXPECT_EQ(ledger().woodResources[0].get(), &wood->object());
    ASSERT_EQ(ledger().brickResources.size(), 1u);

    Resource* extra = Touch("Brick2", "Resource_Brick", 2);  // capacity 3 reached
    EXPECT_FALSE(InStack(extra, pc->stacker.get()));
    EXPECT_EQ(ledger().brickResources.size(), 1u);

    // The back is full at this point, yet the first two boxes are accepted, so the cart has to
    // have a capacity of its own.
    Resource* box = Touch("Box1", "Resource_Box", 1);
    Resource* box2 = Touch("Box2", "Resource_Box", 1);
    Resource* box3 = Touch("Box3", "Resource_Box", 1);  // cart capacity 2 reached
    EXPECT_TRUE(InStack(box, pc->furnitureStacker.get()));
    EXPECT_TRUE(InStack(box2, pc->furnitureStacker.get()));
    EXPECT_FALSE(InStack(box3, pc->furnitureStacker.get()));
    EXPECT_EQ(Carried(pc->stacker.get()), 3u);
}

TEST_F(PlayerControllerTest, a_full_back_shows_the_full_message_once_while_it_is_on_screen) {
    ledger().resourceCapacity = 0;
    Resource* wood = Touch("Wood1", "Resource", 0);
    EXPECT_FALSE(InStack(wood, pc->stacker.get()));
    EXPECT_TRUE(fullText->GetBool("FullText"));
    EXPECT_TRUE(ledger().woodResources.empty());

    // The animation has put the message on screen and consumed its trigger.
    fullText->ResetTrigger("FullText");
    // While fullMessage is active, a refused item must not set the trigger again. The check below
    // relies on the reset just above, without which the old trigger would still read true.
    fullMessage->SetActive(true);
    Touch("Wood2", "Resource", 0);
    EXPECT_FALSE(fullText->GetBool("FullText"));

    fullMessage->SetActive(false);  // gone again: the next full touch shows it
    Touch("Wood3", "Resource", 0);
    EXPECT_TRUE(fullText->GetBool("FullText"));
}

TEST_F(PlayerControllerTest, an_item_without_a_resource_component_is_ignored_after_the_full_test) {
    SceneObject* fake =
        Box("Fake", player->position() + Vec3{0, 0.5f, 0}, {0.2f, 0.2f, 0.2f}, 0, true, "Resource");
    engine.Step();
    EXPECT_EQ(fake->parent(), nullptr);
    EXPECT_TRUE(ledger().woodResources.empty());
    // The back has room, so the full message must stay silent although the item cannot be taken.
    EXPECT_FALSE(fullText->GetBool("FullText"));
}

TEST_F(PlayerControllerTest,
       the_first_box_brings_the_cart_without_a_pulse_and_the_second_pulses_it) {
    SceneObject* cart = pc->tachka.get();
    EXPECT_FALSE(cart->activeSelf());  // nothing to push
    Touch("Box1", "Resource_Box", 1);
    engine.StepFrames(3);
    EXPECT_TRUE(cart->activeSelf());
    // The scale passes above its rest value of 0.35 on appearing. A pulse would pull it below
    // 0.35, as the second box does, towards 0.8 * 0.35 = 0.28.
    EXPECT_GT(cart->localScale().x, 0.35f);  // growing to 0.5, no shrinking pulse
    engine.StepFrames(20);
    EXPECT_TRUE(animator->Runs(cartSetup));
    engine.StepFrames(30);
    EXPECT_NEAR(cart->localScale().x, 0.35f, 1e-4f);

    Touch("Box2", "Resource_Box", 1);
    engine.StepFrames(3);
    EXPECT_LT(cart->localScale().x, 0.35f);  // pulsed towards 0.8 of its rest scale
}

TEST_F(PlayerControllerTest, digging_hides_the_cart_and_shows_the_drill_until_the_area_is_left) {
    Touch("Box1", "Resource_Box", 1);
    engine.StepFrames(30);
    ASSERT_TRUE(pc->tachka->activeSelf());
    SceneObject* dig = Box("DigArea", player->position(), {1, 1, 1}, 0, true, "Dig");
    engine.StepFrames(2);
    EXPECT_TRUE(pc->digging);
    EXPECT_TRUE(pc->drill->activeSelf());
    EXPECT_FALSE(pc->tachka->activeSelf());
    EXPECT_FALSE(pc->furnitureStacker->object().activeSelf());
    EXPECT_TRUE(animator->Runs(defaultSetup));

    // The area moves away while the character stays in place, so leaving is detected from the lost
    // contact and not from the character's own motion.
    dig->SetPosition({-8, 0, -8});
    engine.StepFrames(2);
    EXPECT_FALSE(pc->digging);
    EXPECT_FALSE(pc->drill->activeSelf());
    EXPECT_TRUE(pc->furnitureStacker->object().activeSelf());
    // The box is still carried, so the cart has to come back together with its stack.
    EXPECT_TRUE(pc->tachka->activeSelf());
}

TEST_F(PlayerControllerTest, pads_sites_and_build_areas_hear_the_character_arrive_and_leave) {
    SceneObject* pad = Box("Pad", player->position(), {1, 0.1f, 1}, 0, true, "TriggerPoint");
    auto* point = pad->AddComponent<TriggerPoint>();
    point->delayOnTriggerPreparing = 0.5f;
    SceneObject* entered = scene().CreateObject("Entered");
    SceneObject* filled = scene().CreateObject("Filled");
    SceneObject* leftIdle = scene().CreateObject("Left");
    for (SceneObject* o : {entered, filled, leftIdle}) o->SetActive(false);
    // Each event gets a recorded SetActive(true) on its own inactive marker object, so the
    // marker's active flag shows afterwards whether that event fired.
    point->actionAfter_EnterOnTrigger.calls.push_back({entered, "", "SetActive", {true}});
    point->actionAfter_StopOnTrigger.calls.push_back({filled, "", "SetActive", {true}});
    point->actionAfter_LeaveTrigger.calls.push_back({leftIdle, "", "SetActive", {true}});

    SceneObject* siteVolume =
        Box("SiteVolume", player->position(), {1, 1, 1}, 0, true, "Construction");
    SceneObject* siteObject = scene().CreateObject("Site");
    // The tagged volume is a child and SiteProbe sits on its parent, so the character has to
    // search upwards from what it touched.
    siteVolume->SetParent(siteObject, true);
    auto* site = siteObject->AddComponent<SiteProbe>();
    Box("BuildArea", player->position(), {1, 1, 1}, 0, true, "BuildState");

    engine.Step();
    EXPECT_TRUE(entered->activeSelf());
    EXPECT_EQ(site->entered, 1);
    EXPECT_TRUE(pc->hammer->activeSelf());
    // The pad's delay is 0.5 s, and the steps have to outlast it with the character standing
    // still.
    engine.StepFrames(35);
    EXPECT_TRUE(filled->activeSelf());

    pc->canInteract = false;  // leaving is heard all the same
    MoveAway();
    EXPECT_TRUE(leftIdle->activeSelf());
    EXPECT_EQ(site->left, 1);
    EXPECT_FALSE(pc->hammer->activeSelf());
}

TEST_F(PlayerControllerTest, touches_while_interaction_is_off_are_lost) {
    pc->canInteract = false;
    Resource* wood = Touch("Wood1", "Resource", 0);
    // The item still overlaps the character when interaction comes back. It must stay uncollected,
    // because the arrival happened while touches were ignored and is not repeated.
    pc->canInteract = true;
    engine.StepFrames(3);
    EXPECT_FALSE(InStack(wood, pc->stacker.get()));
}

TEST_F(PlayerControllerTest, a_construction_volume_without_a_site_is_reported_once) {
    Box("Orphan", player->position(), {1, 1, 1}, 0, true, "Construction");
    // The volume has no ConstructionEntry to call, on arrival or on leaving. Both happen here, and
    // one warning is allowed for the two.
    engine.Step();
    MoveAway();
    int warnings = 0;
    for (const LogLine& l : log::Lines())
        warnings += l.level == LogLevel::Warning && l.text.find("Orphan") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

TEST_F(PlayerControllerTest, the_kick_moves_the_character_with_its_mover_off_for_two_frames) {
    player->SetPosition({1, 0, 1});
    engine.Step();
    const float height = player->position().y;
    // The target's height of 9 is to be ignored. The mover goes off within the call, is still off
    // after the first step and comes back in the second.
    pc->KickPlayer({4, 9, -3});
    EXPECT_FALSE(mover->enabled());
    engine.Step();
    EXPECT_FALSE(mover->enabled());
    EXPECT_FLOAT_EQ(player->position().x, 4);
    EXPECT_FLOAT_EQ(player->position().z, -3);
    EXPECT_FLOAT_EQ(player->position().y, height);  // keeps its height
    engine.Step();
    EXPECT_TRUE(mover->enabled());
}

TEST_F(PlayerControllerTest, the_guide_leads_the_character_and_control_returns_at_the_next_touch) {
    scene().SuspendWaking();
    SceneObject* guideObject = scene().CreateObject("CEO");
    guideObject->SetPosition({5, 0, 5});
    auto* guide = guideObject->AddComponent<GuideProbe>();
    scene().ResumeWaking();
    gc->ceo = guideObject;

    // Hands the character to its agent: own movement off, agent on. Following begins once
    // goingToCEO is set and a step has run, which gives the agent the guide's position as its
    // destination.
    pc->SetUpPlayerForNavMesh();
    EXPECT_FALSE(movement->enabled());
    EXPECT_TRUE(follower->navMeshAgent->enabled());
    follower->goingToCEO = true;
    engine.Step();
    EXPECT_EQ(follower->navMeshAgent->destination(), (Vec3{5, 0, 5}));
    EXPECT_FLOAT_EQ(animator->GetFloat("speed"), 2);

    // Once the guide's answer is false, the next step stops the agent, but control is not returned
    // yet: canActivateMovement waits for a touch, which the five idle steps check.
    guide->walking = false;  // arrived
    engine.Step();
    EXPECT_FALSE(follower->goingToCEO);
    EXPECT_FALSE(follower->navMeshAgent->enabled());
    EXPECT_FLOAT_EQ(animator->GetFloat("speed"), 0);
    EXPECT_TRUE(pc->canActivateMovement);
    engine.StepFrames(5);
    EXPECT_FALSE(movement->enabled());  // still until the screen is touched

    engine.input().Touch({500, 1500});
    engine.Step();
    EXPECT_TRUE(movement->enabled());
    EXPECT_FALSE(pc->canActivateMovement);
}

TEST_F(PlayerControllerTest, the_character_is_kept_upright) {
    // Pitch and roll must be cleared in one step while the yaw of 30 is kept, so the facing
    // direction survives.
    player->SetEulerAngles({10, 30, -5});
    engine.Step();
    const Vec3 e = player->eulerAngles();
    EXPECT_NEAR(e.x, 0, 1e-3f);
    EXPECT_NEAR(e.z, 0, 1e-3f);
    EXPECT_NEAR(e.y, 30, 1e-3f);
}

}  // namespace
}  // namespace tt

/*
 * Plays a block of storeys through its whole life: finish, rent, ride up, finish the next, ride
 * down. Renting a storey shows the one above and makes it the current building, which is where the
 * elevator's GoOnTheFloor lands the player. The later tests call the jump directly to check its
 * scaling, its locks and the carried stack. Restarts check that the floor count and the finished
 * state come back from the save without being counted again.
 */
#include "houses/korpus_controller.h"

#include <gtest/gtest.h>

#include "block_level_fixture.h"
#include "carrying/wobblinger.h"
#include "platform/tweens/tween.h"

namespace tt {
namespace {

class KorpusControllerTest : public BlockLevelTest {
protected:
    // Finishes storey n from beside its floor and rents it; the next storey shows.
    void FinishAndRent(int n) {
        // May be called for a storey that is already finished: it then writes the same values
        // again, and only the renting is new.
        Finish(n);
        ASSERT_TRUE(OpenPanel(n)) << n;
        Choose(n, 0);
        // Gives the panel time to play its leave animation.
        StepSeconds(0.5f);
    }
};

TEST_F(KorpusControllerTest,
       the_storeys_are_built_in_turn_with_the_elevator_and_the_block_stays_finished) {
    StandBeside(1);
    FinishAndRent(1);  // the ground storey shows its look as soon as the player is off its floor
    EXPECT_EQ(Block()->floorCount, 1);
    ASSERT_TRUE(Shown("Block/Storey2"));
    EXPECT_EQ(Block()->currentBuilding.get(), House(2));
    EXPECT_EQ(Tutorial(), 17);

    ASSERT_TRUE(RideUp());
    // Storey 2 is at x = 20, so the landing spot is (20, 0, -4), beside its floor.
    EXPECT_LT(Distance(playerObject().position(), At(2, {0, 0, -4})), 0.05f);
    EXPECT_EQ(Tutorial(), 18);

    // A storey above the ground shows its look only in the air on the way down.
    StandOnFloor(2);
    Finish(2);
    StandBeside(2);
    StepSeconds(3);
    EXPECT_FALSE(Shown("Block/Storey2/FakeHouse"));
    EXPECT_TRUE(Shown("Block/Storey2/JumpDownPad"));  // the way down stays until the ride
    // Storey 3 is already the current building although storey 2 has neither its finished look nor
    // a tenant yet.
    EXPECT_EQ(Block()->currentBuilding.get(), House(3));
    ASSERT_TRUE(RideDown(2));
    EXPECT_LT(Distance(playerObject().position(), Find("Block/Down")->position()), 0.05f);
    EXPECT_EQ(Tutorial(), 19);
    EXPECT_FALSE(Shown("Indicator"));
    // The finished look follows about a second after the storey is left, so the check waits
    // slightly longer.
    StepSeconds(1.1f);
    EXPECT_TRUE(Shown("Block/Storey2/FakeHouse"));
    EXPECT_FALSE(Shown("Block/Storey2/JumpDownPad"));
    FinishAndRent(2);
    EXPECT_EQ(Block()->floorCount, 2);
    EXPECT_TRUE(Shown("Block/ElevatorPad"));

    ASSERT_TRUE(RideUp());
    EXPECT_LT(Distance(playerObject().position(), At(3, {0, 0, -4})), 0.05f);
    StandOnFloor(3);
    Finish(3);
    StandBeside(3);
    ASSERT_TRUE(RideDown(3));
    StepSeconds(1.1f);
    EXPECT_TRUE(Shown("Block/Storey3/FakeHouse"));
    EXPECT_TRUE(Block()->finishedKorpus);
    // The finished block is saved under its own object name, apart from the keys of the storeys.
    EXPECT_EQ(store().GetInt("Block", -1), 1);
    EXPECT_EQ(CountCalls("analytics", "Event Iteration2_Houses: Storey3Block"), 1u);
    FinishAndRent(3);
    EXPECT_EQ(Block()->floorCount, 3);
    // With the third storey counted there is nothing left to ride up to.
    EXPECT_FALSE(Shown("Block/ElevatorPad"));

    // Every later start: the pad stays hidden, and the top storey shows its
    // look without a ride that could never come.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        Restart();
        StepSeconds(2);
        EXPECT_EQ(Block()->floorCount, 3);
        EXPECT_TRUE(Block()->finishedKorpus);
        EXPECT_FALSE(Shown("Block/ElevatorPad"));
        for (int n = 1; n <= 3; ++n) {
            EXPECT_TRUE(Shown(StoreyPath(n) + "/FakeHouse")) << n;
            EXPECT_TRUE(Shown(StoreyPath(n) + "/Garden")) << n;
            EXPECT_TRUE(Shown(StoreyPath(n) + "/RentArea")) << n;
        }
    }
}

TEST_F(KorpusControllerTest,
       the_jump_squashes_flies_and_stretches_back_to_the_characters_own_scale) {
    // A scale other than 1 shows whether the jump restores the character's own size or just resets
    // it to 1.
    Restart([&] { playerObject().SetLocalScale({1.5f, 1.5f, 1.5f}); });
    Block()->currentBuilding = House(1);
    Block()->GoOnTheFloor();
    EXPECT_TRUE(player().jumping);
    StepSeconds(0.15f);
    EXPECT_LT(playerObject().localScale().y, 1.5f);  // squashed
    EXPECT_GT(playerObject().localScale().x, 1.5f);
    // Neither call may start a second jump or change the landing place. The single landing
    // particle counted below confirms it.
    Block()->GoOnTheFloor();  // a second jump while in the air is ignored
    Block()->GoDown();
    StepSeconds(0.2f);
    EXPECT_TRUE(Shown("Player/PogoDrill"));
    // The character controller is off during the flight and has to be on again after landing.
    EXPECT_FALSE(player().playerMovement->characterController->enabled());
    ASSERT_TRUE(StepUntil([&] { return !player().jumping; }, 1.2f));
    EXPECT_LT(Distance(playerObject().position(), At(1, {0, 0, -4})), 0.05f);
    EXPECT_FALSE(Shown("Player/PogoDrill"));
    EXPECT_TRUE(player().playerMovement->characterController->enabled());
    EXPECT_EQ(CountCalls("particles", "Play JumpOffParticle"), 1u);
    // The jump counts as over at landing, while the stretch back to full size is still running, so
    // the scale is checked only after this wait.
    StepSeconds(0.6f);
    const Vec3 scale = playerObject().localScale();
    EXPECT_FLOAT_EQ(scale.x, 1.5f);
    EXPECT_FLOAT_EQ(scale.y, 1.5f);
    EXPECT_FLOAT_EQ(scale.z, 1.5f);
    EXPECT_FALSE(engine().tweens().IsTweening(playerObject()));
}

// A wobbling stack follows at a walking rate; in the arc it would trail
// metres behind. It rides on the character instead, and wobbles on after.
TEST_F(KorpusControllerTest, the_carried_stack_rides_the_jump_instead_of_trailing_behind) {
    SceneObject* items = Find("Player/BackStack/Items");
    SceneObject* followed = Find("Player/BackStack");
    std::vector<SceneObject*> stack;
    for (int i = 0; i < 3; ++i) {
        SceneObject* item = scene().CreateObject("Item" + std::to_string(i), items);
        Wobblinger* wobble = item->AddComponent<Wobblinger>();
        // A deliberately slow follow rate: an item left to follow by itself would fall far behind
        // in the arc and fail the distance check.
        wobble->followSpeed = 2;
        wobble->minFixedFollowSpeed = 2;
        wobble->SetUpWobblinger(followed, 0.3f);
        stack.push_back(item);
    }
    engine().Step();
    Block()->currentBuilding = House(1);
    Teleport({-6, 0, -8});
    Block()->GoOnTheFloor();
    float worst = 0;
    size_t framesInFlight = 0;
    while (player().jumping) {
        engine().Step();
        // Measures only the frames in which the character's position is being tweened, which
        // leaves out the squash on the ground.
        if (!engine().tweens().IsTweening(playerObject(), TweenProperty::Position)) continue;
        ++framesInFlight;
        for (size_t i = 0; i < stack.size(); ++i) {
            // Items sit 0.3 apart above the followed object, so item 2 belongs 0.6 above it.
            const Vec3 slot = followed->position() + Vec3::Up() * (0.3f * static_cast<float>(i));
            worst = std::max(worst, Distance(stack[i]->position(), slot));
        }
    }
    // Without enough measured frames the worst distance would stay at 0 and the next check would
    // pass for nothing.
    EXPECT_GT(framesInFlight, 30u);
    EXPECT_LT(worst, 0.01f);
}

TEST_F(KorpusControllerTest, the_elevator_without_a_current_storey_stays_down_and_warns) {
    // The elevator takes its target from this field, so with none set it must refuse the ride
    // before the player is marked as jumping.
    Block()->currentBuilding = nullptr;
    Block()->GoOnTheFloor();
    EXPECT_FALSE(player().jumping);
    EXPECT_TRUE(HasWarning("no currentBuilding"));
}

TEST_F(KorpusControllerTest, a_storey_finished_before_a_restart_without_a_tenant_is_counted_once) {
    StandBeside(1);
    Finish(1);
    ASSERT_TRUE(StepUntil([&] { return Shown("Block/Storey1/PanelPad"); }, 10));
    EXPECT_EQ(Block()->floorCount, 1);
    // Each start runs the completion of the untenanted storey again, up to the panel pad. Two
    // restarts show that neither the live count nor the saved one grows past 1.
    for (int start = 0; start < 2; ++start) {
        Restart();
        ASSERT_TRUE(StepUntil([&] { return Shown("Block/Storey1/PanelPad"); }, 10));
        EXPECT_EQ(Block()->floorCount, 1);
        EXPECT_EQ(store().GetInt(Key(1, "Floor Count"), -1), 1);
    }
}

}  // namespace
}  // namespace tt

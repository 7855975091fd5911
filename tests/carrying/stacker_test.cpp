/*
 * Tests where a stack puts its items and how they get there: slot arithmetic, jump height,
 * rotation, wobbling followers and the fill and clear tools. MakeStacker builds one carrier and
 * MakeItem records each item in creation order, so items[k] is the item expected in slot k.
 * ReceiveItem places at once when its second argument is false; when it is true the item flies,
 * and the engine must be stepped until it lands. Fields of the stack are changed between calls to
 * cover different grids.
 */
#include "carrying/stacker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "carrying/wobblinger.h"
#include "core/game_scene_fixture.h"
#include "platform/tweens/tween.h"

namespace tt {
namespace {

// The tolerance is absolute and applies to each axis on its own.
void ExpectNear(Vec3 got, Vec3 want, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

class StackerTest : public GameSceneFixture {
protected:
    // A carrier at the origin with a collector and a jump reference on it.
    Stacker* MakeStacker(int rowsX, int columnsZ) {
        // Must be set before the first step, because Start moves a wobbling stack's collector
        // under this object.
        gc->wobbleStackersCollector = scene().CreateObject("WobbleStacks");
        carrier = scene().CreateObject("Carrier");
        SceneObject* collector = scene().CreateObject("Collector", carrier);
        SceneObject* temp = scene().CreateObject("TempCollector", carrier);
        back = scene().CreateObject("Back", carrier);
        auto* s = carrier->AddComponent<Stacker>();
        s->collector = collector;
        s->tempCollector = temp;
        s->followStartPoint = back;
        s->maxCountOf_X = rowsX;
        s->maxCountOf_Z = columnsZ;
        // The three spacings differ, so a slot computed with the wrong axis cannot match the
        // expected position by chance.
        s->distanceEachBox_X = 1;
        s->distanceEachBox_Y = 0.5f;
        s->distanceEachBox_Z = 2;
        s->receiveTime = 0.3f;
        return s;
    }
    SceneObject* MakeItem(Vec3 at, bool withWobblinger = false) {
        SceneObject* item = scene().CreateObject("Item" + std::to_string(items.size()));
        item->SetPosition(at);
        if (withWobblinger) {
            auto* w = item->AddComponent<Wobblinger>();
            w->followSpeed = 10;
            w->multiplier = 2;
            w->minFixedFollowSpeed = 3;
            w->rotationSpeed = 5;
            // Starts disabled; the stack switches it on, which the wobble test checks once the
            // items have landed.
            w->SetEnabled(false);
        }
        items.push_back(item);
        return item;
    }
    void StepSeconds(float s) {
        for (float t = 0; t < s - 1e-4f; t += engine.fixedStep()) engine.Step();
    }

    SceneObject* carrier = nullptr;
    SceneObject* back = nullptr;
    std::vector<SceneObject*> items;
};

// For X rows of Z columns, item n has column n % Z, row (n / Z) % X and layer n / (X * Z). In a
// 2x3 grid item 5 has column 2, row 1 and layer 0, giving x 1 and z 4. Item 10 has column 1, row 1
// and layer 1; with xDir 0 and yDir -1 that gives {0, -0.5, 2}.
TEST_F(StackerTest, slots_fill_a_row_column_by_column_then_a_layer_row_by_row) {
    struct Case {
        int x, z, xDir, yDir, zDir, index;
        Vec3 slot;
    };
    const Case cases[] = {
        {2, 3, 1, 1, 1, 0, {0, 0, 0}},       {2, 3, 1, 1, 1, 1, {0, 0, 2}},
        {2, 3, 1, 1, 1, 2, {0, 0, 4}},       {2, 3, 1, 1, 1, 3, {1, 0, 0}},
        {2, 3, 1, 1, 1, 5, {1, 0, 4}},       {2, 3, 1, 1, 1, 6, {0, 0.5f, 0}},
        {1, 1, 1, 1, 1, 3, {0, 1.5f, 0}},     // a single tower
        {2, 3, -1, 1, 0, 4, {-1, 0, 0}},      // x grows negative, z stays at 0
        {2, 3, 0, -1, 1, 10, {0, -0.5f, 2}},  // xDir 0: rows overlap
    };
    Stacker* s = MakeStacker(1, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "x" << c.z << " item " << c.index);
        s->maxCountOf_X = c.x;
        s->maxCountOf_Z = c.z;
        s->xDir = c.xDir;
        s->yDir = c.yDir;
        s->zDir = c.zDir;
        ExpectNear(s->SlotOffset(c.index), c.slot);
    }

    // Placing without tweening puts every item in its slot at once.
    s->maxCountOf_X = 2;
    s->maxCountOf_Z = 3;
    s->xDir = s->yDir = s->zDir = 1;
    s->scaleValue = {0.5f, 0.5f, 0.5f};
    // Seven items fill one 2x3 layer of six and begin the second.
    for (int k = 0; k < 7; ++k) s->ReceiveItem(MakeItem({9, 9, 9}), false);
    for (int k = 0; k < 7; ++k) {
        ExpectNear(items[k]->localPosition(), s->SlotOffset(k));
        ExpectNear(items[k]->localScale(), s->scaleValue);
    }
    // Written out as numbers, so that the placement is not checked against SlotOffset alone.
    ExpectNear(items[6]->localPosition(), {0, 0.5f, 0});
    EXPECT_EQ(s->GetLastObjectTrans(), items[6]);
}

// A layer holds x times z items. In a 2x3 grid 5 children still give 0.5 and 6 give 1; a 1x1 layer
// is full with a single item, so a tower jumps with power 1 from the start.
TEST_F(StackerTest, jump_power_is_half_until_a_layer_is_full_then_one) {
    struct Case {
        int x, z, children;
        float power;
    };
    const Case cases[] = {{2, 3, 1, 0.5f}, {2, 3, 5, 0.5f}, {2, 3, 6, 1},
                          {2, 3, 13, 1},   {1, 1, 1, 1},    {1, 1, 2, 1}};
    Stacker* s = MakeStacker(1, 1);
    for (const Case& c : cases) {
        s->maxCountOf_X = c.x;
        s->maxCountOf_Z = c.z;
        EXPECT_FLOAT_EQ(s->JumpPower(c.children), c.power)
            << c.x << "x" << c.z << " n=" << c.children;
    }
}

TEST_F(StackerTest, arriving_items_jump_into_their_slots_and_one_in_flight_is_left_alone) {
    Stacker* s = MakeStacker(1, 1);  // a tower: every jump has power 1
    s->distanceEachBox_Y = 1;
    engine.Step();  // Start
    carrier->SetPosition({0, 0, 0});
    s->ReceiveItem(MakeItem({4, 0, 0}), true);
    float peak = 0;
    engine.Step();
    s->ReceiveItem(MakeItem({-4, 0, 0}), true);  // arrives while the first still flies
    EXPECT_TRUE(engine.tweens().IsTweening(*items[0]));
    for (int f = 0; f < 30; ++f) {
        engine.Step();
        // The height has to be followed during the flight, since after landing only the slot
        // position is left.
        peak = std::max(peak, items[0]->position().y);
    }
    EXPECT_FALSE(engine.tweens().IsTweening(*items[0]));
    EXPECT_FALSE(engine.tweens().IsTweening(*items[1]));
    ExpectNear(items[0]->localPosition(), {0, 0, 0});
    ExpectNear(items[1]->localPosition(), {0, 1, 0});
    // Frames sample the arc and may miss its exact top, hence the wide tolerance.
    EXPECT_NEAR(peak, 1.0f, 0.05f);  // power 1 above the straight line at height 0
}

TEST_F(StackerTest, grid_counts_below_one_are_treated_as_one_with_one_warning) {
    Stacker* s = MakeStacker(0, -2);
    s->distanceEachBox_Y = 1;
    engine.Step();
    for (int k = 0; k < 3; ++k) s->ReceiveItem(MakeItem({}), false);
    // Counts of 0 and -2 behave as 1x1, so the items form a tower one unit apart.
    for (int k = 0; k < 3; ++k) ExpectNear(items[k]->localPosition(), {0, float(k), 0});
    EXPECT_FLOAT_EQ(s->JumpPower(1), 1.0f);
    int warnings = 0;
    // The log can hold other lines, so only warnings that name the field are counted: one for
    // three items and a JumpPower call.
    for (const LogLine& l : log::Lines())
        warnings +=
            l.level == LogLevel::Warning && l.text.find("maxCountOf_X") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

TEST_F(StackerTest, a_grid_too_large_to_count_still_places_items_on_the_first_layer) {
    // 65536 x 65536 slots a layer wrap to 0 in 32 bits: a division by zero.
    Stacker* s = MakeStacker(65536, 65536);
    engine.Step();
    for (int k = 0; k < 2; ++k) s->ReceiveItem(MakeItem({}), false);
    // Item 1 is in column 1 of the first row, so it lies one z spacing of 2 away; two children are
    // far from a full layer, so the power stays 0.5.
    ExpectNear(items[1]->localPosition(), {0, 0, 2});
    EXPECT_FLOAT_EQ(s->JumpPower(2), 0.5f);
}

TEST_F(StackerTest, equal_rotation_bounds_turn_every_item_by_exactly_that_angle) {
    Stacker* s = MakeStacker(1, 1);
    s->randomRotation = true;
    s->rotationAxis = RotationAxisType::y;
    // Equal bounds leave a random range of zero width, which must still yield 90 degrees.
    s->minRotation = s->maxRotation = 90;
    for (int k = 0; k < 3; ++k) s->ReceiveItem(MakeItem({}), false);
    for (SceneObject* item : items) ExpectNear(item->localEulerAngles(), {0, 90, 0}, 1e-3f);
}

TEST_F(StackerTest, wobbling_items_follow_the_start_point_slower_with_height) {
    Stacker* s = MakeStacker(1, 1);
    s->haveWobblinger = true;
    s->distanceEachBox_Y = 0.5f;
    engine.Step();  // Start moves the collector off the carrier
    EXPECT_EQ(s->collector->parent(), gc->wobbleStackersCollector.get());

    // Items arrive one frame apart, so their 0.3 s flights overlap; the wait afterwards outlasts
    // the last of them.
    for (int k = 0; k < 5; ++k) {
        s->ReceiveItem(MakeItem({3, 0, float(k)}, true), true);
        engine.Step();
    }
    StepSeconds(0.4f);
    // Here s is the item's index in the stack. Index 4 would give 2 and is raised to the minimum
    // of 3.
    const float rates[] = {10, 8, 6, 4, 3};  // max(10 - 2 s, 3)
    for (int k = 0; k < 5; ++k) {
        auto* w = items[k]->GetComponent<Wobblinger>();
        ASSERT_TRUE(w->enabled()) << k;
        EXPECT_FLOAT_EQ(w->fixedFollowSpeed, rates[k]) << k;
        EXPECT_FLOAT_EQ(w->offset, 0.5f);
    }

    // The carrier moves; each item closes a rate-times-frame share of its gap.
    carrier->SetPosition({2, 0, 0});
    // Taken after the carrier has moved but before the step, so the gap to the goal is the one
    // that the step works on.
    std::vector<Vec3> before;
    for (SceneObject* item : items) before.push_back(item->position());
    engine.Step();
    const float dt = engine.time().deltaTime();
    for (int k = 0; k < 5; ++k) {
        // Each goal is 0.5 higher than the one below. At 60 frames a second, item 0 with rate 10
        // closes a sixth of its gap in one frame.
        const Vec3 goal = back->position() + Vec3::Up() * (k * 0.5f);
        ExpectNear(items[k]->position(), before[k] + (goal - before[k]) * (rates[k] * dt));
    }

    // A lower item leaves: the others close up (their goal uses the new index).
    SceneObject* bottom = items[0];
    // Switched off before it is detached, so that it no longer follows a stack it has left.
    bottom->GetComponent<Wobblinger>()->SetEnabled(false);
    bottom->SetParent(nullptr);
    const Vec3 p1 = items[1]->position();
    engine.Step();
    const Vec3 goal0 = back->position();
    // Item 1 now aims at the lowest goal but keeps the rate of 8 it received on arrival: the index
    // is looked up anew, the rate is not.
    ExpectNear(items[1]->position(), p1 + (goal0 - p1) * (rates[1] * dt));
    EXPECT_EQ(items[1]->GetComponent<Wobblinger>()->StackIndex(), 0);
}

TEST_F(StackerTest, testing_tools_fill_and_clear_the_collector_at_once) {
    Stacker* s = MakeStacker(1, 1);
    s->testObjectsCount = 4;
    s->Fill();
    EXPECT_EQ(s->collector->childCount(), 4u);
    // Fill tops the collector up to testObjectsCount and does not add that many each time.
    s->Fill();  // already full
    EXPECT_EQ(s->collector->childCount(), 4u);
    s->ReceiveItem(MakeItem({}), false);
    s->ClearAdded();
    // Only the four filled objects go; the item that was received normally stays.
    EXPECT_EQ(s->collector->childCount(), 1u);
    s->Fill();
    s->ClearAll();
    EXPECT_EQ(s->collector->childCount(), 0u);
    EXPECT_TRUE(s->testSpawnedObjectsList.empty());
    // Lets one frame run over the emptied stack.
    engine.Step();
}

}  // namespace
}  // namespace tt

/*
 * Covers the workshop that turns the player's money into furniture boxes. ReceiveItem starts a
 * routine that sends money units flying from the ledger to the workshop; landed units add up in
 * woodReceived, and enough of them start a box that ends up under the stacker's collector. The
 * tests check that no unit is lost or taken twice, also across a restart, and that the boxes move
 * the tutorial on. The workshop is built in code, so it must be placed again at every restart.
 */
#include "houses/furniture_spawner_controller.h"

#include <gtest/gtest.h>

#include "carrying/transfer_fixture.h"
#include "guidance/tutorial_controller.h"
#include "platform/ui/ui_elements.h"
#include "player/player_chooser.h"

namespace tt {
namespace {

// PlaceWorkshop creates new objects and resets the workshop pointer, so a pointer to the workshop
// kept from before a Restart must not be used afterwards.
class WorkshopTest : public TransferFixture {
protected:
    void SetUp() override {
        TransferFixture::SetUp();
        Restart([this] { PlaceWorkshop(); });
    }
    // Before the first frame, at every start: a chosen character and the workshop.
    void PlaceWorkshop() {
        scene().CreateObject("Chooser")->AddComponent<PlayerChooser>()->characterChosen = true;
        // Built under the template root because it is the pattern for the boxes the workshop
        // makes, not a box in the level.
        SceneObject* box = scene().CreateObject("FurnitureBox", scene().templateRoot());
        box->SetTag("Resource_Box");
        auto* r = box->AddComponent<Resource>();
        r->resourceIndex = 1;
        r->isResource = false;

        SceneObject* o = scene().CreateObject("Workshop");
        o->SetPosition({6, 0, 6});
        workshop = o->AddComponent<FurnitureSpawnerController>();
        SceneObject* out = scene().CreateObject("Output", o);
        auto* stack = out->AddComponent<Stacker>();
        stack->collector = scene().CreateObject("Boxes", out);
        workshop->stacker = stack;
        // Read at each placing, so a test that changes unitsPerBox has to restart for it to take
        // effect.
        workshop->woodNeededForOne = unitsPerBox;
        workshop->resourceToSpawn = box;
        workshop->resourceToTake = scene().FindTemplate("MoneyBox");
        workshop->spawnDelay = 0.5f;
        workshop->receiveTime = 0.2f;
        workshop->moneyDropDelay = 0.1f;
        workshop->receivePoint = o;
        SceneObject* label = scene().CreateObject("Label", o);
        workshop->boxAmount = scene().CreateObject("Amount", label)->AddComponent<Text>();
        workshop->costFiller = scene().CreateObject("Filler", o)->AddComponent<Image>();
    }
    size_t Made() { return workshop->stacker->collector->childCount(); }

    int unitsPerBox = 10;
    FurnitureSpawnerController* workshop = nullptr;
};

TEST_F(WorkshopTest, twenty_five_money_make_two_boxes_and_leave_five_units) {
    // UpdateMoneyCount takes a difference, so passing the target minus the current count sets the
    // balance to exactly 25.
    ledger().UpdateMoneyCount(25 - ledger().moneyCount);
    workshop->ReceiveItem();
    int landed = 0;
    int boxesStarted = 0;
    // Both conditions are needed: the balance alone says nothing about units that are still in the
    // air.
    while (ledger().moneyCount > 0 || workshop->moneyInFlight() > 0) {
        const int before = workshop->woodReceived;
        const bool wasProducing = workshop->producing();
        engine().Step();
        // The counter also falls when a box uses up its units, so only the rises are added to the
        // landed total.
        if (workshop->woodReceived > before) landed += workshop->woodReceived - before;
        if (workshop->producing() && !wasProducing) {
            ++boxesStarted;
            // The 10th and the 20th unit start the boxes; each start leaves fewer than 10.
            EXPECT_EQ(landed, 10 * boxesStarted);
            EXPECT_EQ(workshop->boxAmount->text, "0");
        }
        ASSERT_GE(ledger().moneyCount, 0);
        // Ends the loop with a failure if units keep landing without end.
        ASSERT_LT(landed, 100);
    }
    ASSERT_TRUE(StepUntil([&] { return Made() == 2; }, 2));
    StepSeconds(1);
    EXPECT_EQ(landed, 25);
    EXPECT_EQ(ledger().moneyCount, 0);
    EXPECT_EQ(store().GetInt("moneyCount", -1), 0);
    // 25 units less two boxes of 10 leave 5, too few for a third box.
    EXPECT_EQ(workshop->woodReceived, 5);
    EXPECT_EQ(workshop->boxProduced, 2);
    EXPECT_EQ(Made(), 2u);
}

TEST_F(WorkshopTest, flights_longer_than_the_drop_delay_never_take_more_than_the_player_has) {
    // A flight of 1 s against a drop delay of 0.1 s keeps several units in the air at once, so the
    // balance has to be shared between them.
    workshop->receiveTime = 1.0f;
    ledger().UpdateMoneyCount(3 - ledger().moneyCount);
    workshop->ReceiveItem();
    workshop->ReceiveItem();  // two routines side by side
    StepSeconds(0.5f);
    // After half a second no flight has ended, and the two routines together have sent 3 units,
    // not 3 each.
    EXPECT_EQ(workshop->moneyInFlight(), 3);
    StepSeconds(1.5f);
    EXPECT_EQ(ledger().moneyCount, 0);
    EXPECT_EQ(workshop->woodReceived, 3);
}

TEST_F(WorkshopTest, paid_units_not_yet_made_survive_a_restart_and_are_made) {
    ledger().UpdateMoneyCount(15 - ledger().moneyCount);
    workshop->ReceiveItem();
    ASSERT_TRUE(
        StepUntil([&] { return ledger().moneyCount == 0 && !workshop->moneyInFlight(); }, 5));
    ASSERT_TRUE(workshop->producing());  // one box under way, 5 units waiting
    // The saved number still includes the 10 units of the box under way: 10 + 5 = 15. If they were
    // left out, a restart now would lose paid units.
    EXPECT_EQ(store().GetInt("WorkshopwoodReceived", -1), 15);

    Restart([this] { PlaceWorkshop(); });
    EXPECT_EQ(ledger().moneyCount, 0);
    ASSERT_TRUE(StepUntil([&] { return Made() == 1; }, 2));
    // The restored 15 pay for one box, and the 5 left over are saved again once it is made.
    EXPECT_EQ(workshop->woodReceived, 5);
    EXPECT_EQ(store().GetInt("WorkshopwoodReceived", -1), 5);
}

TEST_F(WorkshopTest, units_per_box_below_one_count_as_one) {
    unitsPerBox = 0;
    Restart([this] { PlaceWorkshop(); });
    EXPECT_TRUE(HasWarning("woodNeededForOne = 0"));
    ledger().UpdateMoneyCount(2 - ledger().moneyCount);
    workshop->ReceiveItem();
    // At one unit per box, 2 money make 2 boxes.
    ASSERT_TRUE(StepUntil([&] { return Made() == 2; }, 3));
    EXPECT_EQ(ledger().moneyCount, 0);
}

class WorkshopTutorialTest : public WorkshopTest {
protected:
    // Meant to run inside the Restart callback, after the level has its Tutorial object, so that
    // the points exist when a test searches for the active one.
    void PlaceSteps() {
        SceneObject* tutorial = Find("Tutorial");
        for (int step : {11, 12, 13, 14}) {
            SceneObject* o = scene().CreateObject("Step_" + std::to_string(step), tutorial);
            o->AddComponent<TutorialPoint>()->tutorialPointIndex = step;
        }
    }
    TutorialController& tutorial() { return *TutorialController::instance; }
};

TEST_F(WorkshopTutorialTest, boxes_made_before_step_12_complete_it_and_a_box_in_the_cart_step_13) {
    Restart([this] {
        PlaceWorkshop();
        PlaceSteps();
    });
    ledger().furnitureCapacity = 2;
    tutorial().activeTutorialIndex = 11;
    tutorial().FindActiveTutorialPoint(false);
    ledger().UpdateMoneyCount(20 - ledger().moneyCount);
    workshop->ReceiveItem();
    ASSERT_TRUE(StepUntil([&] { return Made() == 2; }, 6));
    EXPECT_EQ(tutorial().activeTutorialIndex, 11);  // made while step 11 was active

    // Completing step 11 makes step 12 active. The two boxes already stand in the output, so the
    // next frame completes 12 as well without a new box.
    tutorial().OnCompleteTutorialStep(11);
    engine().Step();
    EXPECT_EQ(tutorial().activeTutorialIndex, 13);  // 12 held already
    // Some more frames show that boxes in the output don't count for step 13.
    engine().StepFrames(3);
    EXPECT_EQ(tutorial().activeTutorialIndex, 13);  // no box in the cart yet
    Give(1);
    engine().Step();
    EXPECT_EQ(tutorial().activeTutorialIndex, 14);
    EXPECT_EQ(store().GetInt("activeTutorialIndex", -1), 14);
}

}  // namespace
}  // namespace tt

/*
 * Walks the player's character between a delivery pad and a pick-up pad and checks the trade from
 * end to end: items leave the back, money bundles appear on a pile, and collecting the pile raises
 * the money. The tests change timing and counts through gm(), step the engine until a state is
 * reached, then compare the scene, ledger, HUD and store. The pile's count is kept in the store,
 * so Restart() shows whether it survives. A second fixture loads a level with two buildings and
 * checks that their stored counts stay apart.
 */
#include "sites/exchange_building.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "carrying/stacker.h"
#include "economy_level_fixture.h"

namespace tt {
namespace {

constexpr Vec3 kOnDeliveryPad{0, 0, 8};
constexpr Vec3 kOnPickUpPad{5, 0, 8};
constexpr int kMoneyPickUpMs = 10;  // the fixture's "MoneyPickUp" vibration

class ExchangeBuildingTest : public EconomyLevelTest {
protected:
    // Looked up anew on each call, because Restart() replaces the scene and a kept pointer would
    // dangle.
    ExchangeBuilding* Building() { return Get<ExchangeBuilding>("Exchange"); }
    size_t Pile() { return Find("Exchange/Pile/Bundles")->childCount(); }
    size_t Back() { return player().stacker->collector->childCount(); }
    // An item made from `templateName` at the character's feet, picked up by touch.
    void PickUp(const std::string& templateName) {
        // The template must exist, as the result is dereferenced unchecked. One step lets physics
        // see the touch; callers step on for a moment before they count the back.
        SceneObject* item = scene().Instantiate(*scene().FindTemplate(templateName));
        item->SetPosition(playerObject().position() + Vec3{0, 0.5f, 0});
        engine().Step();
    }
    bool HudBoxShown(const std::string& name) {
        return Find("Canvas/InGamePanel/" + name)->activeSelf();
    }
};

TEST_F(ExchangeBuildingTest, a_mixed_stack_is_paid_per_item_and_the_pile_is_kept_and_collected) {
    for (const char* kind : {"Wood", "Brick", "Wood", "Brick"}) PickUp(kind);
    StepSeconds(0.3f);
    ASSERT_EQ(Back(), 4u);
    EXPECT_EQ(ledger().resourceCount, 4);
    EXPECT_EQ(ledger().woodResources.size(), 2u);
    EXPECT_EQ(ledger().brickResources.size(), 2u);
    EXPECT_EQ(TextOf("Canvas/InGamePanel/WoodBox/Count"), "2");
    EXPECT_EQ(TextOf("Canvas/InGamePanel/BrickBox/Count"), "2");

    // Wood is worth 1 bundle, a brick 3: the four items make 8.
    Teleport(kOnDeliveryPad);
    // Items leave the back before their bundles have all landed, so the pile gets a wait of its
    // own.
    ASSERT_TRUE(StepUntil([&] { return Back() == 0; }, 3));
    ASSERT_TRUE(StepUntil([&] { return Pile() == 8; }, 2));
    // Two more frames would reveal a ninth bundle, which the wait above, ending at exactly 8,
    // cannot.
    engine().StepFrames(2);
    EXPECT_EQ(Pile(), 8u);
    EXPECT_EQ(ledger().resourceCount, 0);
    EXPECT_TRUE(ledger().woodResources.empty());
    EXPECT_TRUE(ledger().brickResources.empty());
    EXPECT_EQ(ledger().resourcesList[0].resourceCount, 0);
    EXPECT_EQ(ledger().resourcesList[2].resourceCount, 0);
    EXPECT_FALSE(HudBoxShown("WoodBox"));
    EXPECT_FALSE(HudBoxShown("BrickBox"));
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(store().GetInt("MoneyCountExchange", -1), 8);
    EXPECT_GE(CountCalls("particles", "Play Puff"), 1u);
    StandAway();
    EXPECT_FALSE(Building()->startExchangingHandle.isRunning());

    Restart();
    engine().StepFrames(2);  // restored bundles join the pile at the end of the first frame
    EXPECT_EQ(Pile(), 8u);
    EXPECT_EQ(store().GetInt("MoneyCountExchange", -1), 8);

    // Once started, the pick-up empties the pile even when the player walks off.
    Teleport(kOnPickUpPad);
    ASSERT_TRUE(StepUntil([&] { return !Building()->moneyGetRoutineFinished; }, 1));
    EXPECT_EQ(TextOf("Player/MoneyText"), "+8");
    StandAway();
    ASSERT_TRUE(StepUntil([&] { return ledger().moneyCount == 8; }, 3));
    // The last bundle's money can be counted before the routine marks itself finished.
    StepSeconds(0.2f);
    EXPECT_TRUE(Building()->moneyGetRoutineFinished);
    EXPECT_EQ(Pile(), 0u);
    EXPECT_EQ(ledger().moneyCount, 8);
    EXPECT_EQ(HudMoney(), "8");
    EXPECT_EQ(store().GetInt("moneyCount", -1), 8);
    EXPECT_EQ(store().GetInt("MoneyCountExchange", -1), 0);
    EXPECT_EQ(Vibrations(kMoneyPickUpMs), 8u);
    EXPECT_EQ(CountCalls("particles", "Play MoneyPickUpParticle"), 8u);

    // A second restart proves that the emptied pile and the paid money were both saved, so the 8
    // bundles are neither lost nor paid twice.
    Restart();
    engine().StepFrames(2);
    EXPECT_EQ(Pile(), 0u);
    EXPECT_EQ(ledger().moneyCount, 8);
}

TEST_F(ExchangeBuildingTest, an_empty_back_shows_the_prices_until_items_arrive) {
    EXPECT_EQ(Find("Exchange/Prices/Entries")->childCount(), 3u);  // one per resource kind
    Teleport(kOnDeliveryPad);
    StepSeconds(0.6f);
    EXPECT_TRUE(Find("Exchange/Prices")->activeSelf());
    EXPECT_EQ(Pile(), 0u);

    PickUp("Brick");
    ASSERT_TRUE(StepUntil([&] { return Back() == 0; }, 1));
    StepSeconds(0.3f);  // the next pass finds the back empty again
    EXPECT_TRUE(Find("Exchange/Prices")->activeSelf());
    StandAway();
    EXPECT_FALSE(Find("Exchange/Prices")->activeSelf());
}

TEST_F(ExchangeBuildingTest, staying_takes_more_items_per_step_and_coming_back_starts_again) {
    // Growth every 0.5 s: the pad fires at 0.5 s with 1 item per step, then 1.0 s and 1.5 s make
    // it 2 and 3. The checks at 0.55 s and 1.6 s sit just past those moments. The back is empty
    // throughout, so the count grows with time and not with deliveries.
    gm().exchangeBuildingManager.duplicationOfMaterialTransferInSeconds = 0.5f;
    Teleport(kOnDeliveryPad);
    StepSeconds(0.55f);  // the pad fires after half a second
    EXPECT_EQ(Building()->perReceiveBoxCount, 1);
    StepSeconds(1.05f);
    EXPECT_EQ(Building()->perReceiveBoxCount, 3);
    StandAway();
    Teleport(kOnDeliveryPad);
    StepSeconds(0.55f);
    EXPECT_EQ(Building()->perReceiveBoxCount, 1);
}

TEST_F(ExchangeBuildingTest, items_per_step_stop_growing_at_the_largest_count_instead_of_wrapping) {
    // 1 << 30 is 1073741824; the first growth step would reach 2147483648, one more than an int
    // holds.
    gm().exchangeBuildingManager.boxCountPerExchange = 1 << 30;
    gm().exchangeBuildingManager.duplicationOfMaterialTransferInSeconds = 0.5f;
    Teleport(kOnDeliveryPad);
    StepSeconds(0.55f + 1.05f);  // the pad, then two growth steps
    EXPECT_EQ(Building()->perReceiveBoxCount, std::numeric_limits<int>::max());
}

TEST_F(ExchangeBuildingTest, a_huge_count_per_step_takes_what_there_is_without_counting_on) {
    store().SetInt("MoneyCountExchange", 3);
    Restart();
    engine().StepFrames(2);
    // Set after the restart, since the level is loaded anew there. The 3 stored bundles and 1 for
    // the wood make 4, so the money must end at 4 however large the counts per step are.
    gm().exchangeBuildingManager.moneyBoxCountPerGet = std::numeric_limits<int>::max();
    gm().exchangeBuildingManager.boxCountPerExchange = std::numeric_limits<int>::max();
    PickUp("Wood");
    StepSeconds(0.3f);
    Teleport(kOnDeliveryPad);
    ASSERT_TRUE(StepUntil([&] { return Back() == 0; }, 2));
    Teleport(kOnPickUpPad);
    ASSERT_TRUE(StepUntil([&] { return ledger().moneyCount == 4; }, 3));
    EXPECT_EQ(Pile(), 0u);
}

TEST_F(ExchangeBuildingTest, bundles_due_for_delivered_items_keep_coming_after_leaving) {
    // Slow enough to leave while bundles are still due. The brick was picked up last and is taken
    // first; its 3 bundles need about 0.9 s, within the 1.2 s waited below. A fourth bundle would
    // mean that the wood was taken too.
    gm().exchangeBuildingManager.delayPerMoneyStack = 0.3f;
    for (const char* kind : {"Wood", "Brick"}) PickUp(kind);
    StepSeconds(0.3f);
    Teleport(kOnDeliveryPad);
    ASSERT_TRUE(StepUntil([&] { return Back() == 1; }, 2));  // the brick is taken
    StandAway();
    EXPECT_LT(Pile(), 3u);
    StepSeconds(1.2f);
    EXPECT_EQ(Pile(), 3u);
    EXPECT_EQ(Back(), 1u);  // the wood stays on the back
}

TEST_F(ExchangeBuildingTest, a_damaged_pile_count_is_held_to_a_number_the_start_can_make) {
    // The number still fits an int, so it is read back as it stands and has to be limited by the
    // building, here to 10000 bundles.
    store().SetInt("MoneyCountExchange", 2000000000);
    Restart();
    engine().StepFrames(2);
    EXPECT_EQ(Pile(), 10000u);
    EXPECT_TRUE(HasWarning("stored pile of 2000000000 bundles"));
}

class TwoExchangeBuildingsTest : public EconomyLevelTest {
protected:
    // The constructor runs before SetUp() opens the level, so the other file name is in place in
    // time.
    TwoExchangeBuildingsTest() { levelFile_ = "two_exchange_buildings.json"; }
    size_t PileA() { return Find("ExchangeA/Pile/Bundles")->childCount(); }
    size_t PileB() { return Find("Island2/ExchangeB/Pile/Bundles")->childCount(); }
    // Must follow each Restart(): ExchangeB sits under Island2, which has to be active before its
    // Start can run and restore the pile.
    void StartAll() {
        Find("Island2")->SetActive(true);
        engine().StepFrames(3);
    }
};

// One shared key would let the two piles overwrite each other; each keeps its own.
TEST_F(TwoExchangeBuildingsTest, each_building_keeps_its_own_pile_across_restarts) {
    StartAll();
    EXPECT_EQ(PileA(), 0u);
    EXPECT_EQ(PileB(), 2u);  // the bundles placed in the level, not twice that
    store().SetInt("MoneyCountExchangeExchangeA", 3);
    store().SetInt("MoneyCountExchangeExchangeB", 5);
    // The first round reads the counts written above, the second what the buildings themselves
    // left in the store. If the 2 placed bundles were added to the stored 5, PileB would show 7.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        Restart();
        StartAll();
        EXPECT_EQ(PileA(), 3u);
        EXPECT_EQ(PileB(), 5u);
        EXPECT_EQ(store().GetInt("MoneyCountExchangeExchangeA", -1), 3);
        EXPECT_EQ(store().GetInt("MoneyCountExchangeExchangeB", -1), 5);
    }
    EXPECT_FALSE(store().HasKey("MoneyCountExchange"));

    // A stored count below what the level places: the collected bundles stay gone.
    store().SetInt("MoneyCountExchangeExchangeB", 1);
    Restart();
    StartAll();
    EXPECT_EQ(PileB(), 1u);
}

}  // namespace
}  // namespace tt

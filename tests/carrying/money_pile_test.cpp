// Money piles of a small level (tests/carrying/fixtures/money_pile_level.json)
// on a real save file: what a stored amount shows, collecting it, feeding it
// from a pad's list, and the gate that closes behind the character.
#include <gtest/gtest.h>

#include <string>

#include "carrying/collider_script.h"
#include "carrying/money_pile.h"
#include "carrying/price_box.h"
#include "platform/physics/volume.h"
#include "platform/ui/input.h"
#include "sites/economy_level_fixture.h"

namespace tt {
namespace {

class MoneyPileTest : public EconomyLevelTest {
protected:
    MoneyPileTest() {
        levelDir_ = "tests/carrying/fixtures/";
        levelFile_ = "money_pile_level.json";
    }
    MoneyPile& pile() { return *Get<MoneyPile>("PileA"); }
    // A restart with `money` stored in the pile.
    void StoreInPile(int money, const std::string& pileName = "PileA") {
        Restart([&] { store().SetInt(pileName, money); });
    }
    size_t ShownMoney() {
        size_t n = 0;
        SceneObject* p = Find("PileA");
        for (size_t i = 0; i < p->childCount(); ++i) n += p->child(i)->activeSelf();
        return n;
    }
    size_t Centres() {
        size_t n = 0;
        for (const auto& root : scene().roots()) n += root->name() == "AAAAAAAA" && !root->destroyQueued();
        return n;
    }
};

TEST_F(MoneyPileTest, the_stored_amount_shows_its_share_of_the_heap) {
    struct Case {
        int money;
        size_t shown;
    };
    // 1000 money is the full heap of ten; a part of it shows that part.
    for (const Case& c : {Case{0, 0}, Case{250, 3}, Case{500, 5}, Case{999, 10}, Case{2500, 10}}) {
        SCOPED_TRACE(c.money);
        StoreInPile(c.money);
        EXPECT_EQ(ShownMoney(), c.shown);
        EXPECT_FLOAT_EQ(pile().fill, c.money / 1000.0f);
    }
}

TEST_F(MoneyPileTest, walking_in_pays_the_pile_once_in_one_save_and_the_heap_shrinks_away) {
    StoreInPile(400);
    ASSERT_EQ(ShownMoney(), 4u);
    Teleport(Find("PileA")->position());
    // Paid at once, before any animation: the ledger and the pile are saved together.
    EXPECT_EQ(ledger().moneyCount, 400);
    EXPECT_EQ(store().GetInt("moneyCount", -1), 400);
    EXPECT_EQ(store().GetInt("PileA", -1), 0);
    EXPECT_EQ(Centres(), 1u);
    // In again during the shrink: nothing more.
    StandAway();
    Teleport(Find("PileA")->position());
    EXPECT_EQ(ledger().moneyCount, 400);
    EXPECT_EQ(Centres(), 1u);
    engine().Step();
    EXPECT_EQ(ShownMoney(), 0u);

    StepSeconds(0.5f);
    EXPECT_EQ(Centres(), 0u);
    EXPECT_EQ(CountCalls("particles", "Play MoneyVfx"), 1u);
    EXPECT_EQ(ledger().moneyCount, 400);

    Restart();
    EXPECT_EQ(ledger().moneyCount, 400);
    EXPECT_EQ(pile().moneyInStack, 0);
    EXPECT_EQ(ShownMoney(), 0u);
}

TEST_F(MoneyPileTest, a_game_closed_during_the_shrink_keeps_the_money_collected) {
    StoreInPile(300);
    Teleport(Find("PileA")->position());
    StepSeconds(0.1f);
    ASSERT_EQ(Centres(), 1u);
    Restart();
    EXPECT_EQ(ledger().moneyCount, 300);
    EXPECT_EQ(pile().moneyInStack, 0);
}

TEST_F(MoneyPileTest, a_pile_with_nothing_in_it_ignores_the_character) {
    Teleport(Find("PileA")->position());
    StepSeconds(0.5f);
    EXPECT_EQ(ledger().moneyCount, 0);
    EXPECT_EQ(Centres(), 0u);
    EXPECT_EQ(CountCalls("particles", "Play MoneyVfx"), 0u);
}

TEST_F(MoneyPileTest, a_pile_without_money_objects_still_pays_what_it_holds) {
    StoreInPile(200, "EmptyPile");
    Teleport(Find("EmptyPile")->position());
    EXPECT_EQ(ledger().moneyCount, 200);
    StepSeconds(0.5f);
    EXPECT_EQ(Centres(), 0u);
    EXPECT_EQ(store().GetInt("EmptyPile", -1), 0);
}

TEST_F(MoneyPileTest, a_pad_list_sets_the_pile_to_its_new_total_and_saves_it) {
    StoreInPile(200);
    ASSERT_EQ(ShownMoney(), 2u);
    Teleport(Find("FeedPad")->position());
    StepSeconds(0.4f);
    EXPECT_EQ(pile().moneyInStack, 300);  // the new total, not 200 + 300
    EXPECT_FLOAT_EQ(pile().fill, 0.5f);   // the share grows by what the list says
    EXPECT_EQ(ShownMoney(), 5u);
    EXPECT_EQ(store().GetInt("PileA", -1), 300);
    Restart();
    EXPECT_EQ(ShownMoney(), 3u);
}

TEST_F(MoneyPileTest, money_objects_stay_turned_a_little_each_after_they_swing_in) {
    StoreInPile(1000);
    StepSeconds(1);
    SceneObject* p = Find("PileA");
    bool someTurned = false;
    for (size_t i = 0; i < p->childCount(); ++i) {
        const float y = p->child(i)->localEulerAngles().y;
        const float turn = y > 180 ? y - 360 : y;
        EXPECT_GE(turn, -10.01f);
        EXPECT_LT(turn, 10);
        someTurned = someTurned || turn != 0;
    }
    EXPECT_TRUE(someTurned);
}

TEST_F(MoneyPileTest, the_gate_lets_the_character_out_once_and_then_stays_solid) {
    auto* gate = Get<ColliderScript>("Gate");
    auto* box = Get<BoxVolume>("Gate");
    ASSERT_TRUE(gate->colliderB);
    // Walking into the gate from the south: it gives way, then closes behind.
    Teleport({0, 0, 4});
    engine().input().SetJoystickAxes({0, 1});
    ASSERT_TRUE(StepUntil([&] { return box->isTrigger; }, 2));
    ASSERT_TRUE(StepUntil([&] { return playerObject().position().z > 7.5f; }, 3));
    engine().input().SetJoystickAxes({});
    StepSeconds(0.2f);
    EXPECT_FALSE(box->isTrigger);
    EXPECT_TRUE(gate->canTrig);
    // From the north it now holds.
    engine().input().SetJoystickAxes({0, -1});
    StepSeconds(1);
    engine().input().SetJoystickAxes({});
    EXPECT_GT(playerObject().position().z, 6.3f);
    EXPECT_FALSE(box->isTrigger);
}

TEST(PriceBoxTest, a_price_reads_as_plain_digits) {
    Engine engine;
    RegisterPlatformTypes();
    RegisterGameTypes();
    Scene& scene = engine.scene();
    SceneObject* entry = scene.CreateObject("Entry");
    auto* box = entry->AddComponent<PriceBox>();
    box->iconImg = scene.CreateObject("Icon", entry)->AddComponent<Image>();
    box->priceTxt = scene.CreateObject("Price", entry)->AddComponent<Text>();
    box->SetUpPricebox("wood", 1500);
    EXPECT_EQ(box->priceTxt->text, "1500");
    EXPECT_EQ(box->iconImg->picture, "wood");
}

}  // namespace
}  // namespace tt

/*
 * Plays building sites in a small level, from the first payment to the finished building. Money
 * moves from the ledger into a site while the player stands on it, the paid amount goes to the
 * store, and a check shortly afterwards swaps the site for what it builds. Restart starts the
 * level again on the same store, so tests prepare stored values or change a site's fields through
 * it and then look at the state after the start. Other tests call the payment directly, to check
 * amounts and flying bundles without waiting for the stream.
 */
#include "sites/construction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "camera/orbicam_controller.h"
#include "economy_level_fixture.h"
#include "guidance/tutorial_controller.h"
#include "platform/camera/virtual_camera.h"
#include "platform/physics/volume.h"
#include "platform/tweens/tween.h"

namespace tt {
namespace {

constexpr Vec3 kOnBridge{10, 0, 0};
constexpr Vec3 kOnGate{-10, 0, 0};

// Sites and the price fill are looked up by path on each call, so a test can go on using these
// helpers after a Restart.
class ConstructionTest : public EconomyLevelTest {
protected:
    Construction* Bridge() { return Get<Construction>("Island1/Bridge"); }
    Construction* Gate() { return Get<Construction>("Island3/Gate"); }
    float BridgeFill() { return Get<Image>("Island1/Bridge/UIBox/PriceBox/Filler")->fillAmount; }
    // The copies of the money-bundle template now in the level.
    std::vector<SceneObject*> Bundles() {
        // Copies are recognised as roots of the scene named MoneyBox. Those already queued for
        // destruction are left out, since they may still be listed among the roots.
        std::vector<SceneObject*> out;
        for (const auto& root : scene().roots())
            if (root->name() == "MoneyBox" && !root->destroyQueued()) out.push_back(root.get());
        return out;
    }
    // In the game the character choice makes the first tutorial search at start.
    static void SearchTutorialAtStart() {
        TutorialController::instance->FindActiveTutorialPoint(true);
    }
};

TEST_F(ConstructionTest, standing_on_a_site_pays_it_in_growing_amounts_until_it_is_built) {
    Restart(SearchTutorialAtStart);
    ledger().UpdateMoneyCount(1000);
    Construction* site = Bridge();
    SceneObject* siteObject = &site->object();
    EXPECT_EQ(TextOf("Island1/Bridge/UIBox/PriceBox/Price"), "100");

    playerObject().SetPosition(kOnBridge);
    // Holds the increase of the paid amount at each frame where it changed, so the growth of the
    // transfers can be checked afterwards.
    std::vector<int> payments;
    int paid = 0;
    bool sawPaidAndPending = false;
    // The limit of 600 frames ends the loop even if the site is never built; the assertion after
    // the loop then reports it.
    for (int frame = 0; frame < 60 * 10 && siteObject->activeSelf(); ++frame) {
        engine().Step();
        if (site->constructionHaveItems != paid) {
            payments.push_back(site->constructionHaveItems - paid);
            paid = site->constructionHaveItems;
            if (payments.size() == 1) {
                // The first transfer comes in the frame of the enter call; 10 money is 5 bundles,
                // launched 1.5 above the character and with nothing left to pick them up.
                std::vector<SceneObject*> bundles = Bundles();
                ASSERT_EQ(bundles.size(), 5u);
                std::vector<Volume*> volumes;
                for (SceneObject* b : bundles) b->GetComponentsInChildren<Volume>(volumes, true);
                for (Volume* v : volumes) EXPECT_FALSE(v->enabled());
                EXPECT_EQ(TextOf("Island1/Bridge/UIBox/PriceBox/Price"), "90");
                EXPECT_TRUE(Find("Island1/Bridge/Hologram")->activeSelf());
            }
        }
        // The full price has been paid but the site is still active: completion comes from a later
        // check, not from the last payment itself. This state must be seen at least once.
        if (paid == 100 && siteObject->activeSelf()) {
            sawPaidAndPending = true;
            EXPECT_EQ(TextOf("Island1/Bridge/UIBox/PriceBox/Price"), "0");
        }
    }
    ASSERT_FALSE(siteObject->activeSelf());
    EXPECT_TRUE(sawPaidAndPending);

    // 10 a transfer for the first real second, then more; the last one is cut to what was missing.
    ASSERT_GE(payments.size(), 7u);
    // The first and the fifth payment are both 10 and, as checked below, amounts don't fall in
    // between, so the first five make up 50 of the 100.
    EXPECT_EQ(payments[0], 10);
    EXPECT_EQ(payments[4], 10);
    EXPECT_EQ(*std::max_element(payments.begin(), payments.end() - 1), 20);
    // The last payment is left out, because it is cut to the remainder and may be smaller than the
    // one before.
    for (size_t i = 1; i + 1 < payments.size(); ++i) EXPECT_GE(payments[i], payments[i - 1]);
    EXPECT_EQ(ledger().moneyCount, 900);
    EXPECT_EQ(HudMoney(), "900");
    EXPECT_EQ(store().GetInt("Island1constructionHaveItems0", -1), 100);
    EXPECT_EQ(store().GetInt("moneyCount", -1), 900);

    // Built: the lists, the punch, the shot with its shake, the push, the reports.
    EXPECT_TRUE(Find("Island1/BridgeBuilt")->activeSelf());
    EXPECT_TRUE(Find("Island1/BridgeScript")->activeSelf());
    EXPECT_FALSE(Find("Island1/Bridge/Hologram")->activeSelf());
    EXPECT_TRUE(Find("Island2Ground")->activeSelf());
    EXPECT_FALSE(Find("Island1/Barrier")->activeSelf());
    // Checked right after the frame that built the site, while the punch, the camera shot and the
    // shake are still running.
    EXPECT_TRUE(engine().tweens().IsTweening(*Find("Island1/BridgeBuilt"), TweenProperty::Scale));
    EXPECT_TRUE(OrbicamController::instance->camTransitionInProgress);
    EXPECT_FLOAT_EQ(Get<VirtualCamera>("CommonCam")->noise.amplitudeGain, 1);
    engine().StepFrames(2);
    EXPECT_FLOAT_EQ(playerObject().position().x, 10);
    // The player stood at z = 0 on the pad, so the new building has pushed them 3 units back along
    // z and left x alone.
    EXPECT_FLOAT_EQ(playerObject().position().z, -3);
    StepSeconds(0.25f);  // the stream sees the finished site at its next transfer step
    EXPECT_FALSE(GameController::instance->isStreaming());
    EXPECT_EQ(CountCalls("analytics", "Event Iteration2_Islands: Island 2"), 1u);
    EXPECT_EQ(CountCalls("analytics", "Event Island Unlocked: 2"), 1u);
    // Finishing the bridge also moves the tutorial on by one point, and the new index is stored so
    // that it outlives a restart.
    EXPECT_EQ(TutorialController::instance->activeTutorialIndex, 1);
    EXPECT_EQ(store().GetInt("activeTutorialIndex", -1), 1);
}

TEST_F(ConstructionTest, a_half_paid_site_is_restored_after_a_restart_and_finishes_off_the_pad) {
    // 40 is less than the price of 100, so the money runs out first and the site stays partly
    // paid.
    ledger().UpdateMoneyCount(40);
    Teleport(kOnBridge);
    ASSERT_TRUE(StepUntil([&] { return ledger().moneyCount == 0; }, 3));
    EXPECT_EQ(Bridge()->constructionHaveItems, 40);
    StandAway();
    StepSeconds(0.5f);  // a completion check for an unpaid site changes nothing
    EXPECT_TRUE(Bridge()->object().activeSelf());

    // The same store is read again: 40 of 100 paid leaves a price of 60.
    Restart();
    EXPECT_EQ(Bridge()->constructionHaveItems, 40);
    EXPECT_EQ(TextOf("Island1/Bridge/UIBox/PriceBox/Price"), "60");
    // The fill needs a moment to reach its share, 40 / 100 = 0.4, so it isn't read straight after
    // the start.
    StepSeconds(0.3f);
    EXPECT_FLOAT_EQ(BridgeFill(), 0.4f);
    EXPECT_FALSE(Find("Island1/BridgeBuilt")->activeSelf());

    // Stepping off right after the last payment: the pending check still builds it.
    ledger().UpdateMoneyCount(60);
    Teleport(kOnBridge);
    ASSERT_TRUE(StepUntil([&] { return Bridge()->constructionHaveItems == 100; }, 5));
    StandAway();
    // Right after the last payment the site still stands, although nobody is on it any more; the
    // check that builds it runs within the next 0.3 s.
    EXPECT_TRUE(Bridge()->object().activeSelf());
    StepSeconds(0.3f);
    EXPECT_FALSE(Bridge()->object().activeSelf());
    EXPECT_TRUE(Find("Island1/BridgeBuilt")->activeSelf());
}

TEST_F(ConstructionTest, a_paid_site_starts_built_without_effects_and_reports_again) {
    // The stored amount equals the price, so the site is complete before anyone steps on it.
    store().SetInt("Island1constructionHaveItems0", 100);
    const Vec3 nearBuilt{10, 0, 2.5f};  // within the push distance, off the site's volume
    Restart([&] {
        PlayerController::instance->object().SetPosition(nearBuilt);
        SearchTutorialAtStart();
    });
    EXPECT_FALSE(Bridge()->object().activeSelf());
    EXPECT_TRUE(Find("Island1/BridgeBuilt")->activeSelf());
    EXPECT_TRUE(Find("Island2Ground")->activeSelf());
    EXPECT_FALSE(Find("Island1/Barrier")->activeSelf());
    EXPECT_FALSE(engine().tweens().IsTweening(*Find("Island1/BridgeBuilt")));
    EXPECT_FALSE(OrbicamController::instance->camTransitionInProgress);
    EXPECT_FLOAT_EQ(Get<VirtualCamera>("CommonCam")->noise.amplitudeGain, 0);
    engine().StepFrames(3);
    // Staying at 2.5 shows that a site built at the start doesn't push a player who stands close
    // to it, unlike one finished in play.
    EXPECT_FLOAT_EQ(playerObject().position().z, 2.5f);
    EXPECT_EQ(CountCalls("analytics", "Event Iteration2_Islands: Island 2"), 1u);
    EXPECT_EQ(CountCalls("analytics", "Event Island Unlocked: 2"), 1u);
    EXPECT_EQ(TutorialController::instance->activeTutorialIndex, 1);

    Restart();  // reported again at every start
    EXPECT_EQ(CountCalls("analytics", "Event Iteration2_Islands: Island 2"), 1u);
}

TEST_F(ConstructionTest, a_locked_site_shows_its_level_and_takes_nothing) {
    ledger().UpdateMoneyCount(100);
    EXPECT_TRUE(Find("Island3/Gate/UIBox/LockBox")->activeSelf());
    EXPECT_FALSE(Find("Island3/Gate/UIBox/PriceBox")->activeSelf());
    EXPECT_EQ(TextOf("Island3/Gate/UIBox/LockBox/Level"), "Lvl. 3");
    Teleport(kOnGate);
    StepSeconds(2);
    EXPECT_EQ(ledger().moneyCount, 100);
    EXPECT_EQ(Gate()->constructionHaveItems, 0);
    EXPECT_FALSE(Gate()->unlocked);
    // A visit to a locked site leaves no trace in the store: neither the flag nor a paid amount is
    // written.
    EXPECT_FALSE(store().HasKey("Island3unlocked"));
    EXPECT_FALSE(store().HasKey("Island3constructionHaveItems1"));
}

TEST_F(ConstructionTest, a_site_that_needs_level_0_unlocks_at_start_and_stores_it) {
    // The level is changed within the restart's setup, because the site decides about its lock
    // when it starts.
    Restart([&] { Gate()->unlockLevelIndex = 0; });
    EXPECT_TRUE(Gate()->unlocked);
    EXPECT_EQ(store().GetInt("Island3unlocked", 0), 1);
    EXPECT_FALSE(Find("Island3/Gate/UIBox/LockBox")->activeSelf());
    EXPECT_TRUE(Find("Island3/Gate/UIBox/PriceBox")->activeSelf());
}

// Unlocked through its stored flag while its level is not reached, the site
// takes money; it shows its price rather than a lock it does not have.
TEST_F(ConstructionTest, a_site_unlocked_by_its_stored_flag_shows_its_price_and_is_paid) {
    store().SetInt("Island3unlocked", 1);
    Restart();
    EXPECT_TRUE(Gate()->unlocked);
    EXPECT_FALSE(Find("Island3/Gate/UIBox/LockBox")->activeSelf());
    EXPECT_TRUE(Find("Island3/Gate/UIBox/PriceBox")->activeSelf());
    ledger().UpdateMoneyCount(20);
    Teleport(kOnGate);
    StepSeconds(1);
    // The paid amount stops at the 20 the player had, which shows that the stored flag alone is
    // enough to open the site for payment.
    EXPECT_EQ(Gate()->constructionHaveItems, 20);
}

TEST_F(ConstructionTest, a_site_without_a_price_is_built_at_start_with_a_full_fill) {
    // A negative price has to act like 0: the label shows 0 instead of -5, and the fill ends full
    // although there is no price to take a share of.
    for (int price : {0, -5}) {
        SCOPED_TRACE(price);
        // Clearing the store keeps what the first price saved from deciding the second run.
        store().DeleteAll();
        Restart([&] { Bridge()->constructionPrice = price; });
        EXPECT_FALSE(Bridge()->object().activeSelf());
        EXPECT_TRUE(Find("Island1/BridgeBuilt")->activeSelf());
        EXPECT_EQ(TextOf("Island1/Bridge/UIBox/PriceBox/Price"), "0");
        StepSeconds(0.3f);
        EXPECT_FLOAT_EQ(BridgeFill(), 1);
    }
}

TEST_F(ConstructionTest, a_damaged_paid_amount_counts_as_nothing_paid) {
    // Taken as it stands, -40 would raise the remaining price to 140. It counts as 0 instead, and
    // the warning names the value and its key.
    store().SetInt("Island1constructionHaveItems0", -40);
    Restart();
    EXPECT_EQ(Bridge()->constructionHaveItems, 0);
    EXPECT_EQ(TextOf("Island1/Bridge/UIBox/PriceBox/Price"), "100");
    EXPECT_TRUE(HasWarning("Saved value -40 (int) of \"Island1constructionHaveItems0\""));
}

TEST_F(ConstructionTest, a_payment_is_cut_to_the_money_and_flies_at_most_five_bundles) {
    struct Case {
        int money, value, taken, bundles;
    };
    // With 3 money a payment of 10 shrinks to 3 and flies 3 bundles; a payment of 40 is taken in
    // full but flies just 5; with no money nothing is taken and nothing flies.
    for (const Case& c : {Case{3, 10, 3, 3}, Case{100, 40, 40, 5}, Case{0, 10, 0, 0}}) {
        SCOPED_TRACE(c.money);
        store().DeleteAll();
        Restart();
        ledger().UpdateMoneyCount(c.money);
        // The direct call makes exactly one payment, free of the stream's timing and growth.
        Bridge()->AddMoneyToConstruction(c.value, Bridge()->object().position());
        EXPECT_EQ(Bridge()->constructionHaveItems, c.taken);
        EXPECT_EQ(ledger().moneyCount, c.money - c.taken);
        EXPECT_EQ(Bundles().size(), static_cast<size_t>(c.bundles));
        // A payment of 0 still stores the amount.
        EXPECT_EQ(store().GetInt("Island1constructionHaveItems0", -1), c.taken);
    }
}

TEST_F(ConstructionTest, bundles_leave_from_above_the_carrier_the_joystick_drives) {
    struct Case {
        int activePlayerIndex;
        Vec3 start;
    };
    // The starting points are where the two carriers stand, raised by 1.5. The player is moved
    // away first, so the bundles can't be mistaken for starting at the site.
    for (const Case& c : {Case{0, {0, 1.5f, -10}}, Case{1, {20, 1.5f, 20}}}) {
        SCOPED_TRACE(c.activePlayerIndex);
        store().DeleteAll();
        Restart();
        StandAway();
        // Switching the index alone moves the starting point, so the payment must look up the
        // active carrier when it is made.
        GameController::instance->activePlayerIndex = c.activePlayerIndex;
        ledger().UpdateMoneyCount(10);
        Bridge()->AddMoneyToConstruction(2, Bridge()->object().position());
        std::vector<SceneObject*> bundles = Bundles();
        ASSERT_EQ(bundles.size(), 2u);
        for (SceneObject* b : bundles) {
            EXPECT_NEAR(b->position().x, c.start.x, 1e-3f);
            EXPECT_NEAR(b->position().y, c.start.y, 0.1f);
            EXPECT_NEAR(b->position().z, c.start.z, 1e-3f);
        }
    }
}

TEST(ConstructionKeys, sites_sharing_a_parent_keep_their_own_unlock_flags) {
    // This test builds its scene by hand without the level fixture, so it registers the component
    // types itself.
    RegisterPlatformTypes();
    RegisterGameTypes();
    Engine engine;
    Scene& scene = engine.scene();
    SceneObject* plot = scene.CreateObject("Plot");
    auto* first = scene.CreateObject("SiteA", plot)->AddComponent<Construction>();
    first->constructionId = 4;
    SceneObject* lone = scene.CreateObject("Lone");
    auto* single = scene.CreateObject("SiteC", lone)->AddComponent<Construction>();
    single->constructionId = 6;
    // As the one site under Plot, it uses the key without an id. The same call gives Plotunlocked4
    // once a second site joins, so the key depends on the siblings present when it is asked for.
    EXPECT_EQ(first->UnlockedKey(), "Plotunlocked");
    auto* second = scene.CreateObject("SiteB", plot)->AddComponent<Construction>();
    second->constructionId = 5;
    EXPECT_EQ(first->UnlockedKey(), "Plotunlocked4");
    EXPECT_EQ(second->UnlockedKey(), "Plotunlocked5");
    // The paid amount's key ends in the site's id, as does the one for the single site under
    // Island1 in the tests above.
    EXPECT_EQ(second->HaveItemsKey(), "PlotconstructionHaveItems5");
    // A site with a parent to itself keeps the short key, whatever happens under other parents.
    EXPECT_EQ(single->UnlockedKey(), "Loneunlocked");
}

}  // namespace
}  // namespace tt

/*
 * Tests the controller that streams money into a construction site, restores progress at start,
 * counts completed tasks, pops objects and answers developer keys. FakeSite and FakeGuide record
 * what the controller asks of them, so the tests can compare amounts, times and call order. A
 * stream begins with Enter, waits out a delay in game time, then pays and grows in real time until
 * it is stopped or its site goes inactive. The balance is in the shared ledger, which FakeSite
 * lowers itself.
 */
#include "core/game_controller.h"
#include "core/settings.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/ceo_guide.h"
#include "core/game_scene_fixture.h"
#include "core/money_receiver.h"
#include "platform/base/time.h"
#include "platform/store/store.h"
#include "platform/tweens/tween.h"
#include "platform/ui/input.h"

namespace tt {
namespace {

// A construction site that records what the stream pays it and takes it from the ledger.
class FakeSite : public ComponentOf<FakeSite>, public MoneyReceiver {
public:
    TT_COMPONENT(FakeSite);
    struct Transfer {
        double realtime;
        int value;
    };
    std::vector<Transfer> transfers;
    void AddMoneyToConstruction(int value, Vec3) override {
        // Stamped in real time, because the spacing of transfers is measured in real seconds at
        // every game speed.
        transfers.push_back({engine().time().realtime(), value});
        GameManager::instance->resourcesManager.UpdateMoneyCount(-value);
    }
};

// The guide with one selected task; records what the controller asked of it.
class FakeGuide : public ComponentOf<FakeGuide>, public CeoGuide {
public:
    TT_COMPONENT(FakeGuide);
    std::vector<std::string> calls;
    // Matches the leading 2 of the store key that the task test reads.
    int ceoTaskIndex = 2;
    bool hasTask = true;
    int completed = 0;
    void CheckThings() override { calls.push_back("CheckThings"); }
    void ChooseTask() override { calls.push_back("ChooseTask"); }
    void Check_CEO_TaskStart() override { calls.push_back("Check_CEO_TaskStart"); }
    int CurrentCeoTaskIndex() const override { return ceoTaskIndex; }
    // Hands out the counter itself so that the controller can raise it in place; null means that
    // no task is selected.
    int* SelectedTaskCompletedCount() override { return hasTask ? &completed : nullptr; }
};

class GameControllerTest : public GameSceneFixture {
protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        site = scene().CreateObject("Site")->AddComponent<FakeSite>();
        // A reference, so that the settings reach the manager and not a copy.
        ConstructionManager& c = gm->constructionManager;
        c.delayOnMoneyDropStartInConstruction = 1;  // game seconds
        c.sendMoneyEverySeconds = 0.4f;             // real seconds
        c.duplicationOfMoneyTransferInSeconds = 1;  // real seconds
        c.moneyCountPerTransfer = 10;
        // Ample for the small transfers of the timing tests; the test without money sets it to 0.
        ledger().moneyCount = 100000;
    }
    void Enter() { gc->StartBuildingConstruction(*site, site->object().position()); }
    std::vector<int> Values() const {
        std::vector<int> v;
        for (auto& t : site->transfers) v.push_back(t.value);
        return v;
    }
    void StepReal(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += engine.fixedStep()) engine.Step();
    }

    FakeSite* site = nullptr;
};

TEST_F(GameControllerTest, money_stream_waits_in_game_time_and_pays_and_grows_in_real_time) {
    const float frame = 1.0f / 60.0f;
    for (float scale : {1.0f, 3.0f}) {
        SCOPED_TRACE(scale);
        engine.Step();
        // Both speeds share one site, so the records of the first round must go before the second.
        site->transfers.clear();
        engine.time().SetTimeScale(scale);
        const double entered = engine.time().realtime();
        Enter();
        // The delay of one game second takes 1/3 real second at speed 3. The 1.75 s after it cover
        // transfers at 0, 0.4, 0.8, 1.2 and 1.6 s; a sixth would be due at 2.0.
        StepReal(1.0f / scale + 1.75f);
        gc->StopBuildingConstruction();

        ASSERT_GE(site->transfers.size(), 5u);
        EXPECT_NEAR(site->transfers[0].realtime - entered, 1.0 / scale, frame + 1e-4);
        for (size_t i = 1; i < 5; ++i)
            EXPECT_NEAR(site->transfers[i].realtime - site->transfers[i - 1].realtime, 0.4,
                        frame + 1e-4);
        // Growth by one step after each whole real second since the first transfer.
        const std::vector<int> values = Values();
        // The amount grows at 1.0 s, between the transfers at 0.8 and 1.2 s, so three pay 10 and
        // two pay 20.
        EXPECT_EQ(std::vector<int>(values.begin(), values.begin() + 5),
                  (std::vector<int>{10, 10, 10, 20, 20}));
        engine.time().SetTimeScale(1);
    }
}

TEST_F(GameControllerTest, without_a_delay_the_first_transfer_is_made_by_the_enter_call) {
    gm->constructionManager.delayOnMoneyDropStartInConstruction = 0;
    engine.Step();
    Enter();
    // Checked with no step in between, so the transfer has to happen inside the call.
    EXPECT_EQ(Values(), std::vector<int>{10});
    EXPECT_TRUE(gc->isStreaming());
}

TEST_F(GameControllerTest, re_entering_a_site_restarts_the_delay_and_the_amount) {
    engine.Step();
    Enter();
    StepReal(1.0f + 3.3f);  // the delay, then three growth intervals and a transfer
    ASSERT_FALSE(site->transfers.empty());
    // Growth at 1, 2 and 3 s adds 10 each time, so the transfer at 3.2 s is the first to pay 40.
    EXPECT_EQ(site->transfers.back().value, 40);
    gc->StopBuildingConstruction();
    EXPECT_FALSE(gc->isStreaming());
    EXPECT_EQ(gc->perReceiveMoneyCount, 40);  // keeps its last value

    site->transfers.clear();
    Enter();
    StepReal(0.9f);
    EXPECT_TRUE(site->transfers.empty());  // the delay again
    StepReal(0.2f);
    // 1.1 s in all is just past the delay: one transfer, back at 10 instead of the 40 left over
    // from before.
    EXPECT_EQ(Values(), std::vector<int>{10});
}

TEST_F(GameControllerTest, a_growing_transfer_stops_at_the_largest_amount_instead_of_wrapping) {
    // The first growth step would already reach 2 to the power of 31, one more than an int can
    // hold; the second checks that the amount stays at the limit.
    gm->constructionManager.moneyCountPerTransfer = 1 << 30;
    engine.Step();
    Enter();
    StepReal(1.0f + 2.1f);  // the delay, then two growth steps
    EXPECT_EQ(gc->perReceiveMoneyCount, std::numeric_limits<int>::max());
}

TEST_F(GameControllerTest, a_second_site_entered_while_streaming_gets_nothing) {
    gm->constructionManager.delayOnMoneyDropStartInConstruction = 0;
    engine.Step();
    auto* other = scene().CreateObject("Other")->AddComponent<FakeSite>();
    Enter();
    gc->StartBuildingConstruction(*other, {});
    StepReal(1);
    EXPECT_TRUE(other->transfers.empty());
    // The refused call must not disturb the stream that was already running.
    EXPECT_GT(site->transfers.size(), 1u);
}

TEST_F(GameControllerTest, with_no_money_the_stream_waits_and_resumes_when_money_comes) {
    gm->constructionManager.delayOnMoneyDropStartInConstruction = 0;
    engine.Step();
    ledger().moneyCount = 0;
    Enter();
    StepReal(1);
    EXPECT_TRUE(site->transfers.empty());
    EXPECT_TRUE(gc->isStreaming());
    ledger().UpdateMoneyCount(5);
    // Slightly more than one 0.4 s interval, so the waiting stream gets exactly one chance to pay.
    StepReal(0.45f);
    EXPECT_EQ(site->transfers.size(), 1u);
}

TEST_F(GameControllerTest, a_finished_site_stops_the_stream_at_the_next_transfer_step) {
    gm->constructionManager.delayOnMoneyDropStartInConstruction = 0;
    engine.Step();
    Enter();
    site->object().SetActive(false);  // a paid site deactivates itself
    // Deactivation alone ends nothing; the stream notices it at its next transfer step, 0.4 s
    // later.
    EXPECT_TRUE(gc->isStreaming());
    StepReal(0.45f);
    EXPECT_FALSE(gc->isStreaming());
    const size_t transfers = site->transfers.size();
    const int amount = gc->perReceiveMoneyCount;
    StepReal(2);  // the growth stopped with it
    EXPECT_EQ(site->transfers.size(), transfers);
    EXPECT_EQ(gc->perReceiveMoneyCount, amount);

    site->object().SetActive(true);
    Enter();  // a new stream may start
    EXPECT_TRUE(gc->isStreaming());
}

TEST_F(GameControllerTest, start_restores_the_house_count_and_asks_the_guide_in_order) {
    auto* guide = scene().CreateObject("CEO")->AddComponent<FakeGuide>();
    gc->ceo = &guide->object();
    // Differs from the stored 3, so the check below can pass only if the stored value was loaded.
    gc->houseIndex = 1;
    engine.store().SetInt("houseIndex", 3);
    engine.Step();
    EXPECT_EQ(gc->houseIndex, 3);
    EXPECT_EQ(guide->calls, (std::vector<std::string>{"CheckThings", "ChooseTask"}));
}

TEST_F(GameControllerTest, a_completed_task_is_counted_for_the_current_task_only) {
    auto* guide = scene().CreateObject("CEO")->AddComponent<FakeGuide>();
    gc->ceo = &guide->object();
    engine.Step();
    // Drops the calls made during Start, so that only those caused by a completed task remain.
    guide->calls.clear();

    gc->StartCeoTaskByDelay(5, 0);  // another task
    guide->hasTask = false;
    gc->StartCeoTaskByDelay(2, 0);  // no task selected
    guide->hasTask = true;
    engine.Step();
    EXPECT_EQ(guide->completed, 0);
    EXPECT_TRUE(guide->calls.empty());
    // Neither rejected call may leave a saved count behind.
    EXPECT_FALSE(engine.store().HasKey("2completed_tasksCountToStartThisTask"));

    engine.time().SetTimeScale(2);
    gc->StartCeoTaskByDelay(2, 1);  // one game second: half a real second at speed 2
    // 0.45 s is just before the half second at which the task counts, and the further 0.1 s is
    // just after it.
    StepReal(0.45f);
    EXPECT_EQ(guide->completed, 0);
    StepReal(0.1f);
    EXPECT_EQ(guide->completed, 1);
    EXPECT_EQ(engine.store().GetInt("2completed_tasksCountToStartThisTask", -1), 1);
    EXPECT_EQ(guide->calls, std::vector<std::string>{"Check_CEO_TaskStart"});
}

TEST_F(GameControllerTest, pop_tween_scales_out_and_back_and_skips_a_tweening_object) {
    engine.Step();
    SceneObject* cart = scene().CreateObject("Cart");
    GameController::CircScaleTween(*cart, Vec3::One(), 0.8f, Ease::InCirc);
    StepReal(0.1f);
    EXPECT_NEAR(cart->localScale().x, 0.8f, 1e-4f);
    // A second pop while the first still runs changes nothing.
    GameController::CircScaleTween(*cart, Vec3::One() * 2, 1.3f, Ease::Linear);
    StepReal(0.15f);
    EXPECT_NEAR(cart->localScale().x, 1.0f, 1e-4f);
    EXPECT_FALSE(engine.tweens().IsTweening(*cart));

    SceneObject* busy = scene().CreateObject("Busy");
    // A move that lasts longer than the 0.3 s wait: any running tween blocks the pop, not just a
    // scale.
    engine.tweens().Move(*busy, {0, 5, 0}, 1);
    GameController::CircScaleTween(*busy, Vec3::One(), 1.3f, Ease::InCirc);
    StepReal(0.3f);
    EXPECT_EQ(busy->localScale(), Vec3::One());
}

TEST_F(GameControllerTest,
       developer_keys_show_the_rent_money_and_speed_up_loading_in_developer_mode) {
    SceneObject* rent = scene().CreateObject("RentMoney");
    rent->SetActive(false);
    gc->chasartaviRentMoney = rent;
    engine.Step();
    engine.input().PressKey("Space");
    engine.Step();
    // The same key works below once developer mode is forced, so the mode alone makes the
    // difference.
    EXPECT_FALSE(rent->activeSelf()) << "a player's keyboard has no developer keys";

    Settings::developerModeForced = true;
    engine.input().PressKey("Space");
    engine.Step();
    EXPECT_TRUE(rent->activeSelf());

    engine.input().PressKey("B");
    engine.Step();
    EXPECT_EQ(ledger().resourceCapacity, 1000);
    EXPECT_EQ(engine.time().timeScale(), 3);
    EXPECT_EQ(speedLabel->text, "x1");
    // The flag is static and outlives the fixture, so it has to be put back for the tests that
    // follow.
    Settings::developerModeForced = false;
}

}  // namespace
}  // namespace tt

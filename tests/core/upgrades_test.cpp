/*
 * Plays through the upgrade shop in a full level: the player earns money, stands on the pad, buys
 * levels with the panel's buttons and walks away. The level fixture supplies the scene, the money
 * ledger, the store and the recorded device calls. Teleporting to the pad opens the panel, a click
 * spends money and raises a stat, and StandAway() followed by half a second closes it. Restart()
 * then shows what the store brings back, including stored values that are out of range or have no
 * bought level.
 */
#include <gtest/gtest.h>

#include <string>

#include "feedback/upgrade_btn.h"
#include "feedback/upgrade_panel.h"
#include "platform/camera/virtual_camera.h"
#include "platform/tweens/tween.h"
#include "sites/economy_level_fixture.h"
#include "sites/upgrade_building.h"

namespace tt {
namespace {

constexpr Vec3 kOnUpgradePad{-12, 0, 8};
constexpr int kBuildingMs = 20;  // the fixture's "Building" vibration
// The button background takes one of these: usable, held down, or not for sale because money is
// short or the last level is reached.
const Color kNormal{1, 1, 1, 1};
const Color kPressed{0.8f, 0.8f, 0.8f, 1};
const Color kGrey{0.4f, 0.4f, 0.4f, 1};

class UpgradesTest : public EconomyLevelTest {
protected:
    // The helpers look objects up by path on each call, so they also work on the level built by a
    // Restart().
    UpgradePanel& Panel() { return *Get<UpgradePanel>("Canvas/InGamePanel/UpgradePanel"); }
    bool PanelShown() { return Find("Canvas/InGamePanel/UpgradePanel")->activeSelf(); }
    // at() throws when the panel offers fewer buttons, instead of reading past the end of the
    // list.
    UpgradeBtn& Btn(size_t i) { return *Panel().upgradeBtnsList.at(i); }
    // "Speed    1/3 BUY 20": what a button shows.
    std::string Shows(size_t i) {
        UpgradeBtn& b = Btn(i);
        return b.upgradeStatusTxt->text + " " + b.lvlTxt->text + " " + b.priceTxt->text;
    }
    void Click(size_t i) {
        // The three steps of a tap are separate calls. Press() and Release() change the colour,
        // and Click() does the buying, which is why a test can press and release without spending
        // money.
        Button* button = Btn(i).object().GetComponent<Button>();
        button->Press();
        button->Release();
        button->Click();
    }
    Color Background(size_t i) { return Btn(i).bgImg->color; }
    float Speed() { return gm().movementManager.playerMoveSpeed; }
    int Capacity() { return ledger().resourceCapacity; }
};

TEST_F(UpgradesTest, both_upgrades_are_bought_to_their_last_level_and_kept_after_a_restart) {
    // 100 pays for both upgrades exactly: 10 + 20 + 30 = 60 for speed and 15 + 25 = 40 for
    // capacity.
    ledger().UpdateMoneyCount(100);
    // The hand is switched on so that its hiding, when the panel closes, can be seen at the end of
    // the test.
    Find("Canvas/InGamePanel/UpgradePanel/Hand")->SetActive(true);
    StepSeconds(0.3f);  // the building's pop at start is over
    Teleport(kOnUpgradePad);
    ASSERT_TRUE(PanelShown());
    ASSERT_EQ(Panel().upgradeBtnsList.size(), 2u);  // building 0 offers speed and capacity
    EXPECT_EQ(Shows(0), "Speed    0/3 BUY 10");
    EXPECT_EQ(Shows(1), "Capacity    0/2 BUY 15");
    EXPECT_EQ(Btn(0).bgImg->picture, "speed_bg");
    EXPECT_EQ(Find("Canvas/InGamePanel/UpgradePanel/Buttons")
                  ->child(0)
                  ->Find("Body/IconHolder")
                  ->childCount(),
              1u);
    // The camera is checked one frame after the panel opens: it takes priority 1 and stands at the
    // shop's camera spot.
    engine().Step();
    EXPECT_EQ(Get<VirtualCamera>("CommonCam")->priority, 1);
    EXPECT_EQ(Get<VirtualCamera>("CommonCam")->object().position(),
              Find("UpgradeShop/CameraSpot")->position());

    // Pressing a usable button darkens it; releasing brings its colour back at once.
    Btn(0).object().GetComponent<Button>()->Press();
    // The darkening gets time to finish before the colours are compared exactly. The release below
    // is checked without a step in between.
    StepSeconds(0.25f);
    EXPECT_EQ(Background(0), kPressed);
    Btn(0).object().GetComponent<Button>()->Release();
    EXPECT_EQ(Background(0), kNormal);

    const char* speedSteps[] = {"Speed    1/3 BUY 20", "Speed    2/3 BUY 30", "Speed    3/3 MAX"};
    // The base speed is 5, and the levels add 1, 1.5 and 2. defaultSpeed has to move along with
    // the current speed.
    const float speeds[] = {6, 7.5f, 9.5f};
    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE(level);
        Click(0);
        EXPECT_EQ(Shows(0), speedSteps[level]);
        EXPECT_FLOAT_EQ(Speed(), speeds[level]);
        EXPECT_FLOAT_EQ(gm().movementManager.defaultSpeed, speeds[level]);
    }
    EXPECT_EQ(ledger().moneyCount, 40);
    EXPECT_FALSE(Btn(0).interactable);
    EXPECT_EQ(Background(0), kGrey);
    Click(0);  // a greyed button does nothing
    EXPECT_EQ(ledger().moneyCount, 40);

    Click(1);  // an increase of 2.9 adds 2
    EXPECT_EQ(Capacity(), 12);
    EXPECT_EQ(Shows(1), "Capacity    1/2 BUY 25");
    EXPECT_EQ(ledger().moneyCount, 25);
    EXPECT_TRUE(Btn(1).interactable);  // exactly the price is enough
    Click(1);
    EXPECT_EQ(Capacity(), 15);
    EXPECT_EQ(Shows(1), "Capacity    2/2 MAX");
    EXPECT_EQ(ledger().moneyCount, 0);
    EXPECT_EQ(HudMoney(), "0");
    for (size_t i : {0u, 1u}) {
        EXPECT_FALSE(Btn(i).interactable);
        EXPECT_EQ(Background(i), kGrey);
    }
    // Three speed and two capacity purchases make five vibrations. The click on the greyed button
    // has added neither a particle nor a vibration.
    EXPECT_EQ(CountCalls("particles", "Play UpgradeParticle"), 3u);
    EXPECT_EQ(CountCalls("particles", "Play CapacityParticle"), 2u);
    EXPECT_EQ(Vibrations(kBuildingMs), 5u);
    // The stored index is that of the last bought level, counted from 0, so 3/3 is stored as 2 and
    // 2/2 as 1. The fallback -9 cannot be mistaken for a stored result.
    EXPECT_EQ(store().GetInt("SpeedupgradeIndex", -9), 2);
    EXPECT_FLOAT_EQ(store().GetFloat("Speed", -9), 9.5f);
    EXPECT_EQ(store().GetInt("CapacityupgradeIndex", -9), 1);
    EXPECT_EQ(store().GetInt("Capacity", -9), 15);
    EXPECT_EQ(store().GetInt("moneyCount", -9), 0);

    // Leaving plays "Leave"; its end hides the hand and the panel; the camera comes back.
    StandAway();
    StepSeconds(0.5f);
    EXPECT_FALSE(PanelShown());
    EXPECT_FALSE(Find("Canvas/InGamePanel/UpgradePanel/Hand")->activeSelf());
    EXPECT_EQ(Get<VirtualCamera>("CommonCam")->priority, 0);

    Restart();
    EXPECT_FLOAT_EQ(Speed(), 9.5f);
    EXPECT_EQ(Capacity(), 15);
    EXPECT_EQ(gm().upgradeStats[0].upgradeIndex, 2);
    EXPECT_EQ(gm().upgradeStats[1].upgradeIndex, 1);
    Teleport(kOnUpgradePad);
    EXPECT_EQ(Shows(0), "Speed    3/3 MAX");
    EXPECT_EQ(Shows(1), "Capacity    2/2 MAX");
}

TEST_F(UpgradesTest, a_stored_value_counts_only_once_a_level_is_bought) {
    // Values without a stored level index are ignored, so the base speed 5 and base capacity 10
    // stay in force.
    store().SetFloat("Speed", 99);
    store().SetInt("Capacity", 99);
    Restart();
    EXPECT_FLOAT_EQ(Speed(), 5);
    EXPECT_EQ(Capacity(), 10);

    // Index 0 means the first level is bought, and now the stored speed of 99 counts. Capacity
    // still has no index and stays at 10.
    store().SetInt("SpeedupgradeIndex", 0);
    Restart();
    EXPECT_FLOAT_EQ(Speed(), 99);
    EXPECT_EQ(Capacity(), 10);
}

TEST_F(UpgradesTest, a_stored_level_outside_the_levels_is_held_to_them) {
    // -1 stands for nothing bought, so -7 is raised to -1 and reported. Capacity has two levels,
    // so 10 is lowered to the last index, 1.
    store().SetInt("SpeedupgradeIndex", -7);
    store().SetInt("CapacityupgradeIndex", 10);
    store().SetInt("Capacity", 14);
    Restart();
    EXPECT_TRUE(HasWarning("Saved value -7 (int) of \"SpeedupgradeIndex\""));
    EXPECT_EQ(gm().upgradeStats[0].upgradeIndex, -1);
    EXPECT_EQ(gm().upgradeStats[1].upgradeIndex, 1);
    // Buying both levels would give 15, so 14 shows that the stored number is used as it is and
    // not added up again from the levels.
    EXPECT_EQ(Capacity(), 14);
    ledger().UpdateMoneyCount(100);
    Teleport(kOnUpgradePad);
    EXPECT_EQ(Shows(0), "Speed    0/3 BUY 10");
    EXPECT_EQ(Shows(1), "Capacity    2/2 MAX");
}

TEST_F(UpgradesTest, money_spent_since_the_panel_opened_does_not_buy_on_credit) {
    ledger().UpdateMoneyCount(10);
    Teleport(kOnUpgradePad);
    ASSERT_TRUE(Btn(0).interactable);
    // The button was enabled when the panel opened with 10. Now 5 is left against a price of 10,
    // so the click has to check the money again, and it greys the button as it refuses.
    ledger().UpdateMoneyCount(-5);
    Click(0);
    EXPECT_EQ(ledger().moneyCount, 5);
    EXPECT_EQ(gm().upgradeStats[0].upgradeIndex, -1);
    EXPECT_FLOAT_EQ(Speed(), 5);
    EXPECT_FALSE(Btn(0).interactable);
    EXPECT_EQ(Background(0), kGrey);
}

TEST_F(UpgradesTest, only_buildings_0_and_1_bring_the_camera_back_on_closing) {
    struct Case {
        int building;
        size_t buttons;
        int commonPriorityAfterClosing;
    };
    // Building 1 offers one upgrade and gives the camera back. Building 2 offers none and leaves
    // the shop camera's priority at 1. Building 0 is covered by the purchase test above.
    for (const Case& c : {Case{1, 1, 0}, Case{2, 0, 1}}) {
        SCOPED_TRACE(c.building);
        Restart([&] { Get<UpgradeBuilding>("UpgradeShop")->upgradeBuildingIndex = c.building; });
        Teleport(kOnUpgradePad);
        EXPECT_EQ(Panel().upgradeBtnsList.size(), c.buttons);
        engine().Step();
        EXPECT_EQ(Get<VirtualCamera>("CommonCam")->priority, 1);
        StandAway();
        StepSeconds(0.5f);
        EXPECT_FALSE(PanelShown());
        EXPECT_EQ(Get<VirtualCamera>("CommonCam")->priority, c.commonPriorityAfterClosing);
    }
}

TEST_F(UpgradesTest, each_open_shows_the_buttons_made_before_and_makes_one_again_once_destroyed) {
    SceneObject* buttons = Find("Canvas/InGamePanel/UpgradePanel/Buttons");
    Teleport(kOnUpgradePad);
    ASSERT_EQ(Panel().upgradeBtnsList.size(), 2u);
    UpgradeBtn* speed = &Btn(0);

    // Switching buildings hides the speed button but keeps it, so opening building 0 again must
    // return the same object with a single icon, not a second copy.
    Panel().ShowUpgradePanel(1);
    ASSERT_EQ(Panel().upgradeBtnsList.size(), 1u);
    EXPECT_FALSE(speed->object().activeInHierarchy());
    Panel().ShowUpgradePanel(0);
    ASSERT_EQ(Panel().upgradeBtnsList.size(), 2u);
    EXPECT_EQ(&Btn(0), speed);
    EXPECT_EQ(Shows(0), "Speed    0/3 BUY 10");
    EXPECT_EQ(Shows(1), "Capacity    0/2 BUY 15");
    EXPECT_EQ(buttons->child(0)->Find("Body/IconHolder")->childCount(), 1u);

    // The step lets the destruction take effect before the panel opens again. After this, `speed`
    // must not be used, and Btn(0) finds the new button.
    scene().Destroy(buttons->child(0));
    engine().Step();
    Panel().ShowUpgradePanel(0);
    ASSERT_EQ(Panel().upgradeBtnsList.size(), 2u);
    EXPECT_TRUE(Btn(0).object().activeInHierarchy());
    EXPECT_EQ(Shows(0), "Speed    0/3 BUY 10");
    size_t shown = 0;
    // Each true adds 1. Counting the active children shows that no button of the other building,
    // and no spare copy, is left visible.
    for (const auto& child : buttons->children()) shown += child->activeSelf();
    EXPECT_EQ(shown, 2u);
}

}  // namespace
}  // namespace tt

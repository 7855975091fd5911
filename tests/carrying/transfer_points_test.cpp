/*
 * Tests the points that take items off the character's stacks, a trash can and a box seller, and
 * the one that adds to them, an item giver. The fixtures add these to the level and step once
 * before the test body runs. Tests load the stacks with Give, let the items settle, then call
 * ReceiveItem or GiveItem directly and step until the flights are over. Stack contents, ledger
 * counts and the lists of carried items have to agree afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "carrying/box_seller.h"
#include "carrying/item_giver.h"
#include "carrying/transfer_fixture.h"
#include "carrying/trash_can.h"

namespace tt {
namespace {

class TransferPointsTest : public TransferFixture {
protected:
    void SetUp() override {
        TransferFixture::SetUp();
        SceneObject* canObject = scene().CreateObject("TrashCan");
        canObject->SetPosition({-4, 0, 4});
        can = canObject->AddComponent<TrashCan>();
        can->receivePoint = scene().CreateObject("Opening", canObject);
        can->receiveTime = 0.3f;
        // Items leave every 0.1 s but fly for 0.3 s, so several can be in the air at once; an
        // empty stack does not yet mean that all have landed.
        can->delayTime = 0.1f;
        SceneObject* sellerObject = scene().CreateObject("BoxSeller");
        sellerObject->SetPosition({-4, 0, -4});
        seller = sellerObject->AddComponent<BoxSeller>();
        seller->receivePoint = scene().CreateObject("Counter", sellerObject);
        seller->boxPrice = 7;
        seller->receiveTime = 0.3f;
        seller->delayTime = 0.1f;
        engine().Step();
    }
    // Lets every item in flight land.
    void Land() { StepSeconds(0.5f); }

    TrashCan* can = nullptr;
    BoxSeller* seller = nullptr;
};

TEST_F(TransferPointsTest, the_trash_can_empties_the_back_from_the_bottom_and_uncounts_each_item) {
    SceneObject* first = Give(0);
    // A brick between two pieces of wood, so the new lowest item can be told apart after the first
    // throw.
    SceneObject* second = Give(2);
    Give(0);
    Settle();
    ASSERT_EQ(BackCount(), 3u);
    ASSERT_EQ(ledger().resourceCount, 3);

    can->ReceiveItem();
    // Thrown, not yet landed: already off the back and out of the carried list.
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_EQ(Back().collector->child(0), second);
    // Two pieces of wood were listed; the thrown one is dropped at the throw, not at the landing.
    EXPECT_EQ(ledger().woodResources.size(), 1u);
    engine().Step();
    ASSERT_TRUE(StepUntil([&] { return BackCount() == 0; }, 1));
    Land();
    EXPECT_EQ(ledger().resourceCount, 0);
    EXPECT_EQ(Counted(0), 0);
    EXPECT_EQ(Counted(2), 0);
    EXPECT_TRUE(ledger().woodResources.empty());
    EXPECT_TRUE(ledger().brickResources.empty());
    EXPECT_EQ(Vibrations(20), 3u);  // "Building" on every landing

    // An empty back: the lid opens and nothing else happens.
    can->ReceiveItem();
    EXPECT_TRUE(can->canTrash);
    can->StopTrashing();
    EXPECT_FALSE(can->canTrash);
}

TEST_F(TransferPointsTest, stopping_the_trash_can_lets_the_thrown_item_land_and_keeps_the_rest) {
    Give(0);
    Give(0);
    Give(0);
    Settle();
    can->ReceiveItem();
    // Called in the same frame as the first throw: one item is already gone and still gets
    // uncounted, while the other two are kept.
    can->StopTrashing();
    Land();
    EXPECT_EQ(BackCount(), 2u);
    EXPECT_EQ(ledger().resourceCount, 2);
    EXPECT_EQ(Counted(0), 2);
    EXPECT_EQ(ledger().woodResources.size(), 2u);
}

TEST_F(TransferPointsTest, the_box_seller_sells_the_cart_from_the_bottom_and_pays_each_box) {
    SceneObject* bottom = Give(1);
    Give(1);
    Settle();
    ASSERT_EQ(Counted(1), 2);
    // The level may start with money, so payment is measured as a difference: two boxes at 7 each
    // make 14.
    const int before = ledger().moneyCount;

    seller->ReceiveItem();
    EXPECT_EQ(bottom->parent(), nullptr);
    ASSERT_TRUE(StepUntil([&] { return CartCount() == 0; }, 1));
    Land();
    EXPECT_EQ(ledger().moneyCount, before + 14);
    // The default of -1 makes a missing entry fail instead of passing for a balance.
    EXPECT_EQ(store().GetInt("moneyCount", -1), before + 14);
    EXPECT_EQ(Counted(1), 0);

    seller->ReceiveItem();  // an empty cart: nothing
    Land();
    EXPECT_EQ(ledger().moneyCount, before + 14);
}

class ItemGiverTest : public TransferFixture {
protected:
    void SetUp() override {
        TransferFixture::SetUp();
        SceneObject* o = scene().CreateObject("Giver");
        o->SetPosition({3, 0, 0});
        giver = o->AddComponent<ItemGiver>();
        giver->itemTemplate = scene().FindTemplate("Wood");
        giver->itemSpawnPoint = o;
        giver->jumpTime = 0.2f;
        engine().Step();
    }
    ItemGiver* giver = nullptr;
};

TEST_F(ItemGiverTest, a_gift_counts_as_carried_like_a_picked_up_item) {
    giver->GiveItem();
    StepSeconds(0.6f);
    ASSERT_EQ(BackCount(), 1u);
    SceneObject* gift = Back().collector->child(0);
    EXPECT_EQ(ledger().resourceCount, 1);
    EXPECT_EQ(Counted(0), 1);  // HUD and stack agree
    ASSERT_EQ(ledger().woodResources.size(), 1u);
    // The list has to hold the very object on the back, not merely one entry.
    EXPECT_EQ(ledger().woodResources[0].get(), gift);
}

TEST_F(ItemGiverTest, four_items_on_the_back_get_nothing_and_three_get_one_more) {
    for (int i = 0; i < 3; ++i) Give(0);
    Settle();
    giver->GiveItem();
    StepSeconds(0.6f);
    // Three items are below the limit, so a fourth is given; the second call finds four and adds
    // nothing.
    EXPECT_EQ(BackCount(), 4u);
    giver->GiveItem();
    StepSeconds(0.6f);
    EXPECT_EQ(BackCount(), 4u);
    EXPECT_EQ(Counted(0), 4);
}

}  // namespace
}  // namespace tt

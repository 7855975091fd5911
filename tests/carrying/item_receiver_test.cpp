/*
 * Checks how a place in a house takes a single box from the cart, remembers being filled, and
 * reports save keys that clash. A call to ReceiveItem() sends the top box on its way; receiving()
 * holds until it lands or is lost, and isBuilt then stays set. The fixture adds a house with one
 * place before the first frame, and a restart builds both again on the same save. The house counts
 * how often it is told of a filled place.
 */
#include "carrying/item_receiver.h"

#include <gtest/gtest.h>

#include "carrying/transfer_fixture.h"
#include "platform/scene/type_registration.h"

namespace tt {
namespace {

class ItemReceiverTest : public TransferFixture {
protected:
    void SetUp() override {
        // SetUp() runs for each test, but the type needs registering just once in the process,
        // hence the static flag.
        static bool registered = false;
        if (!registered) RegisterComponentType<FakeHouse>();
        registered = true;
        TransferFixture::SetUp();
        // Comes before the first step, so the place is there when the components start.
        PlacePoints();
        engine().Step();
    }
    // Before the first frame: the house with one place, `Sofa`.
    void PlacePoints() {
        house = scene().CreateObject(houseName)->AddComponent<FakeHouse>();
        receiver = MakePlace(placeName, house->object());
    }
    ItemReceiver* MakePlace(const std::string& name, SceneObject& owner) {
        SceneObject* place = scene().CreateObject(name, &owner);
        place->SetPosition({4, 0, 4});
        auto* r = place->AddComponent<ItemReceiver>();
        r->ownerHouse = &owner;
        r->receivePoint = scene().CreateObject("Point", place);
        r->mesh = scene().CreateObject("Mesh", place);
        // Hidden at first; the furniture appears when the place is filled, and the pad goes away
        // in turn.
        r->mesh->SetActive(false);
        r->trigger = scene().CreateObject("Pad", place);
        return r;
    }
    // Building again also points `house` and `receiver` at the new objects; pointers kept from
    // before the restart must not be used.
    void RestartWithPoints() {
        Restart([this] { PlacePoints(); });
    }

    std::string houseName = "House";
    std::string placeName = "Sofa";
    FakeHouse* house = nullptr;
    ItemReceiver* receiver = nullptr;
};

TEST_F(ItemReceiverTest, repeated_calls_while_the_box_flies_fill_the_place_with_one_box) {
    Give(1);
    SceneObject* top = Give(1);
    Settle();
    ASSERT_EQ(CartCount(), 2u);
    ASSERT_EQ(Counted(1), 2);

    receiver->ReceiveItem();
    EXPECT_EQ(top->parent(), nullptr);         // the top box, not the bottom one
    EXPECT_TRUE(top->child(0)->activeSelf());  // its trail shows in flight
    EXPECT_TRUE(receiver->receiving());
    // These calls arrive while the first box is in the air. If one got through, the second box
    // would leave the cart and the counts below would be 0 instead of 1.
    for (int i = 0; i < 5; ++i) {
        receiver->ReceiveItem();
        engine().Step();
    }
    ASSERT_TRUE(StepUntil([&] { return receiver->isBuilt; }, 1));
    EXPECT_FALSE(receiver->receiving());
    EXPECT_EQ(CartCount(), 1u);
    EXPECT_EQ(Counted(1), 1);
    EXPECT_EQ(house->filledReports, 1);
    EXPECT_TRUE(receiver->mesh->activeSelf());
    EXPECT_FALSE(receiver->trigger->activeSelf());
    // The key is place name, house name and "isBuilt" joined without a separator: "Sofa" + "House"
    // + "isBuilt".
    EXPECT_EQ(store().GetInt("SofaHouseisBuilt", 0), 1);

    receiver->ReceiveItem();  // filled for good
    StepSeconds(0.6f);
    EXPECT_EQ(CartCount(), 1u);
    EXPECT_EQ(house->filledReports, 1);
}

TEST_F(ItemReceiverTest, an_empty_cart_gives_nothing_and_a_box_lost_in_flight_frees_the_place) {
    receiver->ReceiveItem();
    EXPECT_FALSE(receiver->receiving());

    SceneObject* box = Give(1);
    Settle();
    receiver->ReceiveItem();
    ASSERT_TRUE(receiver->receiving());
    scene().Destroy(box);
    // One frame is enough for the place to notice that its box is gone and to accept another.
    engine().Step();
    EXPECT_FALSE(receiver->receiving());
    EXPECT_FALSE(receiver->isBuilt);

    Give(1);
    Settle();
    receiver->ReceiveItem();
    ASSERT_TRUE(StepUntil([&] { return receiver->isBuilt; }, 1));
}

TEST_F(ItemReceiverTest, a_place_filled_before_a_restart_shows_its_furniture_and_takes_no_box) {
    Give(1);
    Settle();
    receiver->ReceiveItem();
    ASSERT_TRUE(StepUntil([&] { return receiver->isBuilt; }, 1));

    RestartWithPoints();
    EXPECT_TRUE(receiver->isBuilt);
    EXPECT_TRUE(receiver->mesh->activeSelf());
    EXPECT_FALSE(receiver->trigger->activeSelf());
    // The house is new after the restart, so this report was made at start and is not left over
    // from the delivery.
    EXPECT_EQ(house->filledReports, 1);  // the house hears of it at start
    Give(1);
    Settle();
    receiver->ReceiveItem();
    StepSeconds(0.6f);
    EXPECT_EQ(CartCount(), 1u);
}

TEST_F(ItemReceiverTest, places_whose_joined_names_make_one_key_are_reported) {
    // "Sofa" + "1House" and "Sofa1" + "House" both make "Sofa1HouseisBuilt".
    EXPECT_FALSE(HasWarning("isBuilt"));
    Restart([this] {
        PlacePoints();
        SceneObject* other = scene().CreateObject("1House");
        other->AddComponent<FakeHouse>();
        MakePlace("Sofa", *other);
        MakePlace("Sofa1", house->object());
    });
    EXPECT_TRUE(HasWarning("Sofa1HouseisBuilt"));
}

TEST_F(ItemReceiverTest, places_whose_joined_names_only_look_alike_are_not_reported) {
    // "SofaX" + "House" and "Sofa" + "YHouse" are as long and split alike,
    // and differ in one letter; "Sofa1" + "House1" is longer.
    Restart([this] {
        PlacePoints();
        SceneObject* other = scene().CreateObject("House1");
        other->AddComponent<FakeHouse>();
        MakePlace("Sofa1", *other);
        SceneObject* third = scene().CreateObject("YHouse");
        third->AddComponent<FakeHouse>();
        // The place name "Sofa" now occurs in two houses, which is allowed: only the joined key
        // has to be unique, and "SofaYHouseisBuilt" differs from "SofaHouseisBuilt".
        MakePlace("Sofa", *third);
        MakePlace("SofaX", house->object());
    });
    EXPECT_FALSE(HasWarning("isBuilt"));
}

}  // namespace
}  // namespace tt

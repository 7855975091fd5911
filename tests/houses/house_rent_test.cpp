#include <gtest/gtest.h>

#include "block_level_fixture.h"
#include "core/calc_utils.h"
#include "houses/rent_area.h"

namespace tt {
namespace {

class HouseRentTest : public BlockLevelTest {
protected:
    // Storey 1 finished, rented to the customer of button 1; answers the rent.
    int RentStoreyOne() {
        StandBeside(1);
        Finish(1);
        EXPECT_TRUE(OpenPanel(1));
        const int rent = Button(1, 1)->rentPrice;
        Choose(1, 1);
        return rent;
    }
};

TEST_F(HouseRentTest,
       a_finished_house_shows_its_completion_only_after_the_player_steps_off_the_floor) {
    StandOnFloor(1);
    ASSERT_TRUE(player().playerMovement->IsOnFloor());
    Finish(1);
    StepSeconds(3);
    EXPECT_FALSE(Shown("Block/Storey1/FakeHouse"));
    EXPECT_FALSE(Shown("Block/Storey1/RentArea"));
    EXPECT_EQ(Tutorial(), 15);
    EXPECT_EQ(Pile(), 0u);

    StandBeside(1);
    EXPECT_EQ(Tutorial(), 16);  // reported as soon as the player is off the floor
    StepSeconds(0.9f);
    EXPECT_FALSE(Shown("Block/Storey1/FakeHouse"));
    StepSeconds(0.2f);
    EXPECT_TRUE(Shown("Block/Storey1/FakeHouse"));
    EXPECT_TRUE(Shown("Block/Storey1/Houses/A"));
    EXPECT_TRUE(Shown("Block/Storey1/RentArea"));
    EXPECT_TRUE(Shown("Block/Storey1/Garden"));
    EXPECT_FALSE(Shown("Block/Storey1/Scaffold"));
    EXPECT_EQ(Pile(), 1u);  // the finishing bundle
    EXPECT_EQ(store().GetInt(Key(1, "rentBundles"), -1), 1);
    EXPECT_EQ(CountCalls("analytics", "Event Iteration2_Floors: Storey1"), 1u);
}

TEST_F(HouseRentTest, customers_arrive_one_is_chosen_and_the_rent_comes_every_period_of_game_time) {
    StandBeside(1);
    Finish(1);
    ASSERT_TRUE(OpenPanel(1));
    CustomerController* customers = Customers(1);
    ASSERT_EQ(customers->spawnedCustomers.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const SceneObject* figure = customers->spawnedCustomers[static_cast<size_t>(i)].get();
        ASSERT_NE(figure, nullptr);
        EXPECT_LT(Distance(figure->position(),
                           Find("Block/Storey1/Spots/Spot" + std::to_string(i))->position()),
                  0.3f);
    }
    EXPECT_TRUE(Shown("Canvas/InGamePanel/Gradient"));
    EXPECT_FALSE(player().playerMovement->enabled());
    EXPECT_EQ(Block()->floorCount, 1);
    EXPECT_TRUE(Shown("Block/ElevatorPad"));

    const int rent = Button(1, 1)->rentPrice;
    ASSERT_GE(rent, CustomerBtn::kMinRent);
    Choose(1, 1);
    EXPECT_EQ(House(1)->rentPrice, rent);
    EXPECT_EQ(store().GetInt(Key(1, "Rent Price"), -1), rent);
    EXPECT_EQ(store().GetInt(Key(1, "chosenCustomerForHouse"), -1), 1);
    EXPECT_EQ(Tutorial(), 17);
    EXPECT_TRUE(player().playerMovement->enabled());
    EXPECT_FALSE(Shown("Canvas/InGamePanel/Gradient"));
    EXPECT_TRUE(Shown("Block/Storey2"));
    EXPECT_TRUE(customers->spawnedCustomers[1]->GetComponent<Customer>()->goIn);
    EXPECT_TRUE(customers->spawnedCustomers[0]->GetComponent<Customer>()->goOut);
    EXPECT_TRUE(customers->spawnedCustomers[2]->GetComponent<Customer>()->goOut);

    // The other buttons are deaf once a customer is chosen: no second rent.
    Choose(1, 0);
    Choose(1, 2);
    EXPECT_EQ(House(1)->rentPrice, rent);
    StepSeconds(0.5f);
    EXPECT_FALSE(Shown("Block/Storey1/Panel"));  // the leave animation has ended

    // One bundle every 10 s of game time; the board counts down.
    EXPECT_EQ(House(1)->timerTime, 10);
    StepSeconds(3);  // the panel has been shut about half a second: 3.5 s into the period
    EXPECT_EQ(House(1)->timerTime, 7);
    EXPECT_EQ(TextOf("Block/Storey1/RentArea/Board/Timer"), "00:07");
    EXPECT_EQ(TextOf("Block/Storey1/RentArea/Board/Income"), "Income: +" + std::to_string(rent));
    EXPECT_EQ(TextOf("Block/Storey1/RentArea/Board/Total"), CalcUtils::FormatNumber(rent));
    EXPECT_EQ(Pile(), 1u);
    ASSERT_TRUE(StepUntil([&] { return Pile() == 2; }, 7.5f));
    EXPECT_EQ(House(1)->timerTime, 10);
    engine().time().SetTimeScale(2);  // twice the game speed: half the real time per period
    StepSeconds(4.9f);
    EXPECT_EQ(Pile(), 2u);
    StepSeconds(0.2f);
    EXPECT_EQ(Pile(), 3u);
    engine().time().SetTimeScale(1);
    EXPECT_EQ(store().GetInt(Key(1, "rentBundles"), -1), 3);
    // Every figure has reached the door or the way out by now.
    EXPECT_EQ(scene().Find("Customer"), nullptr);

    // Collecting adds the rent of each bundle as it lands.
    Teleport(At(1, {6, 0, 0}));
    ASSERT_TRUE(StepUntil([&] { return ledger().moneyCount == 3 * rent; }, 3));
    EXPECT_EQ(TextOf("Player/MoneyText"), "+" + std::to_string(3 * rent));
    EXPECT_EQ(Pile(), 0u);
    EXPECT_EQ(store().GetInt(Key(1, "rentBundles"), -1), 0);
    EXPECT_EQ(store().GetInt("moneyCount", -1), 3 * rent);
}

TEST_F(HouseRentTest,
       a_restart_keeps_the_uncollected_bundles_and_starts_the_clock_with_a_full_period) {
    const int rent = RentStoreyOne();
    ASSERT_TRUE(StepUntil([&] { return Pile() == 3; }, 25));
    StepSeconds(4);  // part of a period gone: it is not carried over

    Restart();
    StandBeside(1);
    StepSeconds(0.1f);
    EXPECT_EQ(Pile(), 3u);
    EXPECT_EQ(House(1)->rentPrice, rent);
    EXPECT_EQ(House(1)->timerTime, 10);
    StepSeconds(2);  // the completion has run again: no free bundle
    EXPECT_EQ(Pile(), 3u);
    EXPECT_TRUE(Shown("Block/Storey1/RentArea"));
    EXPECT_EQ(scene().Find("Customer"), nullptr);  // nobody comes for a rented house
    ASSERT_TRUE(StepUntil([&] { return Pile() == 4; }, 8.5f));
    EXPECT_EQ(store().GetInt(Key(1, "rentBundles"), -1), 4);
}

TEST_F(HouseRentTest, a_period_of_zero_or_less_is_one_second) {
    for (int period : {0, -5}) {
        SCOPED_TRACE(period);
        store().SetInt(Key(1, "houseBuilt"), 1);
        store().SetInt(Key(1, "chosenCustomerForHouse"), 1);
        store().SetInt(Key(1, "Rent Price"), 12);
        store().SetInt(Key(1, "rentBundles"), 0);
        store().SetInt(Key(1, "firstRentGiven"), 1);
        Restart([&] { House(1)->monthAsSeconds = period; });
        StepSeconds(3.05f);
        EXPECT_EQ(Pile(), 3u);
    }
}

TEST_F(HouseRentTest, a_rent_area_without_its_pad_child_collects_and_warns) {
    RentStoreyOne();
    SceneObject* pad = Find("Block/Storey1/RentArea/Pad");
    pad->SetParent(nullptr, true);  // the rent area keeps only its board
    House(1)->StartMoneyPickUp();
    ASSERT_TRUE(StepUntil([&] { return ledger().moneyCount > 0; }, 3));
    EXPECT_TRUE(House(1)->moneyGetRoutineFinished);
    EXPECT_EQ(Pile(), 0u);
    EXPECT_TRUE(HasWarning("has no second child with a volume"));
}

TEST_F(HouseRentTest, a_wall_design_without_a_finished_model_shows_the_house_it_has_and_warns) {
    Restart([&] { House(1)->archeuliWallIndex = 9; });
    StandBeside(1);
    Finish(1);
    StepSeconds(1.2f);
    EXPECT_TRUE(Shown("Block/Storey1/FakeHouse"));
    EXPECT_FALSE(Shown("Block/Storey1/Houses/A"));
    EXPECT_TRUE(Shown("Block/Storey1/RentArea"));
    EXPECT_TRUE(HasWarning("wall design 9 has no entry in fakeHouses"));
}

TEST(RentAreaTimer, shows_minutes_and_seconds) {
    const std::pair<int, const char*> cases[] = {{75, "01:15"}, {7, "00:07"},   {12, "00:12"},
                                                 {0, "00:00"},  {600, "10:00"}, {-3, "00:00"}};
    for (const auto& [seconds, shown] : cases)
        EXPECT_EQ(RentArea::FormatTimer(seconds), shown) << seconds;
}

}  // namespace
}  // namespace tt

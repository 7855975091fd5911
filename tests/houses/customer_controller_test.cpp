/*
 * Checks how a finished storey gets its candidates and how the tenant buttons present them, mostly
 * with incomplete level data. Each change to that data is handed to Restart, which reopens the
 * level with it and runs the frames the plots need to restore themselves. The button tests show
 * the panel directly and need no finished house.
 */
#include "houses/customer_controller.h"

#include <gtest/gtest.h>

#include <set>

#include "block_level_fixture.h"

namespace tt {
namespace {

class CustomerControllerTest : public BlockLevelTest {};

TEST_F(CustomerControllerTest, fewer_templates_than_spots_bring_only_the_customers_there_are) {
    // Leaves one template for three waiting spots, so spots 1 and 2 have nobody to receive and
    // their buttons must stay hidden.
    Restart([&] { Customers(1)->customerTemplate.resize(1); });
    StandBeside(1);
    Finish(1);
    ASSERT_TRUE(OpenPanel(1));
    EXPECT_EQ(Customers(1)->spawnedCustomers.size(), 1u);
    EXPECT_TRUE(HasWarning("no customerTemplate 1"));
    EXPECT_TRUE(Shown("Block/Storey1/Panel/Btn0"));
    EXPECT_FALSE(Shown("Block/Storey1/Panel/Btn1"));
    EXPECT_FALSE(Shown("Block/Storey1/Panel/Btn2"));
    Choose(1, 0);
    EXPECT_TRUE(Customers(1)->spawnedCustomers[0]->GetComponent<Customer>()->chosenOne);
}

TEST_F(CustomerControllerTest, no_waiting_spots_open_the_choice_with_the_finished_house) {
    Restart([&] { Customers(1)->customersArrivePoints.clear(); });
    StandBeside(1);
    Finish(1);
    // With nobody to wait for, the panel pad is due within two frames of the finished look.
    ASSERT_TRUE(StepUntil([&] { return Shown("Block/Storey1/FakeHouse"); }, 2));
    engine().StepFrames(2);
    EXPECT_TRUE(Shown("Block/Storey1/PanelPad"));
    EXPECT_TRUE(Customers(1)->spawnedCustomers.empty());
}

TEST_F(CustomerControllerTest, a_button_draws_a_rent_from_10_to_24_and_a_name_from_its_list) {
    SceneObject* original = Find("Block/Storey1/Panel/Btn0");
    std::set<int> rents;
    std::set<std::string> names;
    Find("Block/Storey1/Panel")->SetActive(true);
    // There are 15 possible rents. If all are equally likely, the chance that 300 draws miss one
    // of them is about 15 * (14/15)^300, or roughly 1 in 60 million, so the checks for both ends
    // and all values are stable.
    for (int i = 0; i < 300; ++i) scene().Instantiate(*original, original->parent());
    engine().Step();
    for (size_t i = 0; i < original->parent()->childCount(); ++i) {
        const CustomerBtn* button = original->parent()->child(i)->GetComponent<CustomerBtn>();
        // Skips panel children that are no buttons, and the original, so only the copies are
        // counted.
        if (!button || button == Button(1, 0)) continue;
        rents.insert(button->rentPrice);
        names.insert(button->nameTxt->text);
        EXPECT_EQ(button->priceTxt->text, std::to_string(button->rentPrice) + " / Mo.");
    }
    EXPECT_EQ(*rents.begin(), CustomerBtn::kMinRent);
    EXPECT_EQ(*rents.rbegin(), CustomerBtn::kMaxRent);
    EXPECT_EQ(rents.size(), 15u);
    EXPECT_EQ(names, (std::set<std::string>{"Nino", "Levan", "Tamar", "Giorgi"}));
}

TEST_F(CustomerControllerTest, a_button_with_no_names_shows_an_empty_name) {
    Restart([&] {
        Button(1, 0)->names.clear();
        // A non-empty text beforehand proves that the button really writes the empty name.
        Find("Block/Storey1/Panel/Btn0/Body/Name")->GetComponent<Text>()->SetText("placeholder");
    });
    Find("Block/Storey1/Panel")->SetActive(true);
    engine().Step();
    EXPECT_EQ(TextOf("Block/Storey1/Panel/Btn0/Body/Name"), "");
}

}  // namespace
}  // namespace tt

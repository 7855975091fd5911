// The block fixture level (tests/houses/fixtures/block_level.json) on an SQLite
// save: a block of three storeys side by side on the ground (Storey2 and
// Storey3 hidden until the storey before them is rented), each with its rent
// area and pile, three waiting spots and a tenant panel; the block's elevator
// pad and the storeys' jump-down pads; tutorial points 15 to 18.
// A storey is "finished" the way its last furniture place finishes it:
// houseBuilt set and saved.
#pragma once

#include <string>

#include "../sites/economy_level_fixture.h"
#include "carrying/stacker.h"
#include "guidance/tutorial_controller.h"
#include "houses/building_controller.h"
#include "houses/customer.h"
#include "houses/customer_btn.h"
#include "houses/customer_controller.h"
#include "houses/korpus_controller.h"
#include "platform/physics/character_mover.h"
#include "platform/store/store.h"
#include "player/player_movement.h"

namespace tt {

class BlockLevelTest : public EconomyLevelTest {
protected:
    BlockLevelTest() { levelFile_ = "../../houses/fixtures/block_level.json"; }
    void SetUp() override {
        EconomyLevelTest::SetUp();
        engine().StepFrames(3);  // the plots restore themselves at the end of their third frame
        StartTutorial();
    }
    void Restart(const std::function<void()>& before = {}) {
        Open(before);
        engine().StepFrames(3);
    }
    // The search the character choice makes; the fixture has no choice screen.
    void StartTutorial() { TutorialController::instance->FindActiveTutorialPoint(true); }

    static std::string StoreyPath(int n) { return "Block/Storey" + std::to_string(n); }
    BuildingController* House(int n = 1) { return Get<BuildingController>(StoreyPath(n)); }
    KorpusController* Block() { return Get<KorpusController>("Block"); }
    CustomerController* Customers(int n = 1) { return Get<CustomerController>(StoreyPath(n)); }
    CustomerBtn* Button(int n, int i) {
        return Get<CustomerBtn>(StoreyPath(n) + "/Panel/Btn" + std::to_string(i));
    }
    bool Shown(const std::string& path) {
        SceneObject* o = Find(path);
        return o && o->activeSelf();
    }
    size_t Pile(int n = 1) { return Find(StoreyPath(n) + "/RentPile/Bundles")->childCount(); }
    int Tutorial() { return TutorialController::instance->activeTutorialIndex; }
    std::string Key(int n, const std::string& word) {
        return "Storey" + std::to_string(n) + word + "7";
    }

    // Where things stand, in world coordinates: storey n sits at x = 20 (n - 1).
    static Vec3 At(int n, Vec3 local) { return {20.0f * (n - 1) + local.x, local.y, local.z}; }
    void StandOnFloor(int n) { Teleport(At(n, {0, 0, -0.5f})); }
    void StandBeside(int n) { Teleport(At(n, {0, 0, -4})); }  // off the floor, on the storey
    void Finish(int n) {
        House(n)->houseBuilt = true;
        store().SetInt(Key(n, "houseBuilt"), 1);
    }
    // Waits for the customers of storey n and opens the tenant panel from its pad.
    bool OpenPanel(int n) {
        if (!StepUntil([&] { return Shown(StoreyPath(n) + "/PanelPad"); }, 10)) return false;
        Teleport(At(n, {0, 0, 8}));
        if (!StepUntil([&] { return Shown(StoreyPath(n) + "/Panel"); }, 1)) return false;
        engine().Step();  // the buttons draw their customers as they start
        return true;
    }
    void Choose(int n, int i) {
        ASSERT_TRUE(Find(StoreyPath(n) + "/Panel/Btn" + std::to_string(i))
                        ->GetComponent<tt::Button>()
                        ->Click());
    }
    // Stands on the block's pad and waits for the landing.
    bool RideUp() {
        Teleport({-6, 0, -4});
        return StepUntil([&] { return player().jumping; }, 1) &&
               StepUntil([&] { return !player().jumping; }, 3);
    }
    bool RideDown(int n) {
        Teleport(At(n, {0, 0, -7}));
        return StepUntil([&] { return player().jumping; }, 1) &&
               StepUntil([&] { return !player().jumping; }, 3);
    }
};

}  // namespace tt

/*
 * Runs the drop-in animation of a house's children in a bare engine and times each landing. The
 * component goes onto an inactive house that already has its five parts, and activating the house
 * starts the sequence. The test then samples the heights frame by frame.
 */
#include "houses/building_animations.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/game_types.h"
#include "level/registry.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"

namespace tt {
namespace {

TEST(BuildingAnimationsTest, children_drop_one_after_another_and_land_at_height_zero) {
    RegisterPlatformTypes();
    RegisterGameTypes();
    Engine engine;
    Scene& scene = engine.scene();
    SceneObject* house = scene.CreateObject("House");
    house->SetActive(false);
    for (int i = 0; i < 5; ++i)
        scene.CreateObject("Part" + std::to_string(i), house)->SetLocalPosition({1, 0.5f, 2});
    house->AddComponent<BuildingAnimations>();
    house->SetActive(true);

    // Raised by offsetY and hidden until its turn.
    SceneObject* last = house->child(4);
    // The last child waits longest, so it still shows the starting state: 0.5 plus a raise of 10
    // gives 10.5.
    EXPECT_FALSE(last->activeSelf());
    EXPECT_FLOAT_EQ(last->localPosition().y, 10.5f);

    // The defaults: a drop of 0.4 s every 0.2 s, so the children land at
    // about 0.4, 0.6, 0.8, 1.0 and 1.2 s.
    std::vector<double> landed(5, -1);
    for (int frame = 0; frame < 120; ++frame) {
        engine.Step();
        for (size_t i = 0; i < 5; ++i)
            if (landed[i] < 0 && house->child(i)->localPosition().y == 0)
                landed[i] = engine.time().time();
    }
    for (size_t i = 0; i < 5; ++i) {
        // Part 4, for example, is due at 0.4 + 0.2 * 4 = 1.2 s. The tolerance absorbs the rounding
        // to whole frames.
        EXPECT_NEAR(landed[i], 0.4 + 0.2 * static_cast<double>(i), 0.05) << i;
        EXPECT_TRUE(house->child(i)->activeSelf());
        EXPECT_FLOAT_EQ(house->child(i)->localPosition().x, 1);
        EXPECT_FLOAT_EQ(house->child(i)->localPosition().z, 2);
    }
}

}  // namespace
}  // namespace tt

/*
 * Spawns effects by name through a manager whose list is filled by hand with one scene template.
 * The tests check that the spawned object is a separate copy, placed and turned as asked, and that
 * the template survives.
 */
#include <gtest/gtest.h>

#include "app/game_types.h"
#include "feedback/vfx_manager.h"
#include "level/registry.h"
#include "platform/devices/devices.h"
#include "platform/devices/particles.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"

namespace tt {
namespace {

class VfxTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterPlatformTypes();
        RegisterGameTypes();
        SceneObject* boom = engine.scene().CreateTemplate("Boom");
        auto* effect = boom->AddComponent<ParticleEffect>();
        effect->duration = 0.5f;
        effect->destroyWhenDone = true;
        vfx.VFX_Effects = {{"moneyBoom", boom}};
    }

    Engine engine;
    // Declared after the engine, so it is destroyed first, while the scene its list refers to
    // still exists.
    VFX_Manager vfx;
};

TEST_F(VfxTest, an_effect_is_copied_from_its_template_at_the_position_and_plays) {
    SceneObject* spawned = vfx.SpawnVfx("moneyBoom", {1, 2, 3});
    ASSERT_NE(spawned, nullptr);
    EXPECT_NE(spawned, vfx.VFX_Effects[0].vfx.get());
    EXPECT_EQ(spawned->position(), Vec3(1, 2, 3));
    EXPECT_EQ(spawned->rotation(), Quat::Identity());
    // One frame is far shorter than the 0.5 s duration, so the self-destroying copy is still there
    // to inspect.
    engine.Step();
    ASSERT_TRUE(spawned->GetComponent<ParticleEffect>()->isPlaying());
    EXPECT_NE(engine.scene().FindTemplate("Boom"), nullptr);  // the template stays as it was
}

TEST_F(VfxTest, an_effect_can_be_spawned_turned_by_euler_degrees) {
    SceneObject* spawned = vfx.SpawnVfx("moneyBoom", {0, 0, 0}, {0, 90, 0});
    ASSERT_NE(spawned, nullptr);
    // A 90 degree turn about Y carries +Z (0, 0, 1) onto +X (1, 0, 0).
    Vec3 forward = spawned->rotation() * Vec3(0, 0, 1);
    EXPECT_NEAR(forward.x, 1, 1e-5f);
    EXPECT_NEAR(forward.z, 0, 1e-5f);
}

}  // namespace
}  // namespace tt

/*
 * Drives particle effects in a real engine and checks the particle lists that would be drawn for
 * them. A test creates an effect, steps the engine so that it starts and ages, then gathers the
 * particles of the whole scene or lays out one effect on its own. The checks cover spread, fading,
 * repeatability, looping, the particle cap and the point the particles leave from. Effect time
 * advances through the engine's steps, so an effect has to be stepped before its particles are
 * measured.
 */
#include "render/particle_pass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/devices/particles.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/visual.h"

namespace tt::render {
namespace {

class ParticlePassTest : public ::testing::Test {
protected:
    // The object and its effect belong to the scene; the returned pointer is borrowed and lasts as
    // long as they do. Callers may still change the fields before the first step.
    ParticleEffect* MakeEffect(Vec3 at) {
        SceneObject* object = engine.scene().CreateObject("Puff");
        object->SetPosition(at);
        auto* effect = object->AddComponent<ParticleEffect>();
        effect->duration = 1;
        effect->particleCount = 12;
        effect->startSpeed = 2;
        effect->color = Color{0.2f, 0.8f, 0.3f, 1};
        return effect;
    }

    // Plays `seconds` of game time in fixed steps.
    void Run(float seconds) {
        // The slack of 1e-4 absorbs rounding in the summed steps: a sum that reaches 0.2999999
        // instead of 0.3 would otherwise run one step too many.
        for (float t = 0; t < seconds - 1e-4f; t += engine.fixedStep()) engine.Step();
    }

    static float MeanDistance(const std::vector<Particle>& ps, Vec3 from) {
        float sum = 0;
        for (const Particle& p : ps)
            sum += (Vec3{p.centre[0], p.centre[1], p.centre[2]} - from).Length();
        // An empty list gives 0 instead of a division by zero, so callers assert that the list has
        // particles before they compare means.
        return ps.empty() ? 0 : sum / static_cast<float>(ps.size());
    }
    static float MeanAlpha(const std::vector<Particle>& ps) {
        float sum = 0;
        for (const Particle& p : ps) sum += p.color[3];
        return ps.empty() ? 0 : sum / static_cast<float>(ps.size());
    }

    Engine engine;
};

TEST_F(ParticlePassTest, a_burst_spreads_out_and_fades_in_its_own_colour) {
    const Vec3 origin{3, 0, -2};
    MakeEffect(origin);
    engine.Step();
    Run(0.3f);
    std::vector<Particle> early, late;
    GatherParticles(engine.scene(), early);
    // This brings the effect to about 0.8 s, still within its duration of 1 s, so the later sample
    // has particles to measure.
    Run(0.5f);
    GatherParticles(engine.scene(), late);
    ASSERT_FALSE(early.empty());
    ASSERT_FALSE(late.empty());
    EXPECT_GT(MeanDistance(late, origin), MeanDistance(early, origin) * 1.3f);
    EXPECT_LT(MeanAlpha(late), MeanAlpha(early));
    for (const Particle& p : late) {
        // The green channel keeps its full 0.8 while the mean alpha falls, so fading must not
        // darken the colour itself.
        EXPECT_FLOAT_EQ(p.color[1], 0.8f);
        EXPECT_GT(p.centre[1], origin.y);  // puffs go up and out, never into the ground
    }
}

TEST_F(ParticlePassTest, the_same_moment_of_an_effect_is_laid_out_the_same_way) {
    ParticleEffect* effect = MakeEffect({});
    engine.Step();
    Run(0.4f);
    std::vector<Particle> first, second;
    LayOutParticles(*effect, {}, first);
    LayOutParticles(*effect, {}, second);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        // Compared exactly, not within a tolerance: no step runs between the two layouts, so any
        // difference would make particles jitter within one moment.
        EXPECT_EQ(first[i].centre[0], second[i].centre[0]);
        EXPECT_EQ(first[i].centre[1], second[i].centre[1]);
        EXPECT_EQ(first[i].size, second[i].size);
    }
}

TEST_F(ParticlePassTest, effects_that_are_not_playing_draw_nothing) {
    struct Case {
        const char* name;
        bool playOnEnable;
        int particleCount;
        void (*silence)(ParticleEffect&);  // once it has started playing
    };
    const Case cases[] = {
        {"stopped", true, 12, [](ParticleEffect& e) { e.Stop(); }},
        {"object inactive", true, 12, [](ParticleEffect& e) { e.object().SetActive(false); }},
        {"component disabled", true, 12, [](ParticleEffect& e) { e.SetEnabled(false); }},
        {"never played", false, 12, [](ParticleEffect&) {}},
        {"no particles", true, -5, [](ParticleEffect&) {}},
    };
    for (const Case& c : cases) {
        // Each case gets its own engine, so an effect left over from an earlier case can't add
        // particles to this one.
        Engine local;
        SceneObject* object = local.scene().CreateObject("Fx");
        // The effect is filled in before it is attached, so that playOnEnable already has the
        // case's value when the object takes it over.
        auto effect = std::make_unique<ParticleEffect>();
        effect->playOnEnable = c.playOnEnable;
        effect->particleCount = c.particleCount;
        auto* attached = static_cast<ParticleEffect*>(object->AddComponent(std::move(effect)));
        local.Step();
        // Silenced after one step, when an effect that plays on enable has started; the cases thus
        // cover stopping in mid-play as well as never starting.
        c.silence(*attached);
        local.Step();
        std::vector<Particle> out;
        GatherParticles(local.scene(), out);
        EXPECT_TRUE(out.empty()) << c.name;
    }
}

TEST_F(ParticlePassTest, a_looping_effect_has_particles_in_flight_through_its_wrap) {
    ParticleEffect* effect = MakeEffect({});
    effect->loop = true;
    effect->duration = 0.8f;
    engine.Step();
    // 120 steps pass the 0.8 s wrap as long as one step is longer than 1/150 s. At least 8 of the
    // 12 particles must be there at each of them, so the loop shows no gap.
    for (int frame = 0; frame < 120; ++frame) {
        engine.Step();
        std::vector<Particle> out;
        LayOutParticles(*effect, {}, out);
        EXPECT_GE(out.size(), 8u) << "at " << effect->time() << " s";
    }
}

TEST_F(ParticlePassTest, a_huge_particle_count_is_held_to_the_cap) {
    ParticleEffect* effect = MakeEffect({});
    effect->particleCount = 1000000;
    engine.Step();
    Run(0.5f);
    std::vector<Particle> out;
    LayOutParticles(*effect, {}, out);
    EXPECT_LE(out.size(), static_cast<size_t>(kMaxParticlesPerEffect));
    EXPECT_FALSE(out.empty());
}

TEST_F(ParticlePassTest, smoke_leaves_a_shaped_object_at_the_top_of_its_shape) {
    ParticleEffect* effect = MakeEffect({1, 2, 3});
    // With no visual on the object, the origin is the object's own position.
    EXPECT_EQ(EmitterOrigin(*effect), Vec3(1, 2, 3));
    auto chimney = std::make_unique<Visual>();
    chimney->shape = Shape::Cylinder;
    chimney->size = {0.6f, 2.4f, 0.6f};
    chimney->offset = {0, 1.2f, 0};
    effect->object().SetVisual(std::move(chimney));
    const Vec3 top = EmitterOrigin(*effect);
    EXPECT_NEAR(top.x, 1, 1e-5f);
    // The cylinder's middle is 1.2 above the object and half its height is another 1.2, so its top
    // is at 2 + 2.4 = 4.4.
    EXPECT_NEAR(top.y, 2 + 2.4f, 1e-5f);
    EXPECT_NEAR(top.z, 3, 1e-5f);
}

}  // namespace
}  // namespace tt::render

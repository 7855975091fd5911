#include "render/shadow_cache.h"

#include <gtest/gtest.h>

#include <vector>

namespace tt::render {
namespace {

using Plan = ShadowCache::Plan;

struct Caster {
    int id;  // stands for the visual it came from
    Vec3 position;
};

DrawItem ItemFor(const Caster& c, const std::vector<int>& ids) {
    DrawItem item;
    item.source = &ids[static_cast<size_t>(c.id)];
    const Mat4 world = Mat4::TRS(c.position, Quat::Identity(), Vec3::One());
    std::copy(world.m, world.m + 16, item.instance.model);
    item.shadowKey = 8;
    return item;
}

class ShadowCacheTest : public ::testing::Test {
protected:
    // One frame: every caster classified in order; returns the plan and how
    // many casters count as still.
    Plan Frame(const std::vector<Caster>& casters, int* still = nullptr) {
        cache.BeginFrame(light, 1024);
        int n = 0;
        for (const Caster& c : casters) n += cache.Classify(ItemFor(c, ids)) ? 1 : 0;
        if (still) *still = n;
        return cache.Finish();
    }
    // Enough identical frames for every caster to settle; returns the last plan.
    Plan Settle(const std::vector<Caster>& casters) {
        Plan plan = Plan::DrawAll;
        for (int i = 0; i <= ShadowCache::kStillFrames + 1; ++i) plan = Frame(casters);
        return plan;
    }

    ShadowCache cache;
    Mat4 light = Mat4::Orthographic(-26, 26, -26, 26, -120, 120);
    std::vector<int> ids = std::vector<int>(8);
};

TEST_F(ShadowCacheTest, casters_that_hold_still_are_drawn_once_and_then_reused) {
    const std::vector<Caster> town{{0, {0, 0, 0}}, {1, {5, 0, 2}}, {2, {-3, 1, 4}}};
    int still = -1;
    EXPECT_EQ(Frame(town, &still), Plan::DrawAll);  // the light's box is new
    EXPECT_EQ(still, 0);
    Plan plan = Plan::DrawAll;
    for (int i = 0; i < ShadowCache::kStillFrames; ++i) plan = Frame(town, &still);
    EXPECT_EQ(plan, Plan::Bake);
    EXPECT_EQ(still, 3);
    EXPECT_EQ(Frame(town), Plan::Reuse);
    EXPECT_EQ(Frame(town), Plan::Reuse);
}

TEST_F(ShadowCacheTest, a_walking_caster_stays_out_of_the_kept_map_without_redrawing_it) {
    std::vector<Caster> scene{{0, {0, 0, 0}}, {1, {5, 0, 2}}};
    for (int frame = 0; frame < ShadowCache::kStillFrames + 50; ++frame) {
        scene[1].position.x += 0.1f;
        int still = -1;
        const Plan plan = Frame(scene, &still);
        if (frame <= ShadowCache::kStillFrames) continue;  // the town settles first
        EXPECT_EQ(plan, Plan::Reuse) << "frame " << frame;
        EXPECT_EQ(still, 1);
    }
}

TEST_F(ShadowCacheTest, the_kept_map_is_redrawn_when_what_it_shows_changes) {
    const std::vector<Caster> town{{0, {0, 0, 0}}, {1, {5, 0, 2}}, {2, {-3, 1, 4}}};
    struct Case {
        const char* change;
        std::vector<Caster> next;
        bool lightMoves;
        Plan expected;
    };
    const Case cases[] = {
        {"a still caster moves",
         {{0, {0, 0, 0}}, {1, {5, 0, 2.5f}}, {2, {-3, 1, 4}}},
         false,
         Plan::Bake},
        {"a still caster disappears", {{0, {0, 0, 0}}, {2, {-3, 1, 4}}}, false, Plan::Bake},
        {"a new caster appears",
         {{0, {0, 0, 0}}, {1, {5, 0, 2}}, {2, {-3, 1, 4}}, {3, {1, 0, 1}}},
         false,
         Plan::Reuse},  // it is not still yet
        {"the light's box moves", town, true, Plan::DrawAll},
        {"every still caster moves",
         {{0, {1, 0, 0}}, {1, {6, 0, 2}}, {2, {-2, 1, 4}}},
         false,
         Plan::DrawAll},  // nothing left to keep
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        cache = ShadowCache();
        light = Mat4::Orthographic(-26, 26, -26, 26, -120, 120);
        ASSERT_EQ(Settle(town), Plan::Reuse);
        if (c.lightMoves) light = Mat4::Orthographic(-25, 27, -26, 26, -120, 120);
        EXPECT_EQ(Frame(c.next), c.expected);
    }
}

TEST_F(ShadowCacheTest, a_caster_that_blinks_on_and_off_never_joins_the_kept_map) {
    const std::vector<Caster> shown{{0, {0, 0, 0}}, {1, {2, 0, 0}}};
    const std::vector<Caster> hidden{{0, {0, 0, 0}}};
    Settle(hidden);
    for (int i = 0; i < 3 * ShadowCache::kStillFrames; ++i) {
        int still = -1;
        EXPECT_EQ(Frame(i % 2 ? shown : hidden, &still), Plan::Reuse) << "frame " << i;
        EXPECT_EQ(still, 1);
    }
}

TEST_F(ShadowCacheTest, a_lost_map_is_drawn_again_on_the_next_still_frame) {
    const std::vector<Caster> town{{0, {0, 0, 0}}};
    Settle(town);
    cache.Invalidate();
    EXPECT_EQ(Frame(town), Plan::Bake);
    EXPECT_EQ(Frame(town), Plan::Reuse);
}

}  // namespace
}  // namespace tt::render

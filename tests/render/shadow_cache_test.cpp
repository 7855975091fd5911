/*
 * Checks the bookkeeping that lets shadows of still casters be kept between frames. Each frame
 * hands the light's box and all casters to the cache, which answers with a plan: draw everything,
 * bake the kept map, or reuse it. Casters count as still after enough unchanged frames; when one
 * joins or leaves, just the texels it covers need redrawing. A second group of tests covers the
 * patches, which remember where casters were drawn over the map so that those areas can be
 * restored. Both work on texel rectangles like those CasterTexels computes from a position and a
 * radius.
 */
#include "render/shadow_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tt::render {
namespace {

using Plan = ShadowCache::Plan;

struct Caster {
    int id;  // stands for the visual it came from
    Vec3 position;
};

// The address of ids[id] serves as the caster's identity, so the same id is the same caster from
// frame to frame. The vector must not be resized during a test, and ids must stay below its 8
// entries.
DrawItem ItemFor(const Caster& c, const std::vector<int>& ids) {
    DrawItem item;
    item.source = &ids[static_cast<size_t>(c.id)];
    const Mat4 world = Mat4::TRS(c.position, Quat::Identity(), Vec3::One());
    std::copy(world.m, world.m + 16, item.instance.model);
    item.shadowKey = 8;
    item.centre = c.position;
    item.radius = 1.0f;
    return item;
}

class ShadowCacheTest : public ::testing::Test {
protected:
    // One frame: every caster classified in order; returns the plan and how
    // many casters count as still.
    Plan Frame(const std::vector<Caster>& casters, int* still = nullptr) {
        // The order matters: the frame is opened with the light's box and map size, each caster is
        // classified once, and Finish then decides from what was seen.
        cache.BeginFrame(light, 1024);
        int n = 0;
        for (const Caster& c : casters) n += cache.Classify(ItemFor(c, ids)) ? 1 : 0;
        if (still) *still = n;
        return cache.Finish();
    }
    // Enough identical frames for every caster to settle; returns the last plan.
    Plan Settle(const std::vector<Caster>& casters) {
        Plan plan = Plan::DrawAll;
        // The loop runs kStillFrames + 2 frames: one that draws all, kStillFrames more of which
        // the last bakes, and one that reuses. A settled town therefore returns Reuse.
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
    // A caster seen for the first time has no past to compare with, so none is still yet.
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
        // Frame 0 draws all and frame kStillFrames bakes the caster that stands still, so reuse is
        // expected from the frame after that.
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
    // The plan follows the set of still casters, not all casters. Moving one of three leaves two
    // worth baking; moving all three leaves none, so everything is drawn directly.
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
        // The cases share one fixture, so both the cache and the light start afresh; otherwise the
        // case that moves the light would affect the one after it.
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
    // Settling first means the map is already kept, so any Bake in the loop could come only from
    // the blinking caster.
    Settle(hidden);
    for (int i = 0; i < 3 * ShadowCache::kStillFrames; ++i) {
        int still = -1;
        // Caster 1 is there on odd frames only. Each absence breaks its run of unchanged frames,
        // so it never counts as still, however long this goes on.
        EXPECT_EQ(Frame(i % 2 ? shown : hidden, &still), Plan::Reuse) << "frame " << i;
        EXPECT_EQ(still, 1);
    }
}

TEST_F(ShadowCacheTest, a_lost_map_is_drawn_again_on_the_next_still_frame) {
    const std::vector<Caster> town{{0, {0, 0, 0}}};
    Settle(town);
    cache.Invalidate();
    // Losing the map doesn't make the casters restless: they still count as still, so the plan is
    // Bake at once, without another wait.
    EXPECT_EQ(Frame(town), Plan::Bake);
    EXPECT_EQ(Frame(town), Plan::Reuse);
}

TEST(ShadowPatches, the_whole_map_is_restored_until_its_content_is_known) {
    ShadowPatches patches;
    const std::vector<TexelRect> whole{{0, 0, 1024, 1024}};
    EXPECT_EQ(patches.ToRestore(1024), whole);  // first use
    patches.Drawn({10, 10, 20, 20});
    patches.Forget();  // e.g. the kept map was redrawn
    // Forget outweighs the patch drawn just before it: restoring that patch alone would leave the
    // rest of the map out of date.
    EXPECT_EQ(patches.ToRestore(1024), whole);
    patches.Drawn({10, 10, 20, 20});
    // The size differs from the last call, so the patch noted for the 1024 map no longer applies
    // and the whole new size is returned.
    EXPECT_EQ(patches.ToRestore(512), (std::vector<TexelRect>{{0, 0, 512, 512}}));  // remade
}

TEST_F(ShadowCacheTest, only_the_texels_of_casters_that_join_or_leave_are_redrawn) {
    const std::vector<Caster> town{{0, {0, 0, 0}}, {1, {10, 0, 0}}, {2, {-10, 5, 0}}};
    // The radius of 1 has to match the one ItemFor gives each caster, or the expected rectangles
    // would differ from the cache's.
    auto area = [&](Vec3 at) { return CasterTexels(light, 1024, at, 1.0f); };
    struct Case {
        const char* change;
        std::vector<Caster> next;
        std::vector<TexelRect> redrawn;
    };
    // The expected areas are listed from high x to low x, the order the results are sorted into
    // below. A caster that moved is expected at its old place alone, since it isn't still at the
    // new one.
    const Case cases[] = {
        {"a caster leaves", {{0, {0, 0, 0}}, {2, {-10, 5, 0}}}, {area({10, 0, 0})}},
        {"a caster moves away (it leaves until it holds still again)",
         {{0, {0, 0, 0}}, {1, {10, 3, 0}}, {2, {-10, 5, 0}}},
         {area({10, 0, 0})}},
        {"two casters apart leave", {{0, {0, 0, 0}}}, {area({10, 0, 0}), area({-10, 5, 0})}},
        {"a caster leaves beside one that stays (their areas are not merged)",
         {{0, {0, 0, 0}}, {1, {10, 0, 0}}},
         {area({-10, 5, 0})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        cache = ShadowCache();
        ASSERT_EQ(Settle(town), Plan::Reuse);
        ASSERT_EQ(Frame(c.next), Plan::Bake);
        EXPECT_FALSE(cache.RedrawAll());
        std::vector<TexelRect> redrawn = cache.Redraw();
        auto order = [](const TexelRect& a, const TexelRect& b) { return a.x0 > b.x0; };
        std::sort(redrawn.begin(), redrawn.end(), order);
        EXPECT_EQ(redrawn, c.redrawn);
        // Equal sizes mean that a caster moved, which counts as one leaving: 3 - 3 + 1 = 1. When
        // two of the three vanish, the result is 3 - 1 = 2.
        EXPECT_EQ(cache.Left(), static_cast<int>(town.size() - c.next.size()) +
                                    (c.next.size() == town.size() ? 1 : 0));
    }
}

TEST_F(ShadowCacheTest, casters_that_settle_later_join_by_redrawing_their_own_texels) {
    std::vector<Caster> scene{{0, {0, 0, 0}}, {1, {10, 0, 0}}, {2, {11, 0, 0}}};
    Settle({scene[0]});
    // Two casters next to each other settle on the same frame: one area.
    Plan plan = Plan::Reuse;
    // The newcomers need kStillFrames frames after their first, so the bake falls on the last pass
    // at the latest.
    for (int i = 0; i <= ShadowCache::kStillFrames && plan != Plan::Bake; ++i) plan = Frame(scene);
    ASSERT_EQ(plan, Plan::Bake);
    EXPECT_FALSE(cache.RedrawAll());
    EXPECT_EQ(cache.Joined(), 2);
    const TexelRect a = CasterTexels(light, 1024, {10, 0, 0}, 1.0f);
    const TexelRect b = CasterTexels(light, 1024, {11, 0, 0}, 1.0f);
    // The casters are 1 m or about 20 texels apart and each reaches about 20 texels to either
    // side, so their areas overlap and merge into one from a's left edge to b's right edge.
    EXPECT_EQ(cache.Redraw(), (std::vector<TexelRect>{{a.x0, a.y0, b.x1, b.y1}}));
    EXPECT_EQ(Frame(scene), Plan::Reuse);
}

TEST_F(ShadowCacheTest, the_kept_map_is_drawn_whole_when_new_lost_or_the_light_moved) {
    const std::vector<Caster> town{{0, {0, 0, 0}}, {1, {10, 0, 0}}};
    const std::vector<TexelRect> whole{{0, 0, 1024, 1024}};
    EXPECT_EQ(Settle(town), Plan::Reuse);
    cache.Invalidate();
    EXPECT_EQ(Frame(town), Plan::Bake);
    EXPECT_TRUE(cache.RedrawAll());
    EXPECT_EQ(cache.Redraw(), whole);
    light = Mat4::Orthographic(-25, 27, -26, 26, -120, 120);
    EXPECT_EQ(Frame(town), Plan::DrawAll);
    // The casters never stopped being still while the light moved, so a single frame of drawing
    // all is enough before the bake.
    EXPECT_EQ(Frame(town), Plan::Bake);
    EXPECT_TRUE(cache.RedrawAll());
    // Then a caster leaving redraws only its own texels again.
    EXPECT_EQ(Frame({town[0]}), Plan::Bake);
    EXPECT_FALSE(cache.RedrawAll());
    EXPECT_EQ(cache.Redraw(),
              (std::vector<TexelRect>{CasterTexels(light, 1024, {10, 0, 0}, 1.0f)}));
}

TEST(ShadowPatches, only_last_frames_casters_are_restored_with_overlaps_merged) {
    struct Case {
        const char* what;
        std::vector<TexelRect> drawn, restored;
    };
    // In the chain, the first two areas are apart until the third, from x = 8 to 42, touches both.
    // Merging must therefore look again at areas already stored, and ends with 0 to 50.
    const Case cases[] = {
        {"nothing drawn", {}, {}},
        {"apart", {{10, 10, 20, 20}, {50, 50, 60, 60}}, {{10, 10, 20, 20}, {50, 50, 60, 60}}},
        {"overlapping", {{10, 10, 20, 20}, {15, 15, 30, 25}}, {{10, 10, 30, 25}}},
        {"a chain joined by a later one",
         {{0, 0, 10, 10}, {40, 0, 50, 10}, {8, 0, 42, 4}},
         {{0, 0, 50, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShadowPatches patches;
        // The first call always asks for the whole map; making it here lets the next one report
        // just the drawn patches.
        patches.ToRestore(1024);
        for (const TexelRect& r : c.drawn) patches.Drawn(r);
        std::vector<TexelRect> restored = patches.ToRestore(1024);
        auto order = [](const TexelRect& a, const TexelRect& b) { return a.x0 < b.x0; };
        std::sort(restored.begin(), restored.end(), order);
        EXPECT_EQ(restored, c.restored);
        EXPECT_TRUE(patches.ToRestore(1024).empty()) << "each area is restored once";
    }
}

TEST(ShadowPatches, many_separate_casters_are_restored_as_one_area) {
    ShadowPatches patches;
    patches.ToRestore(1024);
    // This adds one patch more than kMaxAreas. Each is 5 wide and they start 20 apart, so none
    // overlap and only the limit can join them into one bounding area.
    for (int i = 0; i <= static_cast<int>(ShadowPatches::kMaxAreas); ++i)
        patches.Drawn({i * 20, 100, i * 20 + 5, 110});
    const int last = static_cast<int>(ShadowPatches::kMaxAreas) * 20 + 5;
    EXPECT_EQ(patches.ToRestore(1024), (std::vector<TexelRect>{{0, 100, last, 110}}));
}

TEST(CasterTexels, a_caster_covers_its_sphere_with_a_texel_to_spare_inside_the_maps_rim) {
    // 52 m across 1024 texels: about 19.7 texels a metre, the box centred on the origin.
    const Mat4 light = Mat4::Orthographic(-26, 26, -26, 26, -120, 120);
    const TexelRect middle = CasterTexels(light, 1024, {0, 0, 0}, 1.0f);
    EXPECT_LE(middle.x0, 512 - 20);
    EXPECT_GE(middle.x1, 512 + 20);
    EXPECT_LE(middle.y0, 512 - 20);
    EXPECT_GE(middle.y1, 512 + 20);
    // A radius of 1 m is about 19.7 texels, so the width is about 40 plus a small margin; the
    // bound of 45 stops that margin from growing.
    EXPECT_LE(middle.x1 - middle.x0, 45);
    // At the box's edge the area stops short of the outermost texels.
    const TexelRect edge = CasterTexels(light, 1024, {26, -26, 0}, 2.0f);
    // The centre lies on the box's corner, at texel 1024 in x and 0 in y, and the area is cut to
    // 1023 and 1 there.
    EXPECT_EQ(edge.x1, 1023);
    EXPECT_EQ(edge.y0, 1);
    EXPECT_FALSE(edge.empty());
}

}  // namespace
}  // namespace tt::render

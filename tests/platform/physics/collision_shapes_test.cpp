#include "platform/physics/collision_shapes.h"

#include <gtest/gtest.h>

#include <string>

namespace tt {
namespace {

// A capsule (radius 0.5, upright) beside a box turned about y; cases near
// the threshold, where a quick "far away" answer must not cut in early.
struct NearBox {
    std::string name;
    float gap;  // from the capsule's surface to the box's face, along the face's normal
    float yawDegrees;
    bool overlaps;
};

class CollisionShapesTest : public ::testing::TestWithParam<NearBox> {};

TEST_P(CollisionShapesTest, a_capsule_beside_a_box_overlaps_and_penetrates_only_within_its_radius) {
    const NearBox& c = GetParam();
    const Quat yaw = Quat::FromEuler({0, c.yawDegrees, 0});
    const WorldShape box = MakeBox({10, 0, -4}, yaw, {1, 1, 1});
    const Vec3 out = yaw * Vec3::Right();
    const WorldShape capsule = MakeCapsule(box.center + out * (1.5f + c.gap), Vec3::Up(), 0.5f, 2);
    EXPECT_EQ(Overlap(box, capsule), c.overlaps);
    EXPECT_EQ(Overlap(capsule, box, 0.1f), c.gap <= 0.1f);
    Vec3 normal;
    float depth = 0;
    const bool inside = Penetration(capsule, box, &normal, &depth);
    EXPECT_EQ(inside, c.gap < -1e-4f);
    if (inside) {
        EXPECT_NEAR(depth, -c.gap, 1e-3f);
        EXPECT_NEAR(Dot(normal, out), 1.0f, 1e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(Gaps, CollisionShapesTest,
                         ::testing::Values(NearBox{"far", 3.0f, 0, false},
                                           NearBox{"just_clear", 0.002f, 0, false},
                                           NearBox{"just_clear_turned", 0.002f, 37, false},
                                           NearBox{"touching_within_slack", 0.0002f, 37, false},
                                           NearBox{"within_margin", 0.05f, 20, false},
                                           NearBox{"sunk_in", -0.1f, 0, true},
                                           NearBox{"sunk_in_turned", -0.1f, 63, true}),
                         [](const ::testing::TestParamInfo<NearBox>& p) { return p.param.name; });

// Capsules whose nearest point to the box lies on an edge, with the distance
// worked out by hand: along an edge, and slanting past one.
struct PastEdge {
    std::string name;
    Vec3 from, to;   // the capsule's inner segment
    float distance;  // from the segment to the box of half size 1 at the origin
};

class CollisionShapesEdgeTest : public ::testing::TestWithParam<PastEdge> {};

TEST_P(CollisionShapesEdgeTest, a_capsule_past_an_edge_is_as_far_as_the_edge_is) {
    const PastEdge& c = GetParam();
    const WorldShape box = MakeBox({}, Quat::Identity(), {1, 1, 1});
    const Vec3 middle = (c.from + c.to) * 0.5f;
    const Vec3 axis = c.to - c.from;
    for (float radius : {c.distance - 0.02f, c.distance + 0.02f}) {
        const WorldShape capsule = MakeCapsule(middle, axis, radius, axis.Length() + 2 * radius);
        const bool reaches = radius > c.distance;
        EXPECT_EQ(Overlap(box, capsule), reaches) << "radius " << radius;
        Vec3 normal;
        float depth = 0;
        EXPECT_EQ(Penetration(capsule, box, &normal, &depth), reaches) << "radius " << radius;
        if (reaches) {
            EXPECT_NEAR(depth, radius - c.distance, 1e-3f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edges, CollisionShapesEdgeTest,
    ::testing::Values(PastEdge{"along_an_edge", {2, 2, -1}, {2, 2, 1}, 1.41421356f},
                      PastEdge{"slanting_past_an_edge", {3, 0, 0.5f}, {0, 3, 0.5f}, 0.70710678f},
                      PastEdge{"slanting_past_a_corner", {3, 0, 3}, {0, 3, 3}, 2.12132034f},
                      PastEdge{"ending_short_of_a_face", {0, 4, 0}, {0, 2.5f, 0}, 1.5f}),
    [](const ::testing::TestParamInfo<PastEdge>& p) { return p.param.name; });

}  // namespace
}  // namespace tt

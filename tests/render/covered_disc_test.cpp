/*
 * Checks the step that saves drawing by giving a wide disc a ring instead of a full top where a
 * narrower disc hides its middle. Discs are turned into draw items, HollowCoveredDiscs rewrites
 * the items through pointers, and the tests read the result from the draw key and the ground flag.
 * A draw key holds the mesh key times four plus the detail level, so dividing by 4 gives the mesh
 * and the remainder gives the detail. The last test looks at the ring-topped mesh itself and
 * compares it with the plain cylinder.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/mesh_builder.h"
#include "render/scene_gather.h"

namespace tt::render {
namespace {

struct Disc {
    Vec3 centre;
    Vec3 size;  // diameter, height, diameter
    Quat rotation = Quat::Identity();
};

DrawItem CylinderItem(const Disc& d) {
    DrawItem item;
    item.meshKey = static_cast<int>(Shape::Cylinder);
    // The size is used directly as the scale, so the cylinder mesh is one unit across and the top
    // of a disc lies at its centre plus half its height.
    const Mat4 world = Mat4::TRS(d.centre, d.rotation, d.size);
    std::copy(world.m, world.m + 16, item.instance.model);
    item.centre = d.centre;
    item.sortDepth = 30;
    item.drawKey = DrawKeyOf(item.meshKey, 0);
    return item;
}

// Hollows the discs as a camera at `eye` would see them; returns which got a ring top.
std::vector<bool> Hollowed(const std::vector<Disc>& discs, Vec3 eye = {0, 25, -20}) {
    std::vector<DrawItem> items;
    for (const Disc& d : discs) items.push_back(CylinderItem(d));
    // The pointers are taken in a second loop, once `items` is complete; taken while it grows,
    // they would dangle after a reallocation.
    std::vector<DrawItem*> opaque;
    for (DrawItem& item : items) opaque.push_back(&item);
    std::vector<CoveredDisc> scratch;
    HollowCoveredDiscs(opaque, eye, 600.0f, 0.3f, scratch);
    std::vector<bool> ring;
    // The detail level is divided away first; mesh keys from kRingTopKeyBase upwards are the
    // ring-topped ones.
    for (const DrawItem& item : items) ring.push_back(item.drawKey / 4 >= kRingTopKeyBase);
    return ring;
}

// An island as the levels build one: shallows, beach and grass.
const Disc kShallows{{0, -0.8f, 0}, {43, 1.0f, 43}};
// Spans y from -1.2 to 0, so the top of the shallows at -0.3 lies inside it, and the grass, from
// -0.2 to 0, reaches its top.
const Disc kBeach{{0, -0.6f, 0}, {40, 1.2f, 40}};
const Disc kGrass{{0, -0.1f, 0}, {36, 0.2f, 36}};

TEST(CoveredDiscs, an_island_stack_draws_only_the_rims_of_its_lower_discs) {
    // Each disc is hidden by the next narrower one, 43 by 40 and 40 by 36. Nothing covers the
    // grass, so it keeps its full top.
    EXPECT_EQ(Hollowed({kShallows, kBeach, kGrass}), (std::vector<bool>{true, true, false}));
}

TEST(CoveredDiscs, wide_flat_discs_are_ground_and_a_round_tower_is_not) {
    // The third disc is 8 across and 6 high, standing from y = 0 to 6, while the others are at
    // least 33 times as wide as they are high.
    const std::vector<Disc> discs{kBeach, kGrass, {{4, 3, 4}, {8, 6, 8}}};
    std::vector<DrawItem> items;
    for (const Disc& d : discs) items.push_back(CylinderItem(d));
    std::vector<DrawItem*> opaque;
    for (DrawItem& item : items) opaque.push_back(&item);
    std::vector<CoveredDisc> scratch;
    HollowCoveredDiscs(opaque, {0, 25, -20}, 600.0f, 0.3f, scratch);
    EXPECT_TRUE(items[0].ground);
    EXPECT_TRUE(items[1].ground);
    EXPECT_FALSE(items[2].ground);
}

// Where a disc's middle might show, it keeps its whole top.
TEST(CoveredDiscs, a_disc_keeps_its_whole_top_wherever_its_middle_could_show) {
    struct Case {
        const char* what;
        std::vector<Disc> discs;
        Vec3 eye;
    };
    const Vec3 above{0, 25, -20};
    // Each case changes one thing in the beach and grass pair, which does get a ring as it stands.
    // Shifted by 3, the grass reaches 18 + 3 = 21, past the beach's rim at 20. Floating, it spans
    // 0.4 to 0.6 and leaves a gap above the top at 0; sunk, it ends at -0.4, under that top. The
    // last one is 4 wide on 40 and would spare just a hundredth of the area.
    const Case cases[] = {
        {"the narrower disc stands off the axis", {kBeach, {{3, -0.1f, 0}, {36, 0.2f, 36}}}, above},
        {"the narrower disc floats above the top", {kBeach, {{0, 0.5f, 0}, {36, 0.2f, 36}}}, above},
        {"the narrower disc sinks below the top", {kBeach, {{0, -0.5f, 0}, {36, 0.2f, 36}}}, above},
        {"the narrower disc is tilted",
         {kBeach, {{0, -0.1f, 0}, {36, 0.2f, 36}, Quat::AngleAxis(0.2f, Vec3::Right())}},
         above},
        {"the narrower disc is an oval", {kBeach, {{0, -0.1f, 0}, {36, 0.2f, 20}}}, above},
        {"the camera is below the tops", {kBeach, kGrass}, {0, -0.05f, -60}},
        {"the narrower disc is too small to pay", {kBeach, {{0, -0.1f, 0}, {4, 0.2f, 4}}}, above},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<bool> ring = Hollowed(c.discs, c.eye);
        EXPECT_FALSE(ring[0]);
        // The narrower disc has nothing on top of it, so it must stay whole in these cases as
        // well.
        EXPECT_FALSE(ring[1]);
    }
}

TEST(CoveredDiscs, the_hole_lies_inside_the_covering_discs_polygon) {
    std::vector<DrawItem> items{CylinderItem(kBeach), CylinderItem(kGrass)};
    // A coarse polygon departs most from its circle, so this is the detail level at which a hole
    // cut too wide would show first.
    items[1].drawKey = DrawKeyOf(items[1].meshKey, 3);  // the coarsest polygon
    std::vector<DrawItem*> opaque{&items[0], &items[1]};
    std::vector<CoveredDisc> scratch;
    HollowCoveredDiscs(opaque, {0, 25, -20}, 600.0f, 0.3f, scratch);
    ASSERT_GE(items[0].drawKey / 4, kRingTopKeyBase);
    EXPECT_EQ(items[0].drawKey % 4, 0);  // keeps its own detail
    // The ratio compares the hole with the disc's own radius, and the beach is 40 across, hence
    // the 20.
    const float holeRadius = RingTopRatioOf(items[0].drawKey / 4) * 20.0f;
    // The flat sides of a polygon come closer to the axis than its corners: with 12 segments and
    // radius 18, for instance, to 18 * cos(15 degrees) = 17.4. A hole wider than that would leave
    // gaps along the sides.
    const float apothem = 18.0f * std::cos(kPi / static_cast<float>(CircleSegments(3)));
    EXPECT_LT(holeRadius, apothem);
    // A tiny hole would pass the check above but spare little drawing, so it also has to come
    // within a tenth of the limit.
    EXPECT_GT(holeRadius, 0.9f * apothem);
}

TEST(RingTopCylinder, has_the_cylinders_rim_and_wall_and_a_ring_for_a_top) {
    const int segments = CircleSegments(0);
    const MeshData whole = BuildCylinder(segments);
    const MeshData ring = BuildRingTopCylinder(0.5f, segments);
    // The area of the faces turned up: a disc for the cylinder, a ring with the hole.
    auto upArea = [](const MeshData& m) {
        // Adds up half the cross product of two edges per triangle. The normal of the first vertex
        // decides whether a triangle belongs to the top, which works because walls and caps have
        // normals of their own.
        float area = 0;
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            const Vec3 a = m.vertices[m.indices[i]].position,
                       b = m.vertices[m.indices[i + 1]].position,
                       c = m.vertices[m.indices[i + 2]].position;
            if (m.vertices[m.indices[i]].normal.y > 0.99f)
                area += 0.5f * Cross(b - a, c - a).Length();
        }
        return area;
    };
    // A hole of half the radius takes away 0.5 * 0.5 = a quarter of the area. Both meshes use the
    // same number of segments, so this holds for the polygons as well as for true circles.
    EXPECT_NEAR(upArea(ring), 0.75f * upArea(whole), 1e-4f);
    // Every top rim vertex of the cylinder is one of the ring's, exactly.
    for (const MeshVertex& v : whole.vertices) {
        // Passes over walls and bottom, and over the vertex on the axis, which a ring does not
        // have.
        if (v.normal.y < 0.99f || (v.position.x == 0 && v.position.z == 0)) continue;
        bool found = false;
        // Compared without tolerance, so that the outline does not shift at all when one mesh
        // replaces the other.
        for (const MeshVertex& w : ring.vertices)
            found = found || (w.position.x == v.position.x && w.position.y == v.position.y &&
                              w.position.z == v.position.z);
        EXPECT_TRUE(found) << v.position.x << ", " << v.position.z;
    }
    // Its ring winds like the cap it replaces, so it faces the same way.
    auto upWinding = [](const MeshData& m) {
        std::vector<float> signs;
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            const Vec3 a = m.vertices[m.indices[i]].position,
                       b = m.vertices[m.indices[i + 1]].position,
                       c = m.vertices[m.indices[i + 2]].position;
            // The sign of the cross product's y tells which way round the corners run. A flipped
            // triangle would be culled as a back face even though its normal points up.
            if (m.vertices[m.indices[i]].normal.y > 0.99f)
                signs.push_back(Cross(b - a, c - a).y > 0 ? 1.0f : -1.0f);
        }
        return signs;
    };
    // The cap's first triangle sets the direction that each triangle of the ring must share.
    const float capSign = upWinding(whole).front();
    for (float sign : upWinding(ring)) EXPECT_EQ(sign, capSign);
}

}  // namespace
}  // namespace tt::render

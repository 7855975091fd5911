/*
 * Checks which cells of the sea grid are left out because an island covers them. Each case puts
 * one round island into the sea, asks for the indices of the uncovered cells, and compares them
 * with cell corners worked out here on their own. Leaving out too few cells is accepted, but a
 * cell that reaches past the island's drawn edge must stay.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "render/mesh_builder.h"
#include "render/scene_gather.h"

namespace tt::render {
namespace {

constexpr int kCells = 16;
constexpr float kExtent = 100;
constexpr float kWater = -0.3f;

// Where the sea's vertex program puts grid vertex i along one axis.
float Line(int i) {
    // Squaring g packs the lines towards the middle: i = 8 gives 0, i = 12 gives 12.5 and i = 16
    // gives 50, half the extent.
    const float g = 2.0f * (static_cast<float>(i) / kCells - 0.5f);
    return (g < 0 ? -1.0f : 1.0f) * g * g * 0.5f * kExtent;
}

struct Case {
    const char* name;
    float bottom, top, radius;
    Vec3 eye;
    bool hidesSome;
};

class SeaCells : public ::testing::TestWithParam<Case> {};

TEST_P(SeaCells, LeaveOutOnlyCellsWhollyInsideAnIslandThatCrossesTheWater) {
    const Case& c = GetParam();
    DrawItem island;
    island.meshKey = static_cast<int>(Shape::Cylinder);
    island.centre = {3, (c.bottom + c.top) / 2, -2};
    island.drawKey = DrawKeyOf(island.meshKey, 0);
    // The disc refers to the island by address, so the island must outlive the call.
    const std::vector<CoveredDisc> discs{{&island, c.radius, c.bottom, c.top}};
    const Vec3 centre{0, kWater, 0};
    std::vector<uint16_t> indices;
    const int hidden = UncoveredSeaCells(kCells, centre, kExtent, c.eye, discs, indices);

    EXPECT_EQ(hidden > 0, c.hidesSome);
    // A cell is two triangles, so it takes six indices.
    ASSERT_EQ(indices.size(), static_cast<size_t>(kCells * kCells - hidden) * 6);
    std::set<int> kept;
    for (size_t i = 0; i < indices.size(); i += 6)
        kept.insert(indices[i]);  // each cell's first corner
    // Every cell reaching outside the island's drawn polygon is still drawn.
    const float inside = c.radius * std::cos(kPi / static_cast<float>(CircleSegments(0)));
    for (int z = 0; z < kCells; ++z)
        for (int x = 0; x < kCells; ++x) {
            bool outside = false;
            for (int dz = 0; dz <= 1; ++dz)
                for (int dx = 0; dx <= 1; ++dx) {
                    const float px = Line(x + dx) - island.centre.x;
                    const float pz = Line(z + dz) - island.centre.z;
                    // The limit is the distance to the middle of a polygon side, shorter than the
                    // radius, because the drawn circle has straight sides. One corner at or past
                    // it keeps the cell.
                    outside = outside || std::sqrt(px * px + pz * pz) >= inside;
                }
            if (outside) {
                // A row has 17 vertices for 16 cells, so cell x = 2, z = 3 starts at vertex 3 * 17
                // + 2 = 53.
                EXPECT_TRUE(kept.count(z * (kCells + 1) + x)) << x << "," << z;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(
    Islands, SeaCells,
    ::testing::Values(Case{"crossing", -2, 1, 30, {0, 20, -10}, true},
                      Case{"aboveTheWater", 0, 1, 30, {0, 20, -10}, false},
                      Case{"belowTheWater", -3, -1, 30, {0, 20, -10}, false},
                      Case{"cameraInside", -2, 1, 30, {3, 0, -2}, false},
                      Case{"cameraBesideItLow", -2, 1, 30, {60, 0, -2}, true},
                      Case{"tooSmallForACell", -2, 1, 0.5f, {0, 20, -10}, false}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

TEST(SeaCells, AreAllDrawnWithoutIslands) {
    std::vector<uint16_t> indices;
    EXPECT_EQ(UncoveredSeaCells(kCells, {0, kWater, 0}, kExtent, {0, 20, 0}, {}, indices), 0);
    EXPECT_EQ(indices, BuildGrid(kCells).indices);
}

}  // namespace
}  // namespace tt::render

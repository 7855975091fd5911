#include "platform/physics/broadphase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace tt {
namespace {

Aabb UnitBoxAt(float x) {
    return {{x + 0.25f, 0.25f, 0.25f}, {x + 0.75f, 0.75f, 0.75f}};
}

std::vector<uint32_t> Found(const Broadphase& grid, const Aabb& where) {
    std::vector<uint32_t> out;
    grid.Query(where, out);
    std::sort(out.begin(), out.end());
    return out;
}

TEST(BroadphaseTest, an_entry_that_wanders_over_thousands_of_cells_is_found_only_where_it_is) {
    Broadphase grid(1.0f);
    grid.Insert(1, UnitBoxAt(-5));    // stays put, away from the path
    grid.Insert(3, UnitBoxAt(2500));  // on the path: its cell is shared, never emptied
    grid.Insert(2, UnitBoxAt(0));
    // Each move empties a cell, which leaves the table and hands its list to
    // the next new cell; the table's probe runs shift over and over.
    for (int x = 1; x <= 12000; ++x) grid.Move(2, UnitBoxAt(static_cast<float>(x)));

    EXPECT_EQ(Found(grid, UnitBoxAt(12000)), std::vector<uint32_t>{2});
    EXPECT_EQ(Found(grid, UnitBoxAt(-5)), std::vector<uint32_t>{1});
    EXPECT_EQ(Found(grid, UnitBoxAt(2500)), std::vector<uint32_t>{3});
    EXPECT_TRUE(Found(grid, UnitBoxAt(100)).empty());
    EXPECT_TRUE(Found(grid, UnitBoxAt(11999)).empty());

    grid.Move(2, UnitBoxAt(100));  // back into a cell that was emptied long ago
    EXPECT_EQ(Found(grid, UnitBoxAt(100)), std::vector<uint32_t>{2});
    EXPECT_TRUE(Found(grid, UnitBoxAt(12000)).empty());
    grid.Move(2, UnitBoxAt(2500));  // and into the shared one
    EXPECT_EQ(Found(grid, UnitBoxAt(2500)), (std::vector<uint32_t>{2, 3}));
    grid.Remove(3);
    EXPECT_EQ(Found(grid, UnitBoxAt(2500)), std::vector<uint32_t>{2});
    EXPECT_EQ(grid.size(), 2u);
}

// Many entries sharing, leaving and re-entering cells in a random order: the
// grid answers every query as a plain scan of all bounds would.
TEST(BroadphaseTest, queries_match_a_scan_of_every_entry_while_entries_move_and_leave) {
    Broadphase grid(1.0f);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(-20.0f, 20.0f), size(0.1f, 3.0f);
    auto someBox = [&] {
        const Vec3 min{place(random), place(random) * 0.1f, place(random)};
        const float s = size(random);
        return Aabb{min, {min.x + s, min.y + s, min.z + s}};
    };
    constexpr uint32_t kEntries = 600;
    std::vector<Aabb> bounds(kEntries);
    std::vector<bool> in(kEntries, false);
    for (int round = 0; round < 20000; ++round) {
        const uint32_t id = random() % kEntries;
        if (in[id] && random() % 4 == 0) {
            grid.Remove(id);
            in[id] = false;
        } else {
            bounds[id] = someBox();
            grid.Move(id, bounds[id]);  // inserts an id not in the grid
            in[id] = true;
        }
        if (round % 500 != 0) continue;
        const Aabb where = someBox();
        std::vector<uint32_t> expected;
        for (uint32_t e = 0; e < kEntries; ++e)
            if (in[e] && bounds[e].Overlaps(where)) expected.push_back(e);
        ASSERT_EQ(Found(grid, where), expected) << "round " << round;
    }
    size_t live = 0;
    for (bool b : in) live += b;
    EXPECT_EQ(grid.size(), live);
    for (uint32_t e = 0; e < kEntries; ++e) grid.Remove(e);
    EXPECT_EQ(grid.cellCount(), 0u);
}

}  // namespace
}  // namespace tt

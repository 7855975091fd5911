#include "platform/physics/broadphase.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    // Each move empties a cell, so the emptied ones kept for reuse pile up
    // until they are dropped, several times over.
    for (int x = 1; x <= 12000; ++x) grid.Move(2, UnitBoxAt(static_cast<float>(x)));

    EXPECT_EQ(Found(grid, UnitBoxAt(12000)), std::vector<uint32_t>{2});
    EXPECT_EQ(Found(grid, UnitBoxAt(-5)), std::vector<uint32_t>{1});
    EXPECT_EQ(Found(grid, UnitBoxAt(2500)), std::vector<uint32_t>{3});
    EXPECT_TRUE(Found(grid, UnitBoxAt(100)).empty());
    EXPECT_TRUE(Found(grid, UnitBoxAt(11999)).empty());

    grid.Move(2, UnitBoxAt(100));  // back into a cell that was dropped
    EXPECT_EQ(Found(grid, UnitBoxAt(100)), std::vector<uint32_t>{2});
    EXPECT_TRUE(Found(grid, UnitBoxAt(12000)).empty());
    grid.Move(2, UnitBoxAt(2500));  // and into the shared one
    EXPECT_EQ(Found(grid, UnitBoxAt(2500)), (std::vector<uint32_t>{2, 3}));
    grid.Remove(3);
    EXPECT_EQ(Found(grid, UnitBoxAt(2500)), std::vector<uint32_t>{2});
    EXPECT_EQ(grid.size(), 2u);
}

}  // namespace
}  // namespace tt

// Broadphase: a uniform hash grid over world-space bounds, so that finding the
// volumes near a body or a query costs about the same however many volumes the
// level holds. Entries are small integer ids chosen by the caller (the physics
// world uses its volume slots). Internal to the physics module.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/physics/collision_shapes.h"

namespace tt {

class Broadphase {
public:
    explicit Broadphase(float cellSize = 4.0f);

    void Insert(uint32_t id, const Aabb& bounds);  // id must not be in the grid
    void Move(uint32_t id, const Aabb& bounds);    // cheap while it stays in the same cells
    void Remove(uint32_t id);                      // harmless for an id not in the grid
    bool Contains(uint32_t id) const { return id < entries_.size() && entries_[id].live; }

    // Appends to `out` every id whose bounds overlap `bounds`, each once.
    void Query(const Aabb& bounds, std::vector<uint32_t>& out) const;

    float cellSize() const { return cellSize_; }
    size_t size() const { return count_; }
    size_t largeCount() const { return large_.size(); }  // entries too big for the grid

private:
    struct CellRange {
        int x0 = 0, y0 = 0, z0 = 0, x1 = -1, y1 = -1, z1 = -1;
        bool operator==(const CellRange&) const = default;
        int64_t cells() const {
            return int64_t(x1 - x0 + 1) * int64_t(y1 - y0 + 1) * int64_t(z1 - z0 + 1);
        }
    };
    struct Entry {
        Aabb bounds;
        CellRange range;
        bool live = false;
        bool large = false;  // kept in large_, not in the cells
    };

    CellRange RangeOf(const Aabb& bounds) const;
    static uint64_t Key(int x, int y, int z);
    void AddToCells(uint32_t id, const CellRange& range);
    void RemoveFromCells(uint32_t id, const CellRange& range);
    void Place(uint32_t id, Entry& e);
    void Unplace(uint32_t id, Entry& e);
    void DropEmptyCells();

    float cellSize_;
    float invCellSize_;
    std::vector<Entry> entries_;  // by id
    std::unordered_map<uint64_t, std::vector<uint32_t>> cells_;
    std::vector<uint32_t> large_;
    size_t emptyCells_ = 0;  // cells whose list is empty, kept for reuse
    size_t count_ = 0;
    mutable std::vector<uint32_t> stamps_;  // per id: the query that last reported it
    mutable uint32_t stamp_ = 0;
};

}  // namespace tt

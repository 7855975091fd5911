// Broadphase: a uniform hash grid over world-space bounds, so that finding the
// volumes near a body or a query costs about the same however many volumes the
// level holds. Entries are small integer ids chosen by the caller (the physics
// world uses its volume slots). Internal to the physics module.
//
// Occupied cells sit in a flat open-addressing table; a cell that empties
// leaves the table and hands its id list (with its capacity) to the next new
// cell. So once the grid has held as many cells as it ever will at once,
// moving things about, however far (a body falling for minutes), allocates
// nothing.
#pragma once

#include <cstdint>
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
    size_t cellCount() const { return usedCells_; }      // cells holding at least one id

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

    // One slot of the cell table: a packed cell key and its list in lists_.
    struct Slot {
        uint64_t key = kNoKey;
        uint32_t list = 0;
    };
    static constexpr uint64_t kNoKey = ~0ull;  // never a packed key (those use 63 bits)

    CellRange RangeOf(const Aabb& bounds) const;
    static uint64_t Key(int x, int y, int z);
    size_t Home(uint64_t key) const;                        // the key's first slot in table_
    const std::vector<uint32_t>* Find(uint64_t key) const;  // null for an empty cell
    std::vector<uint32_t>& Open(uint64_t key);              // the cell's list, made if new
    void Close(size_t slot);                                // an emptied cell leaves the table
    void Grow();
    void AddToCells(uint32_t id, const CellRange& range);
    void RemoveFromCells(uint32_t id, const CellRange& range);
    void Place(uint32_t id, Entry& e);
    void Unplace(uint32_t id, Entry& e);

    float cellSize_;
    float invCellSize_;
    std::vector<Entry> entries_;  // by id
    std::vector<Slot> table_;     // power-of-two size, at most half full; linear probing
    std::vector<std::vector<uint32_t>> lists_;  // ids per cell, by Slot::list
    std::vector<uint32_t> freeLists_;           // lists_ not in use, their capacity kept
    size_t usedCells_ = 0;
    std::vector<uint32_t> large_;
    size_t count_ = 0;
    mutable std::vector<uint32_t> stamps_;  // per id: the query that last reported it
    mutable uint32_t stamp_ = 0;
};

}  // namespace tt

#include "platform/physics/broadphase.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace tt {
namespace {
// An entry spanning more cells than this (a whole island's ground) is kept in
// a short list that every query checks, instead of in hundreds of cells.
constexpr int64_t kMaxCellsPerEntry = 64;
// A query spanning more cells than this walks every entry instead.
constexpr int64_t kMaxCellsPerQuery = 4096;
// Emptied cells kept for reuse before they are dropped (when they are also
// most of the grid): bounds the memory of things that wander far.
constexpr size_t kMaxEmptyCells = 4096;
// Cell coordinates are packed into 21 bits each.
constexpr int kCellLimit = (1 << 20) - 1;

int CellOf(float v, float inv) {
    float c = std::floor(v * inv);
    if (!(c > -kCellLimit)) return -kCellLimit;  // also catches NaN
    if (c > kCellLimit) return kCellLimit;
    return static_cast<int>(c);
}
}  // namespace

Broadphase::Broadphase(float cellSize)
    : cellSize_(cellSize > 0 ? cellSize : 4.0f), invCellSize_(1.0f / cellSize_) {}

uint64_t Broadphase::Key(int x, int y, int z) {
    auto pack = [](int v) { return static_cast<uint64_t>(v + kCellLimit) & 0x1FFFFF; };
    return pack(x) | (pack(y) << 21) | (pack(z) << 42);
}

Broadphase::CellRange Broadphase::RangeOf(const Aabb& b) const {
    return {CellOf(b.min.x, invCellSize_), CellOf(b.min.y, invCellSize_),
            CellOf(b.min.z, invCellSize_), CellOf(b.max.x, invCellSize_),
            CellOf(b.max.y, invCellSize_), CellOf(b.max.z, invCellSize_)};
}

void Broadphase::AddToCells(uint32_t id, const CellRange& r) {
    for (int x = r.x0; x <= r.x1; ++x)
        for (int y = r.y0; y <= r.y1; ++y)
            for (int z = r.z0; z <= r.z1; ++z) {
                std::vector<uint32_t>& list = cells_[Key(x, y, z)];
                if (list.empty() && list.capacity() > 0) --emptyCells_;
                list.push_back(id);
            }
}

void Broadphase::RemoveFromCells(uint32_t id, const CellRange& r) {
    for (int x = r.x0; x <= r.x1; ++x)
        for (int y = r.y0; y <= r.y1; ++y)
            for (int z = r.z0; z <= r.z1; ++z) {
                auto it = cells_.find(Key(x, y, z));
                if (it == cells_.end()) continue;
                auto& list = it->second;
                auto pos = std::find(list.begin(), list.end(), id);
                if (pos == list.end()) continue;
                *pos = list.back();
                list.pop_back();
                // An emptied cell keeps its list: things moving about leave
                // and re-enter the same cells all the time.
                if (list.empty()) ++emptyCells_;
            }
    if (emptyCells_ > kMaxEmptyCells && emptyCells_ > cells_.size() / 2) DropEmptyCells();
}

void Broadphase::DropEmptyCells() {
    std::erase_if(cells_, [](const auto& cell) { return cell.second.empty(); });
    emptyCells_ = 0;
}

void Broadphase::Place(uint32_t id, Entry& e) {
    e.range = RangeOf(e.bounds);
    e.large = e.range.cells() > kMaxCellsPerEntry;
    if (e.large) {
        large_.push_back(id);
    } else {
        AddToCells(id, e.range);
    }
}

void Broadphase::Unplace(uint32_t id, Entry& e) {
    if (e.large) {
        auto pos = std::find(large_.begin(), large_.end(), id);
        if (pos != large_.end()) {
            *pos = large_.back();
            large_.pop_back();
        }
    } else {
        RemoveFromCells(id, e.range);
    }
}

void Broadphase::Insert(uint32_t id, const Aabb& bounds) {
    if (id >= entries_.size()) {
        entries_.resize(id + 1);
        stamps_.resize(id + 1, 0);
    }
    Entry& e = entries_[id];
    assert(!e.live && "Broadphase::Insert: the id is already in the grid");
    if (e.live) return;
    e.live = true;
    e.bounds = bounds;
    Place(id, e);
    ++count_;
}

void Broadphase::Move(uint32_t id, const Aabb& bounds) {
    if (!Contains(id)) {
        Insert(id, bounds);
        return;
    }
    Entry& e = entries_[id];
    e.bounds = bounds;
    CellRange range = RangeOf(bounds);
    if (range == e.range) return;
    Unplace(id, e);
    Place(id, e);
}

void Broadphase::Remove(uint32_t id) {
    if (!Contains(id)) return;
    Entry& e = entries_[id];
    Unplace(id, e);
    e.live = false;
    --count_;
}

void Broadphase::Query(const Aabb& bounds, std::vector<uint32_t>& out) const {
    if (++stamp_ == 0) {  // wrapped: old stamps could collide
        std::fill(stamps_.begin(), stamps_.end(), 0);
        stamp_ = 1;
    }
    auto report = [&](uint32_t id) {
        if (stamps_[id] == stamp_) return;
        stamps_[id] = stamp_;
        if (entries_[id].bounds.Overlaps(bounds)) out.push_back(id);
    };
    CellRange r = RangeOf(bounds);
    if (r.cells() > kMaxCellsPerQuery) {
        for (uint32_t id = 0; id < entries_.size(); ++id)
            if (entries_[id].live) report(id);
        return;
    }
    for (uint32_t id : large_) report(id);
    for (int x = r.x0; x <= r.x1; ++x)
        for (int y = r.y0; y <= r.y1; ++y)
            for (int z = r.z0; z <= r.z1; ++z) {
                auto it = cells_.find(Key(x, y, z));
                if (it == cells_.end()) continue;
                for (uint32_t id : it->second) report(id);
            }
}

}  // namespace tt

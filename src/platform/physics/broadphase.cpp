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
// The cell table's first size: the game's levels occupy a few thousand cells.
constexpr size_t kFirstTableSize = 1024;
// Room a new cell list starts with: lists are handed from cell to cell, so
// one that starts too small grows again in whichever cell gets it.
constexpr size_t kFirstCellCapacity = 16;
// Lists made at the first cell opened (as the level loads), so that cells
// opening in play (an object carried into new ground) take one of them.
constexpr size_t kFirstLists = 4096;
constexpr size_t kFirstEntries = 2048;  // ids with room from the first one on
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

size_t Broadphase::Home(uint64_t key) const {
    // Neighbouring cells differ in a few low bits of one coordinate: mix them
    // all into the bits the mask keeps.
    uint64_t h = key * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    return static_cast<size_t>(h) & (table_.size() - 1);
}

const std::vector<uint32_t>* Broadphase::Find(uint64_t key) const {
    if (table_.empty()) return nullptr;
    const size_t mask = table_.size() - 1;
    for (size_t i = Home(key);; i = (i + 1) & mask) {
        const Slot& s = table_[i];
        if (s.key == key) return &lists_[s.list];
        if (s.key == kNoKey) return nullptr;
    }
}

std::vector<uint32_t>& Broadphase::Open(uint64_t key) {
    if ((usedCells_ + 1) * 2 > table_.size()) Grow();
    const size_t mask = table_.size() - 1;
    size_t i = Home(key);
    for (; table_[i].key != kNoKey; i = (i + 1) & mask)
        if (table_[i].key == key) return lists_[table_[i].list];
    if (lists_.empty()) {
        lists_.resize(kFirstLists);
        freeLists_.reserve(kFirstLists);
        for (size_t l = kFirstLists; l-- > 0;) {
            lists_[l].reserve(kFirstCellCapacity);
            freeLists_.push_back(static_cast<uint32_t>(l));
        }
    }
    uint32_t list;
    if (!freeLists_.empty()) {
        list = freeLists_.back();
        freeLists_.pop_back();
    } else {
        list = static_cast<uint32_t>(lists_.size());
        lists_.emplace_back().reserve(kFirstCellCapacity);
        freeLists_.reserve(lists_.size());  // every list may be free at once
    }
    table_[i] = {key, list};
    ++usedCells_;
    return lists_[list];
}

void Broadphase::Close(size_t slot) {
    freeLists_.push_back(table_[slot].list);
    --usedCells_;
    // Backward-shift deletion: later keys of the same probe run move up into
    // the hole, so lookups never need tombstones.
    const size_t mask = table_.size() - 1;
    size_t hole = slot;
    for (size_t i = (hole + 1) & mask; table_[i].key != kNoKey; i = (i + 1) & mask) {
        const size_t home = Home(table_[i].key);
        // Movable when its home is not inside (hole, i], cyclically.
        if (((i - home) & mask) >= ((i - hole) & mask)) {
            table_[hole] = table_[i];
            hole = i;
        }
    }
    table_[hole] = Slot{};
}

void Broadphase::Grow() {
    std::vector<Slot> old = std::move(table_);
    table_.assign(old.empty() ? kFirstTableSize : old.size() * 2, Slot{});
    const size_t mask = table_.size() - 1;
    for (const Slot& s : old) {
        if (s.key == kNoKey) continue;
        size_t i = Home(s.key);
        while (table_[i].key != kNoKey) i = (i + 1) & mask;
        table_[i] = s;
    }
}

void Broadphase::AddToCells(uint32_t id, const CellRange& r) {
    for (int x = r.x0; x <= r.x1; ++x)
        for (int y = r.y0; y <= r.y1; ++y)
            for (int z = r.z0; z <= r.z1; ++z) Open(Key(x, y, z)).push_back(id);
}

void Broadphase::RemoveFromCells(uint32_t id, const CellRange& r) {
    if (table_.empty()) return;
    const size_t mask = table_.size() - 1;
    for (int x = r.x0; x <= r.x1; ++x)
        for (int y = r.y0; y <= r.y1; ++y)
            for (int z = r.z0; z <= r.z1; ++z) {
                const uint64_t key = Key(x, y, z);
                size_t i = Home(key);
                while (table_[i].key != key && table_[i].key != kNoKey) i = (i + 1) & mask;
                if (table_[i].key == kNoKey) continue;
                std::vector<uint32_t>& list = lists_[table_[i].list];
                auto pos = std::find(list.begin(), list.end(), id);
                if (pos == list.end()) continue;
                *pos = list.back();
                list.pop_back();
                if (list.empty()) Close(i);
            }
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
        if (id >= entries_.capacity()) {  // room for a level's volumes from the first one on
            const size_t room = std::max<size_t>(kFirstEntries, 2 * (size_t(id) + 1));
            entries_.reserve(room);
            stamps_.reserve(room);
        }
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
            for (int z = r.z0; z <= r.z1; ++z)
                if (const std::vector<uint32_t>* list = Find(Key(x, y, z)))
                    for (uint32_t id : *list) report(id);
}

}  // namespace tt

/*
 * Gives each Tracked object an identity from one process-wide table. Construction claims a slot,
 * reusing a freed one first; retiring empties it and advances its generation. Lookup compares
 * generations, while serials come from a counter that retiring leaves alone.
 */
#include "platform/base/handle.h"

#include <vector>

namespace tt {
namespace {
struct Slot {
    Tracked* target = nullptr;
    uint32_t generation = 1;
};
struct Table {
    std::vector<Slot> slots{1};  // slot 0 is the null slot
    std::vector<uint32_t> free;
    size_t live = 0;
    uint64_t made = 0;  // identities handed out so far
};
Table& table() {
    static Table t;
    return t;
}

uint64_t NextSerial() {
    return ++table().made;
}

TrackId Acquire(Tracked* target) {
    Table& t = table();
    uint32_t slot;
    if (!t.free.empty()) {
        slot = t.free.back();
        t.free.pop_back();
    } else {
        slot = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back({});
    }
    t.slots[slot].target = target;
    ++t.live;
    return {slot, t.slots[slot].generation};
}
}  // namespace

Tracked::Tracked() : id_(Acquire(this)), serial_(NextSerial()) {}
Tracked::Tracked(const Tracked&) : id_(Acquire(this)), serial_(NextSerial()) {}
Tracked::~Tracked() {
    RetireIdentity();
}

void Tracked::RetireIdentity() {
    // Already retired, so the destructor can follow RetireIdentity without freeing the slot twice;
    // this also keeps slot 0 off the free list.
    if (id_.slot == 0) return;
    Table& t = table();
    Slot& s = t.slots[id_.slot];
    s.target = nullptr;
    ++s.generation;
    t.free.push_back(id_.slot);
    --t.live;
    id_ = {};
}

void Tracked::RenewIdentity() {
    RetireIdentity();
    id_ = Acquire(this);
    serial_ = NextSerial();
}

namespace tracking {
Tracked* Lookup(TrackId id) {
    Table& t = table();
    if (id.slot >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[id.slot];
    // If slot 3 is retired at generation 1 it moves to 2, so id {3, 1} gives nullptr even once the
    // slot has a new target.
    return s.generation == id.generation ? s.target : nullptr;
}
size_t LiveCount() {
    return table().live;
}
}  // namespace tracking
}  // namespace tt

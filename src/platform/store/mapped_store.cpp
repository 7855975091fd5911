/*
 * Serves typed reads from a sorted map in memory and readies entries for a derived store to fill.
 * The typed getters go through Find, which wants key and kind to match. Writes start at Put, which
 * resets an existing entry or has Insert move a spare node into the map; either way the caller
 * stores its value through the returned reference.
 */
#include "platform/store/mapped_store.h"

#include <string>

namespace tt {

int32_t MappedStore::GetInt(std::string_view key, int32_t fallback) const {
    const StoreEntry* e = Find(key, StoreKind::Int);
    return e ? e->intValue : fallback;
}

float MappedStore::GetFloat(std::string_view key, float fallback) const {
    const StoreEntry* e = Find(key, StoreKind::Float);
    return e ? e->floatValue : fallback;
}

std::string MappedStore::GetString(std::string_view key, std::string_view fallback) const {
    const StoreEntry* e = Find(key, StoreKind::String);
    return e ? e->stringValue : std::string(fallback);
}

bool MappedStore::HasKey(std::string_view key) const {
    return entries_.find(key) != entries_.end();
}

std::optional<StoreKind> MappedStore::KindOf(std::string_view key) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    return it->second.kind;
}

// Copies in key order, so later writes to the store do not show in the list.
std::vector<StoreEntry> MappedStore::Entries() const {
    std::vector<StoreEntry> out;
    out.reserve(entries_.size());
    for (const auto& [key, e] : entries_) out.push_back(e);
    return out;
}

const StoreEntry* MappedStore::Find(std::string_view key, StoreKind kind) const {
    auto it = entries_.find(key);
    // A key saved as Float and read by GetInt gives null here, so the caller gets its fallback,
    // not a converted number.
    return it != entries_.end() && it->second.kind == kind ? &it->second : nullptr;
}

StoreEntry& MappedStore::Put(std::string_view key, StoreKind kind) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return Insert(key, kind);
    StoreEntry& e = it->second;
    e.kind = kind;
    e.intValue = 0;
    e.floatValue = 0;
    // A String entry keeps its old text until the caller assigns over it.
    if (kind != StoreKind::String) e.stringValue.clear();
    return e;
}

StoreEntry& MappedStore::Insert(std::string_view key, StoreKind kind) {
    // Made at the first new key (the start of play), and again if a game
    // ever writes more keys than that.
    if (spares_.empty()) MakeSpareEntries();
    // A map key can be changed only while its node is out of the map.
    auto node = spares_.extract(spares_.begin());
    node.key().assign(key);
    StoreEntry& e = node.mapped();
    e.key.assign(key);
    e.kind = kind;
    e.intValue = 0;
    e.floatValue = 0;
    e.stringValue.clear();
    return entries_.insert(std::move(node)).position->second;
}

void MappedStore::MakeSpareEntries() {
    // The counter runs on between batches: the first is named 0 to 1023, the next starts at 1024.
    for (size_t i = 0; i < kSpareEntries; ++i) {
        std::string name;
        name.reserve(kKeyRoom);
        name.assign(std::to_string(sparesMade_++));
        StoreEntry entry{{}, StoreKind::Int};
        entry.key.reserve(kKeyRoom);
        spares_.emplace_hint(spares_.end(), std::move(name), std::move(entry));
    }
}

}  // namespace tt

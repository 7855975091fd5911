#include "platform/store/mapped_store.h"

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

std::vector<StoreEntry> MappedStore::Entries() const {
    std::vector<StoreEntry> out;
    out.reserve(entries_.size());
    for (const auto& [key, e] : entries_) out.push_back(e);
    return out;
}

const StoreEntry* MappedStore::Find(std::string_view key, StoreKind kind) const {
    auto it = entries_.find(key);
    return it != entries_.end() && it->second.kind == kind ? &it->second : nullptr;
}

StoreEntry& MappedStore::Put(std::string_view key, StoreKind kind) {
    auto it = entries_.find(key);
    if (it == entries_.end())
        it = entries_.emplace(std::string(key), StoreEntry{std::string(key), kind}).first;
    StoreEntry& e = it->second;
    e.kind = kind;
    e.intValue = 0;
    e.floatValue = 0;
    if (kind != StoreKind::String) e.stringValue.clear();
    return e;
}

}  // namespace tt

/*
 * Keeps key-value data in a sorted map for as long as the object lives; nothing is written to
 * disk. Setters go through Put, which finds or creates the entry and sets its kind, and typed
 * getters go through Get, which accepts only that kind. A key therefore holds one value of one
 * kind at a time.
 */
#include <map>
#include <string>

#include "platform/store.h"

namespace tt {
namespace {
class MemoryStore final : public KeyValueStore {
public:
    void SetInt(std::string_view key, int32_t v) override { Put(key, StoreKind::Int).intValue = v; }
    void SetFloat(std::string_view key, float v) override {
        Put(key, StoreKind::Float).floatValue = v;
    }
    void SetString(std::string_view key, std::string_view v) override {
        Put(key, StoreKind::String).stringValue = std::string(v);
    }
    int32_t GetInt(std::string_view key, int32_t fallback) const override {
        const StoreEntry* e = Get(key, StoreKind::Int);
        return e ? e->intValue : fallback;
    }
    float GetFloat(std::string_view key, float fallback) const override {
        const StoreEntry* e = Get(key, StoreKind::Float);
        return e ? e->floatValue : fallback;
    }
    std::string GetString(std::string_view key, std::string_view fallback) const override {
        const StoreEntry* e = Get(key, StoreKind::String);
        return e ? e->stringValue : std::string(fallback);
    }
    // True whatever the kind, so a getter may still return its fallback for a key that exists.
    bool HasKey(std::string_view key) const override {
        return entries_.find(key) != entries_.end();
    }
    void DeleteKey(std::string_view key) override {
        if (auto it = entries_.find(key); it != entries_.end()) entries_.erase(it);
    }
    void DeleteAll() override { entries_.clear(); }
    // Returns copies in key order, which later changes to the store do not affect.
    std::vector<StoreEntry> Entries() const override {
        std::vector<StoreEntry> out;
        for (auto& [k, e] : entries_) out.push_back(e);
        return out;
    }
    const char* backendName() const override { return "memory"; }

private:
    // A key that exists keeps its strings, so a repeated save does not allocate.
    StoreEntry& Put(std::string_view key, StoreKind kind) {
        auto it = entries_.find(key);
        if (it == entries_.end())
            it = entries_.emplace(std::string(key), StoreEntry{std::string(key), kind}).first;
        StoreEntry& e = it->second;
        // The last setter decides the kind, and old values are wiped: after SetInt("a", 5) and
        // SetFloat("a", 1.5f), GetInt("a", 7) gives 7.
        e.kind = kind;
        e.intValue = 0;
        e.floatValue = 0;
        if (kind != StoreKind::String) e.stringValue.clear();
        return e;
    }
    const StoreEntry* Get(std::string_view key, StoreKind kind) const {
        auto it = entries_.find(key);
        return it != entries_.end() && it->second.kind == kind ? &it->second : nullptr;
    }
    // std::less<> lets find take a string_view directly, without building a std::string for the
    // lookup.
    std::map<std::string, StoreEntry, std::less<>> entries_;
};
}  // namespace

std::unique_ptr<KeyValueStore> MakeMemoryStore() {
    return std::make_unique<MemoryStore>();
}

}  // namespace tt

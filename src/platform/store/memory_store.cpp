/*
 * Keeps a store's values for the life of the object only: each setter has Put ready the entry,
 * then writes the one field that matches its kind.
 */
#include <string>

#include "platform/store/mapped_store.h"

namespace tt {
namespace {
class MemoryStore final : public MappedStore {
public:
    void SetInt(std::string_view key, int32_t v) override { Put(key, StoreKind::Int).intValue = v; }
    void SetFloat(std::string_view key, float v) override {
        Put(key, StoreKind::Float).floatValue = v;
    }
    void SetString(std::string_view key, std::string_view v) override {
        Put(key, StoreKind::String).stringValue.assign(v);
    }
    void DeleteKey(std::string_view key) override {
        // The erased node is freed, not returned to the spares, so setting the key again uses up
        // another.
        if (auto it = entries_.find(key); it != entries_.end()) entries_.erase(it);
    }
    void DeleteAll() override { entries_.clear(); }
    const char* backendName() const override { return "memory"; }
};
}  // namespace

std::unique_ptr<KeyValueStore> MakeMemoryStore() {
    return std::make_unique<MemoryStore>();
}

}  // namespace tt

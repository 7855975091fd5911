// Internal to the platform: the part of a store that answers reads from a map
// of every entry held in memory. The stores differ only in how they write.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/store/store.h"

namespace tt {

using StoreEntryMap = std::map<std::string, StoreEntry, std::less<>>;

// A key-value store whose reads are served from `entries_`.
class MappedStore : public KeyValueStore {
public:
    int32_t GetInt(std::string_view key, int32_t fallback) const override;
    float GetFloat(std::string_view key, float fallback) const override;
    std::string GetString(std::string_view key, std::string_view fallback) const override;
    bool HasKey(std::string_view key) const override;
    std::optional<StoreKind> KindOf(std::string_view key) const override;
    std::vector<StoreEntry> Entries() const override;

protected:
    explicit MappedStore(StoreEntryMap entries = {}) : entries_(std::move(entries)) {}
    const StoreEntry* Find(std::string_view key,
                           StoreKind kind) const;  // null: absent or other kind
    // The entry for `key`, made or reset to `kind` with zero values. A key that
    // exists keeps its string storage, so a repeated save does not allocate.
    StoreEntry& Put(std::string_view key, StoreKind kind);
    // A new entry for `key`, which must be absent, with zero values. It is
    // built in a node made ahead with room for a key, so that the first save
    // of a key (a tile laid) takes no memory in play.
    StoreEntry& Insert(std::string_view key, StoreKind kind);

    StoreEntryMap entries_;  // every value the game has set, by key

private:
    void MakeSpareEntries();
    static constexpr size_t kSpareEntries = 1024;  // about every key of a whole game
    static constexpr size_t kKeyRoom = 48;         // longer keys grow their string
    StoreEntryMap spares_;                         // made ahead, keyed by a counter
    size_t sparesMade_ = 0;
};

}  // namespace tt

// The platform key-value store: per key one value of one kind. Reading a key
// with another kind than it holds returns the default.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tt {

enum class StoreKind { Int, Float, String };

// The kind's name as saves and the runner write it: "int", "float", "string".
constexpr const char* StoreKindName(StoreKind kind) {
    switch (kind) {
        case StoreKind::Int:
            return "int";
        case StoreKind::Float:
            return "float";
        case StoreKind::String:
            return "string";
    }
    return "int";
}

struct StoreEntry {
    std::string key;
    StoreKind kind;
    int32_t intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    virtual void SetInt(std::string_view key, int32_t value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual int32_t GetInt(std::string_view key, int32_t fallback) const = 0;
    virtual float GetFloat(std::string_view key, float fallback) const = 0;
    virtual std::string GetString(std::string_view key, std::string_view fallback) const = 0;
    virtual bool HasKey(std::string_view key) const = 0;
    virtual std::optional<StoreKind> KindOf(std::string_view key) const = 0;  // none: absent
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;
    virtual std::vector<StoreEntry> Entries() const = 0;  // every key, sorted by key
    virtual const char* backendName() const = 0;          // "memory", "sqlite"
    // Moves recent writes from the journal into the file itself, now, on the
    // caller's thread (it costs an fsync). Nobody needs to call it: the SQLite
    // store does it on a thread of its own and at close. Also retries writes
    // that failed (disk full). The memory store has nothing to do.
    virtual void Checkpoint() {}
    // False while the last write of `key` failed and waits in memory for a
    // retry; what an acknowledgement of a save must ask, since failures are
    // logged only now and then. The memory store has no disk to miss.
    virtual bool IsWritten(std::string_view /*key*/) const { return true; }
    // Why what the game sets does not reach a save file, in words for the
    // player ("the save file is damaged"); empty while it does, and for a
    // store that is meant to keep nothing.
    virtual std::string NotSavingReason() const { return {}; }
    // Whether StartNewSave() can help: the save file is damaged or belongs to
    // another program.
    virtual bool CanStartNewSave() const { return false; }
    // Sets the unusable save file aside under a dated name, makes a new save
    // in its place holding every entry that could still be read from it (and
    // what the game set since that the file did not hold), and saves into it
    // from now on. Empty on success; otherwise why not, and nothing changed.
    virtual std::string StartNewSave() { return "there is no save file to replace"; }
    // Writes between BeginGroup and EndGroup reach the file together or not at
    // all, for values that are only right side by side (money moved from one
    // key to another). Groups nest; the outermost EndGroup writes. A group
    // whose write fails keeps its values in memory and retries them together.
    virtual void BeginGroup() {}
    virtual void EndGroup() {}
};

std::unique_ptr<KeyValueStore> MakeMemoryStore();

}  // namespace tt

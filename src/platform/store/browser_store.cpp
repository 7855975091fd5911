/*
 * Keeps a save in memory and passes every change on to JavaScript, which holds the lasting copy.
 * Opening copies the entries that Module.ttSave has already loaded into a map, and that map
 * becomes the base of the store. From then on a set or delete changes the map first and then calls
 * the matching tt_save function. Nothing is returned from those calls, so failures show only
 * through the error text that tt_save_failed and tt_save_error read from Module.ttSave.
 */
#include "platform/store/browser_store.h"

#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <cstdlib>
#include <string>

#include "platform/store/mapped_store.h"

// The JavaScript half lives in browser_store.js as Module.ttSave.
// clang-format off
EM_JS(int, tt_save_count, (), { return Module.ttSave ? Module.ttSave.entries.length : 0; });
// 0 int, 1 float, 2 string, -1 an entry of a shape this game never writes.
EM_JS(int, tt_save_kind, (int i), { return Module.ttSave.kindOf(i); });
// The caller owns the returned buffer and must free it, which TakeString does. The extra byte is
// for the terminating zero, which lengthBytesUTF8 leaves out.
EM_JS(char*, tt_save_key, (int i), {
    const key = Module.ttSave.entries[i].key;
    const size = lengthBytesUTF8(key) + 1;
    const out = _malloc(size);
    stringToUTF8(key, out, size);
    return out;
});
EM_JS(double, tt_save_number, (int i), { return Module.ttSave.entries[i].value; });
// Returns the full length whether or not anything was copied, so a call with a null buffer asks
// for the size and a second call fills it.
EM_JS(int, tt_save_bytes, (int i, char* out, int capacity), {
    const bytes = Module.ttSave.entries[i].value;
    if (out && bytes.length <= capacity) HEAPU8.set(bytes, out);
    return bytes.length;
});
EM_JS(char*, tt_save_error, (), {
    const text = Module.ttSave ? Module.ttSave.error : "the page's save script is missing";
    if (!text) return 0;
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
// A missing Module.ttSave counts as failed, in step with tt_save_error, which then supplies a text
// of its own.
EM_JS(int, tt_save_failed, (), { return Module.ttSave && !Module.ttSave.error ? 0 : 1; });
EM_JS(void, tt_save_put_number, (const char* key, int keyLength, int kind, double value), {
    if (Module.ttSave) Module.ttSave.put(UTF8ToString(key, keyLength), kind, value);
});
// slice copies the bytes out of the heap; a mere view would change once the caller's memory is
// reused.
EM_JS(void, tt_save_put_bytes, (const char* key, int keyLength, const char* bytes, int length), {
    if (Module.ttSave) Module.ttSave.put(UTF8ToString(key, keyLength), 2, HEAPU8.slice(bytes, bytes + length));
});
EM_JS(void, tt_save_delete, (const char* key, int keyLength), {
    if (Module.ttSave) Module.ttSave.remove(UTF8ToString(key, keyLength));
});
EM_JS(void, tt_save_clear, (), { if (Module.ttSave) Module.ttSave.clear(); });
// clang-format on

namespace tt {
namespace {

// Takes ownership of a buffer from _malloc and frees it. Null, which tt_save_error returns when
// there is no error, becomes an empty string.
std::string TakeString(char* text) {
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

int Length(std::string_view s) {
    return static_cast<int>(s.size());
}

class BrowserStore final : public MappedStore {
public:
    explicit BrowserStore(StoreEntryMap entries) : MappedStore(std::move(entries)) {}

    void SetInt(std::string_view key, int32_t v) override {
        Put(key, StoreKind::Int).intValue = v;
        tt_save_put_number(key.data(), Length(key), 0, v);
    }
    void SetFloat(std::string_view key, float v) override {
        Put(key, StoreKind::Float).floatValue = v;
        tt_save_put_number(key.data(), Length(key), 1, v);  // a double holds a float exactly
    }
    void SetString(std::string_view key, std::string_view v) override {
        Put(key, StoreKind::String).stringValue = std::string(v);
        tt_save_put_bytes(key.data(), Length(key), v.data(), Length(v));
    }
    void DeleteKey(std::string_view key) override {
        if (auto it = entries_.find(key); it != entries_.end()) entries_.erase(it);
        // Sent even if the map had no such key, because damaged entries are skipped at opening and
        // so are unknown to the map.
        tt_save_delete(key.data(), Length(key));
    }
    void DeleteAll() override {
        entries_.clear();
        tt_save_clear();
    }
    const char* backendName() const override { return "browser"; }
    // The key is ignored because the error state covers the whole store.
    bool IsWritten(std::string_view /*key*/) const override { return tt_save_failed() == 0; }
    std::string NotSavingReason() const override { return TakeString(tt_save_error()); }
};

}  // namespace

BrowserStoreOpen OpenBrowserStore() {
    BrowserStoreOpen result;
    StoreEntryMap entries;
    // Zero when Module.ttSave is missing, which keeps the loop from calling the accessors that use
    // it unchecked.
    const int count = tt_save_count();
    for (int i = 0; i < count; ++i) {
        const int kind = tt_save_kind(i);
        if (kind < 0) {
            // Kinds 0, -1, 2 give two loaded entries and damaged = 1.
            ++result.damaged;
            continue;
        }
        StoreEntry e;
        e.key = TakeString(tt_save_key(i));
        if (kind == 0) {
            e.kind = StoreKind::Int;
            e.intValue = static_cast<int32_t>(tt_save_number(i));
        } else if (kind == 1) {
            e.kind = StoreKind::Float;
            e.floatValue = static_cast<float>(tt_save_number(i));
        } else {
            e.kind = StoreKind::String;
            e.stringValue.resize(static_cast<size_t>(tt_save_bytes(i, nullptr, 0)));
            tt_save_bytes(i, e.stringValue.data(), Length(e.stringValue));
        }
        // Copied, not moved, because the entry keeps its own key beside the map's.
        std::string key = e.key;
        entries.emplace(std::move(key), std::move(e));
    }
    result.error = TakeString(tt_save_error());
    result.store = std::make_unique<BrowserStore>(std::move(entries));
    return result;
}

}  // namespace tt

#endif  // __EMSCRIPTEN__

// Our SQLite save store against the common player-preferences approach: keep
// every key in memory and, on each save, write the whole set to a new file
// and rename it over the old one. Both hold 1,000 keys and make 10,000 saves,
// each save one changed value, timed on the caller's thread.
//
// Durability is matched: after any save returns, a kill of the process keeps
// it. Ours appends the change to the SQLite journal (WAL, synchronous=NORMAL;
// the fsyncs of checkpoints run on the store's own thread). The file approach
// gets there by writing a temporary file and renaming it (rename is atomic, so
// a kill leaves the old or the new file, never half of one). Against power
// loss the journal stays consistent; for the file approach that takes an
// fsync before the rename, measured as a second peer over fewer saves (each
// costs a disk flush).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "peer_ratio.h"
#include "platform/store/sqlite_store.h"
#include "platform/store/store.h"
#include "temp_dir.h"

namespace tt {
namespace {

namespace fs = std::filesystem;

constexpr int kKeys = 1000;
constexpr int kSaves = 10'000;
constexpr int kSyncedSaves = 300;

using bench::TempDir;

// A played-through island's keys: mostly flags and counters, some floats and names.
std::string KeyName(int i) {
    return "house" + std::to_string(i) +
           (i % 10 < 7   ? "floorBuilt"
            : i % 10 < 9 ? "progress"
                         : "name");
}

// The player-preferences file: every key as one "key kind value" line.
class PreferencesFile {
public:
    PreferencesFile(fs::path path, bool sync) : path_(std::move(path)), sync_(sync) {}

    void SetInt(const std::string& key, int32_t v) { Save(key, "i " + std::to_string(v)); }
    void SetFloat(const std::string& key, float v) { Save(key, "f " + std::to_string(v)); }
    void SetString(const std::string& key, const std::string& v) { Save(key, "s " + v); }
    bool ok() const { return ok_; }

private:
    void Save(const std::string& key, std::string value) {
        values_[key] = std::move(value);
        text_.clear();
        for (const auto& [k, v] : values_) {
            text_ += k;
            text_ += ' ';
            text_ += v;
            text_ += '\n';
        }
        const std::string temp = path_.string() + ".tmp";
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            ok_ = false;
            return;
        }
        ok_ = ::write(fd, text_.data(), text_.size()) == static_cast<ssize_t>(text_.size()) && ok_;
        if (sync_) ok_ = ::fsync(fd) == 0 && ok_;
        ok_ = ::close(fd) == 0 && ok_;
        ok_ = std::rename(temp.c_str(), path_.c_str()) == 0 && ok_;
    }

    fs::path path_;
    bool sync_;
    bool ok_ = true;
    std::map<std::string, std::string> values_;
    std::string text_;
};

// Fills `store` with the 1,000 keys, then makes one save per iteration.
template <class Store>
void Fill(Store& store) {
    for (int i = 0; i < kKeys; ++i) {
        const std::string key = KeyName(i);
        if (i % 10 < 7)
            store.SetInt(key, 1);
        else if (i % 10 < 9)
            store.SetFloat(key, 0.5f);
        else
            store.SetString(key, "Harbour master's house");
    }
}

template <class Store>
void SaveLoop(benchmark::State& state, Store& store) {
    int32_t n = 0;
    for (auto _ : state) {
        ++n;
        const int i = static_cast<int>((static_cast<int64_t>(n) * 7919) % kKeys);
        const std::string key = KeyName(i);
        if (i % 10 < 7)
            store.SetInt(key, n);
        else if (i % 10 < 9)
            store.SetFloat(key, static_cast<float>(n) * 0.25f);
        else
            store.SetString(key, "House " + std::to_string(n));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Save_SqliteStore(benchmark::State& state) {
    TempDir dir;
    StoreOpenResult opened = OpenSqliteStore((dir.path / "save.sqlite").string());
    if (!opened.error.empty()) return state.SkipWithError(opened.error.c_str());
    KeyValueStore& store = *opened.store;
    Fill(store);
    store.Checkpoint();
    SaveLoop(state, store);
}
BENCHMARK(BM_Save_SqliteStore)->Iterations(kSaves)->Unit(benchmark::kMicrosecond);

void BM_Save_WholeFileRename(benchmark::State& state) {
    TempDir dir;
    PreferencesFile file(dir.path / "prefs.txt", false);
    Fill(file);
    SaveLoop(state, file);
    if (!file.ok()) state.SkipWithError("a write or rename failed");
}
BENCHMARK(BM_Save_WholeFileRename)->Iterations(kSaves)->Unit(benchmark::kMicrosecond);

void BM_Save_WholeFileSyncRename(benchmark::State& state) {
    TempDir dir;
    PreferencesFile file(dir.path / "prefs.txt", true);
    Fill(file);
    SaveLoop(state, file);
    if (!file.ok()) state.SkipWithError("a write, sync or rename failed");
}
BENCHMARK(BM_Save_WholeFileSyncRename)->Iterations(kSyncedSaves)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tt

int main(int argc, char** argv) {
    return tt::bench::RunWithRatios(argc, argv,
                                    {{"BM_Save_SqliteStore/iterations:10000",
                                      "BM_Save_WholeFileRename/iterations:10000", 1, "save"},
                                     {"BM_Save_SqliteStore/iterations:10000",
                                      "BM_Save_WholeFileSyncRename/iterations:300", 1, "save"}});
}

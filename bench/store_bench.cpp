// One save as the game makes it: a changed value straight into the SQLite
// save file. Each save is timed on its own, so the counters show the median,
// the 99th percentile and the worst single save (a stall is a visible hitch).
// The worst case depends on the machine's disk: a write() may wait for the
// file system's journal while anything on the same disk syncs.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/save_system_manager.h"
#include "platform/scene/engine.h"
#include "platform/store/sqlite_store.h"
#include "platform/store/store.h"
#include "temp_dir.h"

namespace tt {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using bench::TempDir;

// Per-save times in microseconds, reported as counters.
class Samples {
public:
    Samples() { us_.reserve(1 << 20); }
    void Add(Clock::duration d) {
        us_.push_back(std::chrono::duration<double, std::micro>(d).count());
    }
    void Report(benchmark::State& state, const std::string& prefix = "") {
        if (us_.empty()) return;
        std::sort(us_.begin(), us_.end());
        auto at = [&](double q) { return us_[static_cast<size_t>(q * (us_.size() - 1))]; };
        state.counters[prefix + "p50_us"] = at(0.5);
        state.counters[prefix + "p99_us"] = at(0.99);
        state.counters[prefix + "max_us"] = us_.back();
    }

private:
    std::vector<double> us_;
};

// A save file with as many keys as a played-through island has.
std::unique_ptr<KeyValueStore> OpenFilledSave(const TempDir& dir, int keys,
                                              SaveSync sync = SaveSync::Journal) {
    StoreOpenResult r = OpenSqliteStore((dir.path / "save.sqlite").string(), sync);
    if (!r.error.empty()) return nullptr;
    for (int i = 0; i < keys; ++i) r.store->SetInt("house" + std::to_string(i) + "floorBuilt", 1);
    r.store->Checkpoint();
    return std::move(r.store);
}

// Money streaming in as fast as it can: one key, a new value every save, with
// an untimed 10 ms pause after every 100 saves (far more saves per frame than
// the game makes), the gap between frames in which the store's own thread
// checkpoints and starts the journal over.
// Argument 0: the game's journal mode (synchronous=NORMAL); 1: every save
// synced (synchronous=FULL), measured against it.
SaveSync SyncOf(const benchmark::State& state) {
    return state.range(0) == 1 ? SaveSync::EveryCommit : SaveSync::Journal;
}

void BM_SaveField_Sqlite(benchmark::State& state) {
    TempDir dir;
    Engine engine;
    auto store = OpenFilledSave(dir, 300, SyncOf(state));
    if (!store) return state.SkipWithError("cannot open the save file");
    engine.SetStore(std::move(store));
    Samples samples;
    int32_t money = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        SaveSystemManager::SaveField("moneyCount", ++money);
        const auto t = Clock::now() - t0;
        samples.Add(t);
        state.SetIterationTime(std::chrono::duration<double>(t).count());
        if (money % 100 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    samples.Report(state);
}
BENCHMARK(BM_SaveField_Sqlite)->ArgName("full")->Arg(0)->Arg(1)->UseManualTime();

// As the game saves: a few keys (money, a pile, a tile) in one frame, then
// nothing until the next frame 8 ms later. Caches are colder than in a loop.
// frame_p50_us and frame_p99_us: the three saves of a frame together.
void BM_SaveField_Sqlite_ThreePerFrame(benchmark::State& state) {
    TempDir dir;
    Engine engine;
    auto store = OpenFilledSave(dir, 300, SyncOf(state));
    if (!store) return state.SkipWithError("cannot open the save file");
    engine.SetStore(std::move(store));
    std::vector<std::string> keys;
    for (int i = 0; i < 300; ++i) keys.push_back("house" + std::to_string(i) + "floorBuilt");
    Samples samples, frames;
    int32_t n = 0;
    auto nextFrame = Clock::now();
    for (auto _ : state) {
        Clock::duration frame{};
        for (int k = 0; k < 3; ++k) {
            const std::string_view key = k == 0 ? std::string_view("moneyCount")
                                                : keys[static_cast<size_t>(n) % keys.size()];
            const auto t0 = Clock::now();
            SaveSystemManager::SaveField(key, ++n);
            const auto t = Clock::now() - t0;
            samples.Add(t);
            frame += t;
        }
        frames.Add(frame);
        state.SetIterationTime(std::chrono::duration<double>(frame).count() / 3);
        nextFrame += std::chrono::milliseconds(8);
        std::this_thread::sleep_until(nextFrame);
    }
    samples.Report(state);
    frames.Report(state, "frame_");
}
BENCHMARK(BM_SaveField_Sqlite_ThreePerFrame)
    ->ArgName("full")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(1000);

// What an explicit Checkpoint() costs on the caller's thread after a second of
// money streaming: the stall that the store's own thread keeps off the frame.
void BM_Checkpoint_After60Saves(benchmark::State& state) {
    TempDir dir;
    auto store = OpenFilledSave(dir, 300);
    if (!store) return state.SkipWithError("cannot open the save file");
    Samples samples;
    int32_t money = 0;
    for (auto _ : state) {
        for (int i = 0; i < 60; ++i) store->SetInt("moneyCount", ++money);
        const auto t0 = Clock::now();
        store->Checkpoint();
        const auto t = Clock::now() - t0;
        samples.Add(t);
        state.SetIterationTime(std::chrono::duration<double>(t).count());
    }
    samples.Report(state);
}
BENCHMARK(BM_Checkpoint_After60Saves)->UseManualTime();

// For comparison: the same upsert with SQLite's automatic checkpoint left on,
// which now and then stalls the save that crosses its threshold.
void BM_Upsert_AutomaticCheckpoint(benchmark::State& state) {
    TempDir dir;
    sqlite3* db = nullptr;
    sqlite3_open((dir.path / "auto.sqlite").string().c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                 "CREATE TABLE entries(key TEXT PRIMARY KEY, kind TEXT, value) WITHOUT ROWID;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO entries VALUES('moneyCount', 'int', ?1) ON CONFLICT(key) DO "
                       "UPDATE SET value=excluded.value",
                       -1, &st, nullptr);
    Samples samples;
    int32_t money = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        sqlite3_bind_int(st, 1, ++money);
        sqlite3_step(st);
        sqlite3_reset(st);
        const auto t = Clock::now() - t0;
        samples.Add(t);
        state.SetIterationTime(std::chrono::duration<double>(t).count());
    }
    samples.Report(state);
    sqlite3_finalize(st);
    sqlite3_close(db);
}
BENCHMARK(BM_Upsert_AutomaticCheckpoint)->UseManualTime();

void BM_SaveField_Memory(benchmark::State& state) {
    Engine engine;
    int32_t money = 0;
    for (auto _ : state) SaveSystemManager::SaveField("moneyCount", ++money);
}
BENCHMARK(BM_SaveField_Memory);

}  // namespace
}  // namespace tt

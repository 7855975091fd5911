// Heap allocations per frame of the default level in steady play: the
// autopilot plays a first game; after a warm-up (the first game minute, 10
// minutes with the block and the second island under way, or 25 minutes, when
// the bot has built all four sites) every operator new of the engine's step
// is counted for nine game minutes (allocs_per_frame; the autopilot's own are
// apart, bot_allocs_per_frame). Goal: none per frame. The engine runs on a
// phone's quiet devices (below): what a platform SDK does with a call is not
// the game's step.
//
// Global operator new/delete are replaced in this program only. While the
// frames are counted, each allocation's call stack is also kept (in a fixed
// table, so recording allocates nothing), and the stacks seen most often are
// printed after the run: where to look first when the figure is not zero.
//
// ALLOC_STACKS=N prints N stacks instead of 40.
//
// Measured on the build machines (the count does not vary from run to run,
// only as the game's play changes): minutes 1, 10 and 25: 51, 286 and 36
// allocations in the 32 400 counted frames, 0.0016, 0.0088 and 0.0011 per
// frame (from 567, 14 865 and 498: the house-key check runs at level load;
// the upgrade panel shows buttons made once; save keys are joined in a
// buffer; the stores build new keys in entries made ahead; each canvas keeps
// layout storage of its own; the log is a ring of characters and the
// analytics lines reuse their strings; animation set-ups resolve at load;
// the physics grid, the scene's kept lists and the reserves at load have room
// for a whole game). What is left, most first: the tutorial's search for its
// active point fills a new list each time (about 110 at minute 10); an
// animator made or first shown in play (a tenant) fills its values; a sound
// played on a copy of its source takes a kept object whose name or component
// list is too short; stacks growing past what their parent ever held (the
// exchange pile), the carried items' list in the ledger; the guide's words;
// a routine frame or a tween beyond what the pools ever held.
#include <benchmark/benchmark.h>
#include <cxxabi.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include <unistd.h>

#include "app/bot/autopilot.h"
#include "game_level.h"
#include "platform/base/log.h"
#include "platform/devices/audio.h"
#include "platform/devices/devices.h"
#include "platform/devices/particles.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"

namespace {

// Counted apart: the game's own frame (engine step) and the autopilot's look
// and input, which a player's device does not run.
enum Phase { kGame, kBot };
std::atomic<bool> gCounting{false};
std::atomic<int> gPhase{kGame};
std::atomic<long long> gAllocs[2];
std::atomic<long long> gBytes[2];
thread_local bool tInHook = false;

constexpr int kDepth = 10;  // frames kept per stack (after operator new itself)
constexpr int kSkip = 2;    // the hook and operator new
struct Stack {
    void* frames[kDepth];
    int depth = 0;
    int phase = kGame;
    long long count = 0;
    size_t bytes = 0;
};
constexpr size_t kTable = 4096;
Stack gStacks[kTable];
long long gDropped = 0;

void Record(size_t size) {
    if (!gCounting.load(std::memory_order_relaxed) || tInHook) return;
    tInHook = true;
    const int phase = gPhase.load(std::memory_order_relaxed);
    gAllocs[phase].fetch_add(1, std::memory_order_relaxed);
    gBytes[phase].fetch_add(static_cast<long long>(size), std::memory_order_relaxed);
    void* raw[kDepth + kSkip];
    const int n = backtrace(raw, kDepth + kSkip);
    const int depth = std::max(0, n - kSkip);
    size_t h = 1469598103934665603ull ^ static_cast<size_t>(phase);
    for (int i = 0; i < depth; ++i)
        h = (h ^ reinterpret_cast<size_t>(raw[kSkip + i])) * 1099511628211ull;
    for (size_t probe = 0; probe < kTable; ++probe) {
        Stack& s = gStacks[(h + probe) % kTable];
        if (s.count == 0) {
            std::memcpy(s.frames, raw + kSkip, sizeof(void*) * depth);
            s.depth = depth;
            s.phase = phase;
        } else if (s.depth != depth || s.phase != phase ||
                   std::memcmp(s.frames, raw + kSkip, sizeof(void*) * depth) != 0) {
            continue;
        }
        ++s.count;
        s.bytes += size;
        tInHook = false;
        return;
    }
    ++gDropped;
    tInHook = false;
}

void* Allocate(size_t size) {
    Record(size);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(size_t size, std::align_val_t align) {
    Record(size);
    const size_t a = static_cast<size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}

// "binary(+0x1234) [0x...]": a function the dynamic symbol table does not
// list (a static or inline one); addr2line finds it in the debug information.
std::string Resolved(const std::string& s) {
    const size_t open = s.find("(+0x"), close = s.find(')', open);
    if (open == std::string::npos || close == std::string::npos) return s;
    const std::string offset = s.substr(open + 2, close - open - 2);
    const std::string command = "addr2line -f -C -i -e /proc/" + std::to_string(getpid()) +
                                "/exe " + offset + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return s;
    char line[512];
    std::string name, place;
    if (std::fgets(line, sizeof line, pipe)) name = line;
    if (std::fgets(line, sizeof line, pipe)) place = line;
    pclose(pipe);
    auto trim = [](std::string& t) {
        while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    };
    trim(name);
    trim(place);
    if (name.empty() || name == "??") return s;
    const size_t slash = place.rfind("/src/");
    if (slash != std::string::npos) place = place.substr(slash + 1);
    const size_t paren = name.find('(');
    if (paren != std::string::npos) name = name.substr(0, paren);
    return name + " [" + place + "]";
}

std::string Demangled(const char* symbol) {
    // "binary(mangled+0x12) [0x...]": keep the demangled name of the function.
    std::string s = symbol;
    const size_t open = s.find('('), plus = s.find('+', open);
    if (open != std::string::npos && plus == open + 1) return Resolved(s);
    if (open == std::string::npos || plus == std::string::npos) return s;
    const std::string mangled = s.substr(open + 1, plus - open - 1);
    int status = 0;
    char* name = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : mangled;
    std::free(name);
    if (out.size() > 150) out = out.substr(0, 150) + "...";
    return out;
}

bool Boring(const std::string& frame) {
    // Library plumbing between the allocation and the game code that asked.
    static const char* const kPlumbing[] = {"std::",     "__gnu_cxx::", "operator new", "__cxa_",
                                            "libstdc++", "tt::Handle",  "std::function"};
    for (const char* p : kPlumbing)
        if (frame.rfind(p, 0) == 0 || frame.find("libstdc++") != std::string::npos) return true;
    return false;
}

// How many stacks to print: 40, or ALLOC_STACKS from the environment.
size_t StacksShown() {
    const char* wanted = std::getenv("ALLOC_STACKS");
    const int n = wanted ? std::atoi(wanted) : 0;
    return n > 0 ? static_cast<size_t>(n) : 40;
}

void PrintSources(int frames) {
    Stack* sorted[kTable];
    size_t used = 0;
    for (Stack& s : gStacks)
        if (s.count && s.phase == kGame) sorted[used++] = &s;
    std::sort(sorted, sorted + used,
              [](const Stack* a, const Stack* b) { return a->count > b->count; });
    std::fprintf(stderr,
                 "\nallocation sources in the game's step, most frequent first (per frame; the "
                 "first game frame "
                 "of each stack shown, then its callers):\n");
    for (size_t i = 0; i < std::min<size_t>(used, StacksShown()); ++i) {
        const Stack& s = *sorted[i];
        char** symbols = backtrace_symbols(s.frames, s.depth);
        std::fprintf(stderr, "%6lld in %d frames, %8zu B:", s.count, frames, s.bytes);
        int shown = 0;
        for (int f = 0; f < s.depth && shown < 7; ++f) {
            const std::string name = symbols ? Demangled(symbols[f]) : "?";
            if (shown == 0 && Boring(name)) continue;
            std::fprintf(stderr, "%s %s", shown ? " <-" : "", name.c_str());
            ++shown;
        }
        if (shown == 0 && symbols) std::fprintf(stderr, " %s", Demangled(symbols[0]).c_str());
        std::fprintf(stderr, "\n");
        std::free(symbols);
    }
    if (gDropped) std::fprintf(stderr, "(%lld allocations on stacks past the table)\n", gDropped);
}

// A phone's devices: vibration and the two SDKs hand their calls to the
// platform, whose cost is not the game's; sounds keep their timed voices,
// silently. (The recording devices of the tests keep every call, which a
// phone does not.)
struct PhoneVibration final : tt::Vibration {
    void Vibrate(int) override {}
};
struct PhonePublisher final : tt::PublisherSdk {
    void GameplayStarted() override {}
    void TutorialStepStarted(int) override {}
    void TutorialStepCompleted(int) override {}
    void ProgressionEvent(const std::string&, int) override {}
};
struct PhoneAnalytics final : tt::AnalyticsSdk {
    void Initialize() override {}
    void Event(const std::string&) override {}
    void Event(const std::string&, float) override {}
};
std::unique_ptr<tt::Devices> PhoneDevices() {
    auto d = std::make_unique<tt::Devices>();
    d->vibration = std::make_unique<PhoneVibration>();
    d->publisher = std::make_unique<PhonePublisher>();
    d->analytics = std::make_unique<PhoneAnalytics>();
    d->audio = tt::MakeRecordingAudio(nullptr);
    d->particles = tt::MakeRecordingParticles(nullptr);
    return d;
}

bool gFailed = false;  // some counted game frame allocated: the program fails

constexpr int kFramesPerMinute = 60 * 60;
constexpr int kCountedFrames = 9 * kFramesPerMinute;

// state.range(0): game minutes played before counting starts.
void BM_AllocationsPerFrameWithBot(benchmark::State& state) {
    for (auto& a : gAllocs) a = 0;
    for (auto& b : gBytes) b = 0;
    for (Stack& s : gStacks) s = Stack{};
    gDropped = 0;
    tt::Engine engine;
    engine.SetDevices(PhoneDevices());
    if (!tt::bench::LoadGameLevel(state, engine)) return;
    tt::bot::Autopilot pilot(engine);
    const int warmUpFrames = static_cast<int>(state.range(0)) * kFramesPerMinute;
    for (int i = 0; i < warmUpFrames; ++i) {
        pilot.Tick();
        engine.Step();
    }
    void* warm[4];
    backtrace(warm, 4);  // loads the unwinder now, not inside the first counted allocation
    const size_t objectsBefore = engine.scene().objectCount();
    gCounting = true;
    for (auto _ : state) {
        gPhase = kBot;
        pilot.Tick();
        gPhase = kGame;
        engine.Step();
    }
    gCounting = false;
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(gAllocs[kGame].load()) / frames;
    state.counters["bytes_per_frame"] = static_cast<double>(gBytes[kGame].load()) / frames;
    state.counters["bot_allocs_per_frame"] = static_cast<double>(gAllocs[kBot].load()) / frames;
    // Live objects when counting began and at its end: a growing world (a pile
    // of money nobody collects) needs new storage, which no pool can lend.
    state.counters["objects_before"] = static_cast<double>(objectsBefore);
    state.counters["objects"] = static_cast<double>(engine.scene().objectCount());
    std::fprintf(stderr,
                 "\nobjects in play: %zu when counting began, %zu at its end; %zu kept for reuse\n",
                 objectsBefore, engine.scene().objectCount(), engine.scene().recycledCount());
    PrintSources(static_cast<int>(state.iterations()));
    if (gAllocs[kGame].load() > 0) {
        gFailed = true;
        state.SkipWithError(
            (std::to_string(gAllocs[kGame].load()) + " heap allocations in the game's step")
                .c_str());
    }
    tt::log::Clear();
}
BENCHMARK(BM_AllocationsPerFrameWithBot)
    ->ArgName("after_minutes")
    ->Arg(1)   // the island being built
    ->Arg(10)  // the block and the second island under way
    ->Arg(25)  // every site built: selling, renting, upgrading
    ->Iterations(kCountedFrames)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

// Fails (exit status 1) when any counted frame of the game's step allocated.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gFailed) std::fprintf(stderr, "alloc_bench: FAILED: the game's step allocated\n");
    return gFailed ? 1 : 0;
}

void* operator new(size_t size) {
    return Allocate(size);
}
void* operator new[](size_t size) {
    return Allocate(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    Record(size);
    return std::malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    Record(size);
    return std::malloc(size ? size : 1);
}
void* operator new(size_t size, std::align_val_t a) {
    return AllocateAligned(size, a);
}
void* operator new[](size_t size, std::align_val_t a) {
    return AllocateAligned(size, a);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept {
    std::free(p);
}

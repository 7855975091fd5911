/*
 * Plays the game level with the autopilot in one loop that takes the samples that are due, ticks
 * the pilot and steps the engine, then judges what it gathered. RunSoak fills the report and hands
 * its samples to CheckFlat, which makes the maxima of the first stretch a baseline and holds each
 * later sample against them. The log's sink feeds the running warning and error counts that go
 * into the samples, so it is set before the level loads and removed before the judging.
 */
#include "app/soak/soak.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>

#include "app/bot/autopilot.h"
#include "app/game_types.h"
#include "level/level_list.h"
#include "level/registry.h"
#include "platform/base/handle.h"
#include "platform/base/log.h"
#include "platform/routines/routine_scheduler.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/tweens/tween.h"

namespace tt::soak {

namespace {

constexpr int kGameLevel = 1;
constexpr size_t kLogLinesKept = 20;

SoakSample Take(Engine& engine, double seconds, size_t warnings, size_t errors) {
    SoakSample s;
    s.seconds = seconds;
    s.objects = engine.scene().objectCount();
    s.routines = engine.routines().liveCount();
    s.tweens = engine.tweens().liveCount();
    s.handles = tracking::LiveCount();
    s.rssKb = ResidentKb();
    s.heapKb = HeapInUseKb();
    s.warnings = warnings;
    s.errors = errors;
    return s;
}

void CheckCount(const char* what, double at, size_t value, size_t max, const SoakOptions& o,
                std::vector<std::string>& problems) {
    // The wider of the two margins counts. With the default options a maximum of 200 gives 200 +
    // 20 = 220, while one of 20 gives 20 + 5 = 25, since 10% would be only 2. A value equal to the
    // bound passes.
    const size_t bound = max + std::max(o.countSlack, static_cast<size_t>(max * o.countMargin));
    if (value > bound)
        problems.push_back(std::string(what) + " grew to " + std::to_string(value) + " at " +
                           std::to_string(static_cast<int>(at / 60)) +
                           " min (first stretch at most " + std::to_string(max) + ", bound " +
                           std::to_string(bound) + ")");
}

}  // namespace

size_t ResidentKb() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    // The first two fields are the total and the resident size, both in pages, hence the page size
    // below. A reading of 0 never trips the memory bound.
    if (!(statm >> pages >> resident)) return 0;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE)) / 1024;
}

size_t HeapInUseKb() {
    const struct mallinfo2 m = mallinfo2();
    return (m.uordblks + m.hblkhd) / 1024;  // large blocks are mapped apart from the arena
}

std::string FormatSample(const SoakSample& s) {
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  "%6.0f min  objects %5zu  routines %4zu  tweens %4zu  handles %6zu  rss %7zu kB"
                  "  heap %7zu kB  warnings %zu  errors %zu",
                  s.seconds / 60, s.objects, s.routines, s.tweens, s.handles, s.rssKb, s.heapKb,
                  s.warnings, s.errors);
    return buf;
}

std::vector<std::string> CheckFlat(const std::vector<SoakSample>& samples, const SoakOptions& o,
                                   SoakSample* baselineMax) {
    std::vector<std::string> problems;
    SoakSample max;
    bool anyBaseline = false, anyAfter = false;
    for (const SoakSample& s : samples) {
        // The sample at the very end of the stretch still belongs to it: with 3600 s and a sample
        // every 600 s, the baseline is the six from 600 to 3600.
        if (s.seconds > o.baselineSeconds + 1e-6) continue;
        anyBaseline = true;
        max.objects = std::max(max.objects, s.objects);
        max.routines = std::max(max.routines, s.routines);
        max.tweens = std::max(max.tweens, s.tweens);
        max.handles = std::max(max.handles, s.handles);
        max.rssKb = std::max(max.rssKb, s.rssKb);
        // Kept for the report only: no bound below is set on the heap.
        max.heapKb = std::max(max.heapKb, s.heapKb);
    }
    max.seconds = o.baselineSeconds;
    if (baselineMax) *baselineMax = max;
    for (const SoakSample& s : samples) {
        if (s.seconds <= o.baselineSeconds + 1e-6) continue;
        anyAfter = true;
        CheckCount("scene objects", s.seconds, s.objects, max.objects, o, problems);
        CheckCount("live routines", s.seconds, s.routines, max.routines, o, problems);
        CheckCount("live tweens", s.seconds, s.tweens, max.tweens, o, problems);
        CheckCount("tracked handles", s.seconds, s.handles, max.handles, o, problems);
        if (s.rssKb > max.rssKb + o.rssMarginKb)
            problems.push_back("resident memory grew to " + std::to_string(s.rssKb) + " kB at " +
                               std::to_string(static_cast<int>(s.seconds / 60)) +
                               " min (first stretch at most " + std::to_string(max.rssKb) + " kB)");
    }
    // A run whose level never loaded has no samples and lands here too, on top of its own problem.
    if (!anyBaseline || !anyAfter)
        problems.push_back("too few samples to compare: the run must outlast its first stretch");
    // These are running totals, so the last sample includes those of all before it.
    if (!samples.empty() && (samples.back().warnings > 0 || samples.back().errors > 0))
        problems.push_back("the log holds " + std::to_string(samples.back().warnings) +
                           " warnings and " + std::to_string(samples.back().errors) + " errors");
    return problems;
}

SoakOptions OptionsForHours(double hours) {
    SoakOptions o;
    o.gameSeconds = hours * 3600;
    // Half an hour gives a baseline of 900 s: the sample at 600 s sets the bounds, and those at
    // 1200 and 1800 s are held against them. From two hours up it stays at 3600 s.
    o.baselineSeconds = std::min(3600.0, o.gameSeconds / 2);
    return o;
}

SoakReport RunSoak(const SoakOptions& options, std::FILE* out) {
    SoakReport report;
    const auto realStart = std::chrono::steady_clock::now();

    // Count warnings in the sink: the kept lines are capped so a six-hour run's
    // information lines cannot themselves look like a leak.
    size_t warnings = 0, errors = 0;
    log::Clear();
    log::SetMemoryLimit(200);
    log::SetSink([&](const LogLine& line) {
        if (line.level == LogLevel::Info) return;
        (line.level == LogLevel::Error ? errors : warnings)++;
        // Only the first lines are kept, but the counts above go on past the cap.
        if (report.logLines.size() < kLogLinesKept)
            report.logLines.push_back(std::string(log::LevelName(line.level)) + ": " + line.text);
    });

    RegisterPlatformTypes();
    RegisterGameTypes();
    LevelList list = LoadLevelList(options.levelsDir + "/levels.json");
    if (!list.ok) {
        report.problems.push_back("level list: " + list.error);
    } else {
        // The engine lives only in this block, so it is destroyed while the sink is still set, and
        // a warning logged on its way out can still reach the report.
        Engine engine;  // the in-memory store: a first game
        engine.SetLevelLoader(MakeLevelLoader(list));
        if (!engine.LoadLevelNow(kGameLevel)) {
            report.problems.push_back("the game level did not load");
        } else {
            report.started = true;
            bot::Autopilot pilot(engine);
            const double start = engine.time().time();
            double nextSample = options.sampleEvery, nextPeek = 0;
            SoakSample peak;  // the highest counts since the last sample
            for (;;) {
                // Frame steps added up in floating point can land a hair under a whole second; the
                // 1e-6 in the two checks below keeps a peek or a sample from slipping by a frame.
                const double played = engine.time().time() - start;
                // Counts come and go with the play (a house going up, a money
                // pile flying): a sample holds the highest seen in its stretch,
                // peeked at once a game second, not the value of one instant.
                if (played + 1e-6 >= nextPeek) {
                    const SoakSample now = Take(engine, played, warnings, errors);
                    peak.objects = std::max(peak.objects, now.objects);
                    peak.routines = std::max(peak.routines, now.routines);
                    peak.tweens = std::max(peak.tweens, now.tweens);
                    peak.handles = std::max(peak.handles, now.handles);
                    // Counted on from the planned time, not from `played`, so that late frames do
                    // not add up to a drift.
                    nextPeek += 1;
                }
                if (played + 1e-6 >= nextSample) {
                    // Memory and log totals are those of this instant; the four counts are then
                    // raised to the peak of the stretch.
                    SoakSample s = Take(engine, played, warnings, errors);
                    s.objects = std::max(s.objects, peak.objects);
                    s.routines = std::max(s.routines, peak.routines);
                    s.tweens = std::max(s.tweens, peak.tweens);
                    s.handles = std::max(s.handles, peak.handles);
                    // The planned time, not the frame's, so that CheckFlat sorts the sample to the
                    // right side of the baseline.
                    s.seconds = nextSample;
                    // Without the reset, one high moment in the first stretch would hide in every
                    // later sample.
                    peak = {};
                    report.samples.push_back(s);
                    if (out)
                        std::fprintf(out, "%s\n", FormatSample(report.samples.back()).c_str()),
                            std::fflush(out);
                    nextSample += options.sampleEvery;
                }
                // Checked after sampling, so that a sample due at the very end is still taken: six
                // hours at 600 s give 36.
                if (played >= options.gameSeconds || engine.quitRequested()) break;
                pilot.Tick();
                engine.Step();
                // Set once, with the time before this step.
                if (pilot.finished() && report.botFinishedAt < 0) report.botFinishedAt = played;
            }
            if (engine.quitRequested()) report.problems.push_back("the game asked to quit");
        }
    }
    // The sink holds references to this function's locals and must be gone before they are.
    log::SetSink(nullptr);
    log::SetMemoryLimit(100000);

    std::vector<std::string> flat = CheckFlat(report.samples, options, &report.baselineMax);
    report.problems.insert(report.problems.end(), flat.begin(), flat.end());
    report.realSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart).count();
    return report;
}

}  // namespace tt::soak

// A long game played by the autopilot, headless and as fast as it goes, with
// the engine's counts sampled at a steady interval: scene objects, live
// routines and tweens, tracked handles, the process's resident memory and the
// log's warnings and errors. Whatever leaks a little each frame or each sale
// shows up here as a count that keeps climbing long after the island is done.
//
//   soak::SoakOptions o;  o.gameSeconds = 3600;
//   soak::SoakReport r = soak::RunSoak(o, stdout);
//   if (!r.problems.empty()) ...
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace tt::soak {

// Objects, routines, tweens and handles are the highest counts seen since the
// previous sample; memory is what it is at the sample.
struct SoakSample {
    double seconds = 0;  // game seconds since the level started
    size_t objects = 0;
    size_t routines = 0;
    size_t tweens = 0;
    size_t handles = 0;
    size_t rssKb = 0;
    size_t heapKb = 0;    // in use on the heap: tells a leak from the allocator's own slack
    size_t warnings = 0;  // warnings and errors written since the run began
    size_t errors = 0;
};

struct SoakOptions {
    std::string levelsDir;            // holds levels.json; the game level is its second entry
    double gameSeconds = 6 * 3600.0;  // how long to play
    double sampleEvery = 600;         // game seconds between samples
    double baselineSeconds = 3600;    // the maxima of this first stretch set the bounds
    double countMargin = 0.10;        // objects, routines, tweens, handles: +10% of the baseline
    size_t countSlack = 5;            // ...but never tighter than this many
    size_t rssMarginKb = 10 * 1024;   // resident memory: +10 MB of the baseline
};

struct SoakReport {
    bool started = false;  // the level loaded and the autopilot played
    std::vector<SoakSample> samples;
    SoakSample baselineMax;             // the maxima of the baseline stretch
    std::vector<std::string> problems;  // empty when everything stayed flat and quiet
    std::vector<std::string> logLines;  // the first warnings and errors, word for word
    double realSeconds = 0;
    double botFinishedAt = -1;  // game seconds when nothing was left to buy, -1 if never
};

// The options for a run of `hours` game hours: the first hour sets the bounds,
// or the first half of a run of two hours or less, so that every run has
// samples on both sides. Shorter than half an hour has too few samples.
constexpr double kShortestSoakHours = 0.5;
SoakOptions OptionsForHours(double hours);

size_t ResidentKb();  // of this process, from /proc/self/statm; 0 where unknown
size_t HeapInUseKb();

// Plays and samples, printing one line per sample to `out` (may be null).
SoakReport RunSoak(const SoakOptions& options, std::FILE* out);

// The bounds check alone, on samples already taken.
std::vector<std::string> CheckFlat(const std::vector<SoakSample>& samples,
                                   const SoakOptions& options, SoakSample* baselineMax = nullptr);

std::string FormatSample(const SoakSample& s);

}  // namespace tt::soak

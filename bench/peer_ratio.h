// A main for benchmarks that race our code against a peer library on the same
// work: runs them all as usual, then prints each pair's ratio (the peer's real
// time per item over ours) from this very run, so the figure never mixes
// machines or moments.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tt::bench {

struct RatioPair {
    std::string ours;  // benchmark names, as registered
    std::string peer;
    double items = 1;  // work items per iteration (the same for both)
    const char* item = "iteration";
};

class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            nsPerIteration[r.benchmark_name()] =
                r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e9;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> nsPerIteration;
};

inline int RunWithRatios(int argc, char** argv, const std::vector<RatioPair>& pairs) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const RatioPair& p : pairs) {
        auto ours = reporter.nsPerIteration.find(p.ours);
        auto peer = reporter.nsPerIteration.find(p.peer);
        if (ours == reporter.nsPerIteration.end() || peer == reporter.nsPerIteration.end())
            continue;
        const double oursPer = ours->second / p.items, peerPer = peer->second / p.items;
        std::printf("ratio %s / %s: %.1fx (%.4g ns against %.4g ns per %s)\n", p.peer.c_str(),
                    p.ours.c_str(), peerPer / oursPer, peerPer, oursPer, p.item);
    }
    return 0;
}

}  // namespace tt::bench

// thumbtown-soak [hours]: the autopilot plays the default level for that many
// hours of game time (default 6) as fast as it goes, a sample every ten game
// minutes; exits 1 if anything kept growing after the first hour (the first
// half, for two hours or less) or the log holds a warning or an error.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/soak/soak.h"

int main(int argc, char** argv) {
    tt::soak::SoakOptions options = tt::soak::OptionsForHours(6);
    if (argc > 2) {
        std::fprintf(stderr, "usage: %s [hours]\n", argv[0]);
        return 2;
    }
    if (argc == 2) {
        char* end = nullptr;
        errno = 0;
        const double hours = std::strtod(argv[1], &end);
        if (errno != 0 || end == argv[1] || *end != '\0' ||
            !(hours >= tt::soak::kShortestSoakHours) || hours > 1000) {
            std::fprintf(stderr, "%s: hours must be a number from %.1f to 1000, not '%s'\n",
                         argv[0], tt::soak::kShortestSoakHours, argv[1]);
            return 2;
        }
        options = tt::soak::OptionsForHours(hours);
    }
    options.levelsDir = THUMBTOWN_LEVELS_DIR;
    std::printf("soak: %.1f game hours, a sample every %.0f game minutes\n",
                options.gameSeconds / 3600, options.sampleEvery / 60);
    const tt::soak::SoakReport r = tt::soak::RunSoak(options, stdout);
    std::printf("first hour at most: %s\n", tt::soak::FormatSample(r.baselineMax).c_str());
    if (r.botFinishedAt >= 0)
        std::printf("the autopilot had nothing left to buy at %.0f game seconds\n",
                    r.botFinishedAt);
    std::printf("real time %.1f s for %.1f game hours\n", r.realSeconds,
                r.samples.empty() ? 0.0 : r.samples.back().seconds / 3600);
    for (const std::string& line : r.logLines) std::printf("log %s\n", line.c_str());
    for (const std::string& p : r.problems) std::printf("PROBLEM: %s\n", p.c_str());
    std::printf("%s\n", r.problems.empty() ? "flat: every count stayed in bounds, the log is quiet"
                                           : "NOT FLAT");
    return r.problems.empty() ? 0 : 1;
}

/*
 * Plays a loaded level with an Autopilot, one Tick before each engine Step, and reports to a stdio
 * stream along the way. Milestones arrive through the listener given to the pilot, trace lines
 * come from comparing its activity with the one last printed, and the closing summary is read from
 * the world by a new WorldSight. The formatting functions keep no state, so they also work on a
 * summary taken elsewhere.
 */
#include "app/bot/bot_run.h"

#include <cstdlib>
#include "platform/scene/engine.h"

namespace tt::bot {
namespace {
constexpr double kSettleSeconds = 10;
constexpr double kTraceEvery = 30;  // game seconds
}  // namespace

GameSummary Summarise(const WorldView& view, double seconds) {
    GameSummary s;
    s.seconds = seconds;
    s.money = view.money;
    s.pile = view.pile;
    s.sitesBuilt = view.sitesBuilt;
    s.sitesTotal = view.sitesTotal;
    for (const UpgradeSight& u : view.upgrades) s.upgrades.push_back({u.name, u.bought, u.levels});
    s.tutorialStep = view.tutorialStep;
    return s;
}

std::string FormatMilestone(const Milestone& m) {
    char time[32];
    std::snprintf(time, sizeof time, "[%7.1f s] ", m.seconds);
    return time + m.what;
}

std::string FormatSummary(const GameSummary& s) {
    char head[96];
    std::snprintf(head, sizeof head, "after %.1f s: money %d, pile %d, sites built %d/%d",
                  s.seconds, s.money, s.pile, s.sitesBuilt, s.sitesTotal);
    std::string text = head;
    for (const UpgradeLevel& u : s.upgrades)
        text +=
            ", " + u.name + " level " + std::to_string(u.bought) + "/" + std::to_string(u.levels);
    text += ", tutorial step " + std::to_string(s.tutorialStep);
    return text;
}

GameSummary RunBot(Engine& engine, const BotRunOptions& options, std::FILE* out) {
    Autopilot pilot(engine, options.pilot);
    pilot.SetListener([out](const Milestone& m) {
        std::fprintf(out, "bot: %s\n", FormatMilestone(m).c_str());
        std::fflush(out);  // as it happens, for whoever watches
    });
    // The clock may already be past zero, so the time limit, the trace stamps and the summary's
    // seconds all count from here.
    const double start = engine.time().time();
    std::string lastActivity;
    double lastTraceAt = start;
    // Game time at which the pilot was first seen finished, or -1 while it has work. Finished at
    // 100 s, the run ends at the first step past 110 s; new work at 105 s puts this back to -1 and
    // the wait starts over.
    double finishedSince = -1;
    const bool trace = options.trace;
    while (!engine.quitRequested() && engine.time().time() - start < options.seconds) {
        pilot.Tick();
        // A change of task, and every half minute on one task: a bot that is
        // stuck shows where.
        const double now = engine.time().time();
        if (trace && (pilot.activity() != lastActivity || now - lastTraceAt > kTraceEvery)) {
            // Must be taken before lastActivity is overwritten, or the two would match on every
            // line.
            const bool still = pilot.activity() == lastActivity;
            lastActivity = pilot.activity();
            lastTraceAt = now;
            const Vec3 p = pilot.lastView().player;
            std::fprintf(out, "trace: [%7.1f s] %s%s at (%.1f, %.1f, %.1f)\n", now - start,
                         still ? "still " : "", lastActivity.c_str(), p.x, p.y, p.z);
            std::fflush(out);
        }
        engine.Step();
        // Done once nothing has been left to do for a while: a site just built
        // may open more (an island's plots) a moment later.
        if (!pilot.finished())
            finishedSince = -1;
        else if (finishedSince < 0)
            finishedSince = engine.time().time();
        else if (engine.time().time() - finishedSince > kSettleSeconds)
            break;
    }
    // Looks again because the last Step ran after the pilot's last Tick.
    GameSummary summary = Summarise(WorldSight().Look(engine), engine.time().time() - start);
    std::fprintf(out, "summary: %s\n", FormatSummary(summary).c_str());
    std::fflush(out);
    return summary;
}

}  // namespace tt::bot

#include "app/bot/bot_run.h"

#include "platform/scene/engine.h"

namespace tt::bot {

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
    const double start = engine.time().time();
    while (!engine.quitRequested() && engine.time().time() - start < options.seconds) {
        pilot.Tick();
        engine.Step();
        if (pilot.finished()) break;
    }
    GameSummary summary = Summarise(WorldSight().Look(engine), engine.time().time() - start);
    std::fprintf(out, "summary: %s\n", FormatSummary(summary).c_str());
    std::fflush(out);
    return summary;
}

}  // namespace tt::bot

// Playing a whole game with the autopilot and telling how it went: the
// milestones as they happen and a summary at the end. Used by the headless
// runner's --bot mode; the summary is also what the island test compares.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "app/bot/autopilot.h"

namespace tt {
class Engine;
}

namespace tt::bot {

struct UpgradeLevel {
    std::string name;
    int bought = 0;  // levels bought
    int levels = 0;  // levels there are
};

// Where the game stands, as the HUD and the island show it.
struct GameSummary {
    double seconds = 0;  // game seconds played
    int money = 0;
    int pile = 0;  // bundles waiting at the exchange building
    int sitesBuilt = 0;
    int sitesTotal = 0;
    std::vector<UpgradeLevel> upgrades;
    int tutorialStep = -1;
};

GameSummary Summarise(const WorldView& view, double seconds);
std::string FormatMilestone(const Milestone& m);  // "[  12.3 s] built site ..."
std::string FormatSummary(const GameSummary& s);  // one line

struct BotRunOptions {
    double seconds = 1800;  // game seconds at most
    bool trace = false;     // also print each change of activity, with the character's place
    AutopilotOptions pilot;
};

// Plays the level loaded in `engine` until nothing is left to buy, the game
// asks to quit or the time is up, printing each milestone to `out` as it
// happens and the summary at the end. Returns the summary.
GameSummary RunBot(Engine& engine, const BotRunOptions& options, std::FILE* out);

}  // namespace tt::bot

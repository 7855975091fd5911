// The autopilot's work on house plots, as a player does it: walk over the
// dirt until it is dug, stand on a stage's pad and press a design on the
// panel it opens, and lay the chosen design's tiles with wood or bricks
// fetched from a spawner. It only chooses where to walk and which button to
// press; the tiles, pads and panels do the rest, as for a player.
#pragma once

#include <string>
#include <vector>

#include "platform/base/handle.h"
#include "platform/base/math.h"

namespace tt {
class BuildingController;
class DesignPanel;
class Engine;
class SceneObject;
class Tile;
}  // namespace tt

namespace tt::bot {

struct WorldView;

class PlotTasks {
public:
    // The next plot step worth doing now, if any: sets where to walk, how
    // close counts as there, and what it is doing.
    bool Choose(Engine& engine, const WorldView& view, double now, Vec3& goal, float& radius,
                std::string& activity);
    // Whether the chosen step is over; `arrivedAt` is -1 while walking.
    bool Done(Engine& engine, const WorldView& view, double now, double arrivedAt);
    // The design button to press now, or null: while a plot's panel is open.
    SceneObject* ButtonToPress(Engine& engine, const WorldView& view);
    // The plot stages done since the last call ("plot Block1Storey1: floor laid");
    // what the first call finds was restored, not done, and is not told.
    std::vector<std::string> News(Engine& engine);

private:
    enum class Step { None, Dig, OpenPad, Choose, Fetch, Lay };
    void Survey(Engine& engine);
    BuildingController* Plot() const;  // the first unfinished plot in play
    DesignPanel* OpenPanel() const;    // a panel of that plot on screen
    int DesignFor(const DesignPanel& panel, const WorldView& view) const;

    Step step_ = Step::None;
    double startedAt_ = 0;
    int startCarried_ = 0;
    int wantedKind_ = 0;       // 0 wood, 2 bricks
    int wanted_ = 0;           // items of wantedKind_ to fetch
    Handle<Tile> target_;      // the tile walked to
    Handle<SceneObject> pad_;  // the stage pad walked to
    uint64_t surveyedAt_ = 0;
    bool surveyed_ = false;
    std::vector<Handle<BuildingController>> plots_;
    struct Seen {
        Handle<BuildingController> plot;
        int stages = -1;  // stages done when last looked at; -1 not yet looked at
    };
    std::vector<Seen> seen_;
};

}  // namespace tt::bot

// The autopilot: plays the game through the player's own inputs only. Each
// frame, before the engine steps, it looks at the game (WorldSight), decides
// what a sensible player would do next and feeds the input: joystick axes to
// walk, touches on the screen to press buttons (through the UI's hit test, so
// a button it cannot see or reach is not pressed). It never sets game state.
//
// What it does: picks a character, fills the back stack at a spawner, sells
// at the exchange building's delivery pad, collects the money pile, and buys
// whatever costs least next, a site or an upgrade level. While the guide leads
// it lets the game walk the character, touches the screen for control back and
// goes to see the place the guide explained. It notes each milestone with the
// game time since it started.
//
//   bot::Autopilot pilot(engine);
//   while (!pilot.finished()) { pilot.Tick(); engine.Step(); }
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/bot/bridge_routes.h"
#include "app/bot/furniture_tasks.h"
#include "app/bot/guide_follower.h"
#include "app/bot/house_tasks.h"
#include "app/bot/plot_tasks.h"
#include "app/bot/world_view.h"
#include "platform/base/handle.h"
#include "platform/base/math.h"

namespace tt {
class Engine;
}

namespace tt::bot {

struct Milestone {
    double seconds = 0;  // game seconds since the autopilot started
    std::string what;
};

struct AutopilotOptions {
    int characterIndex = 1;      // the character it picks at the first start
    double reactionSeconds = 0;  // a pause before each new task, as a person looks around
    float stick = 1;             // how far the stick is pushed, 0 to 1

    // A person's pace: a second and a half to see what to do next, and a
    // thumb that does not push the stick all the way.
    static AutopilotOptions Human() {
        AutopilotOptions o;
        o.reactionSeconds = 1.5;
        o.stick = 0.8f;
        return o;
    }
};

class Autopilot {
public:
    explicit Autopilot(Engine& engine, AutopilotOptions options = {});

    // Looks, decides and feeds this frame's input. Call once before each Step.
    void Tick();

    using Listener = std::function<void(const Milestone&)>;
    void SetListener(Listener listener) { listener_ = std::move(listener); }  // told at once

    const std::vector<Milestone>& milestones() const { return milestones_; }
    // The game time of the first milestone whose text starts with `prefix`, or -1.
    double TimeOf(std::string_view prefix) const;
    bool finished() const { return finished_; }                // nothing left to buy
    const std::string& activity() const { return activity_; }  // what it is doing now
    const WorldView& lastView() const { return view_; }

private:
    enum class Task {
        None,
        Gather,
        Deliver,
        Collect,
        Pay,
        Upgrade,
        StepOff,
        Furnish,
        Visit,
        Build,
        House
    };

    void Observe();  // milestones from what changed since the last look
    void Choose();   // the next task
    void Work();     // walks to the task's place and does it there
    bool TaskDone() const;
    void Steer(Vec3 target, float arriveRadius);
    Vec3 Waypoint(Vec3 target) const;  // the target, or a corner around the first obstacle
    Vec2 AxesToward(Vec3 direction) const;
    bool Click(SceneObject* button);  // touches it on screen; false if it cannot be pressed now
    void TouchJoystick();             // a tap low on the screen, where the joystick is
    void Note(std::string what);
    void Hold() { axes_ = {}; }
    double Now() const;

    Engine& engine_;
    AutopilotOptions options_;
    WorldSight sight_;
    WorldView view_;
    GuideFollower guide_;  // hands off the joystick while the guide leads
    Listener listener_;
    std::vector<Milestone> milestones_;
    std::string activity_ = "starting";
    bool finished_ = false;

    // The task at hand.
    Task task_ = Task::None;
    Vec3 goal_;
    int upgradeIndex_ = -1;
    Handle<Construction> site_;
    double taskStarted_ = 0;
    double reactUntil_ =
        0;  // a person's pause before a new task, AutopilotOptions::reactionSeconds
    double arrivedAt_ = -1;      // when it reached the task's place, -1 while walking
    double lastProgressAt_ = 0;  // last time the work went forward (an item, a payment)
    int lastCount_ = 0;
    bool gatherGaveUp_ = false;         // the last gathering ended with room left on the back
    bool stepOff_ = false;              // a pad did not react: leave it before trying again
    mutable FurnitureTasks furniture_;  // boxes to the furniture places; caches what it saw
    float furnishRadius_ = 0.35f;
    mutable PlotTasks plots_;  // digging, designs and tiles of the house plots
    float buildRadius_ = 0.3f;
    BridgeRoutes bridges_;      // over the water by the bridge, not straight
    mutable HouseTasks house_;  // finished houses, tenants, rent and the block's rides
    float houseRadius_ = 0.35f;

    // Steering.
    Vec2 axes_;
    Vec3 stuckFrom_;
    double stuckSince_ = 0;
    double lastSteerAt_ = -1;
    double sidestepUntil_ = -1;
    Vec3 sidestep_;
    double nextClickAt_ = 0;

    // What was seen last, for milestones.
    static constexpr uint64_t kNever = ~uint64_t{0};
    uint64_t inGameSince_ = kNever;  // frame of the first look at the game level
    bool baseline_ = false;
    double startedAt_ = 0;
    bool chosen_ = false;
    int builtSeen_ = 0;
    std::vector<int> boughtSeen_;
    std::vector<std::string> openSeen_;
    int tutorialSeen_ = -1;
    bool firstItem_ = false, firstFull_ = false, firstSale_ = false, firstMoney_ = false;
};

}  // namespace tt::bot

// The autopilot's furniture work, as a player does it once a house has its
// furniture design: stand on the workshop's pad while it takes money for
// boxes, walk over the finished boxes to load the cart, and step on each
// open furniture place's pad to fill it. It only chooses where to walk; the
// pads and pick-ups do the rest, as for a player.
#pragma once

#include <string>
#include <vector>

#include "platform/base/handle.h"
#include "platform/base/math.h"

namespace tt {
class Engine;
class FurnitureSpawnerController;
class ItemReceiver;
class SceneObject;
}  // namespace tt

namespace tt::bot {

struct WorldView;

// What a player could see of the furniture work in one frame.
struct FurnitureSight {
    bool hasWorkshop = false;
    Vec3 workshopPad;              // where the workshop takes money
    Vec3 output;                   // the finished boxes
    int waiting = 0;               // boxes on the output stack
    bool busy = false;             // a box is being made or is already paid for
    int cart = 0;                  // boxes in the cart
    int cartCapacity = 0;          // most boxes the cart takes
    std::vector<Vec3> openPlaces;  // pads of furniture places waiting for a box
};

class FurnitureTasks {
public:
    // The next furniture step worth doing now, if any: sets where to walk,
    // how close counts as there, and what it is doing.
    bool Choose(Engine& engine, const WorldView& view, double now, Vec3& goal, float& radius,
                std::string& activity);
    // Whether the chosen step is over; `arrivedAt` is -1 while walking.
    bool Done(Engine& engine, const WorldView& view, double now, double arrivedAt);

private:
    enum class Step { None, Pay, Fetch, Fill };
    FurnitureSight Look(Engine& engine);
    void Survey(Engine& engine);
    int Wanted(const FurnitureSight& s) const;  // boxes worth having for the open places

    Step step_ = Step::None;
    double startedAt_ = 0;
    int startCart_ = 0;
    size_t startPlaces_ = 0;
    uint64_t surveyedAt_ = 0;
    bool surveyed_ = false;
    Handle<FurnitureSpawnerController> workshop_;
    Handle<SceneObject> workshopPad_;
    std::vector<Handle<ItemReceiver>> places_;
};

}  // namespace tt::bot

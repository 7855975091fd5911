// The autopilot's work around finished houses, as a player does it: it steps
// off a finished house so that the house shows as done (a storey of a block
// is left by its jump-down pad, the ride that finishes it), walks to the
// tenants' pad and presses the best rent on the panel, collects the rent
// piles when the money is short, and rides the block's elevator when a goal
// lies on a storey above (and jumps down when one lies below). It chooses
// where to walk and what to press; the pads and buttons do the rest.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/base/handle.h"
#include "platform/base/math.h"
#include "platform/physics/collision_shapes.h"

namespace tt {
class BuildingController;
class CustomerController;
class CustomerPanel;
class Engine;
class KorpusController;
class SceneObject;
}  // namespace tt

namespace tt::bot {

struct WorldView;

class HouseTasks {
public:
    // The next house step worth doing now, if any. `moneyWanted`: what the
    // next purchase costs (0 when nothing is left to buy); rent is collected
    // when the money falls short of it.
    bool Choose(Engine& engine, const WorldView& view, double now, int moneyWanted, Vec3& goal,
                float& radius, std::string& activity);
    bool Done(Engine& engine, const WorldView& view, double now, double arrivedAt);
    // At the spot: presses what the step needs (a tenant's button) with `click`.
    void Work(Engine& engine, const WorldView& view,
              const std::function<bool(SceneObject*)>& click);

    // Where to walk for `goal`: the goal itself, or the elevator pad when the
    // goal is on the block's storey under construction and the character on
    // the ground, or the jump-down pad of the storey the character stands on
    // when the goal is elsewhere.
    Vec3 Route(Engine& engine, const WorldView& view, Vec3 goal);
    // The height of the level `goal` lies on (a storey's floor or 0).
    float LevelOf(Engine& engine, Vec3 goal);
    // The block's pads stay out of the way unless a ride is wanted: walking
    // over the elevator pad would lift the character.
    void AddPadsToAvoid(Engine& engine, std::vector<Aabb>& obstacles);
    // The character's rides: "rode the elevator up", "jumped down" once each ride.
    std::string TakeRideNote();
    // A house plot in the level still to be built: play is not over.
    bool PlotsLeft(Engine& engine);
    // A ride (or its run-up) is on: the pad, not the task's goal, is where to be.
    bool riding() const { return riding_; }

private:
    enum class Step { None, StepOff, RideDown, Tenant, Rent, RideUp, GoDown };
    void Survey(Engine& engine);
    BuildingController* StoreyUnder(Vec3 player) const;  // the raised storey stood on
    BuildingController* StoreyAt(Vec3 goal) const;       // the raised storey a goal is on
    CustomerPanel* OpenCustomerPanel() const;            // a tenant choice on screen

    Step step_ = Step::None;
    Handle<BuildingController> house_;
    Handle<CustomerController> tenants_;
    double startedAt_ = 0;
    int startBundles_ = 0;
    bool wasUp_ = false;
    bool riding_ = false;
    std::string rideNote_;
    uint64_t surveyedAt_ = 0;
    bool surveyed_ = false;
    std::vector<Handle<BuildingController>> houses_;
    std::vector<Handle<CustomerController>> customers_;
    std::vector<Handle<CustomerPanel>> panels_;
    std::vector<Handle<KorpusController>> blocks_;
};

}  // namespace tt::bot

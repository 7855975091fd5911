/*
 * Moves a figure through two walks, with Update watching for the end of each. CustomerController
 * releases the first through canGoToHouse and waits for arrivedAtPoint; CustomerBtn then starts
 * the second with GoInHouse or GoOut. Those two only set a flag and a destination, and Update
 * destroys the figure once it is near enough.
 */
#include "houses/customer.h"

#include "core/game_controller.h"
#include "houses/building_controller.h"
#include "houses/customer_controller.h"
#include "platform/physics/nav_agent.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "player/character_animations.h"

namespace tt {
namespace {

constexpr float kWalk = 2;  // animation speed of the walk
constexpr float kIdle = 0;

}  // namespace

void Customer::Reflect(FieldVisitor& v) {
    Field(v, "ownerCustomerController", ownerCustomerController);
    Field(v, "agent", agent);
    Field(v, "animations", animations);
    Field(v, "destinationPoint", destinationPoint);
    Field(v, "chosenOne", chosenOne);
    Field(v, "canGoToHouse", canGoToHouse);
    Field(v, "arrivedAtPoint", arrivedAtPoint);
    Field(v, "distanceToStopPlayer", distanceToStopPlayer);
    Field(v, "goOut", goOut);
    Field(v, "goIn", goIn);
}

void Customer::Start() {
    StartRoutine(WalkToSpot());
}

// destinationPoint must be set before canGoToHouse, since it is read once, as soon as the wait
// ends.
Routine Customer::WalkToSpot() {
    co_await WaitUntil([this] { return canGoToHouse; });
    if (destinationPoint) WalkTo(destinationPoint->position());
}

// Does not switch the agent on: arrival at the spot disabled it, so GoInHouse and GoOut enable it
// before they call this.
void Customer::WalkTo(Vec3 destination) {
    if (NavAgent* walker = agent.get()) walker->SetDestination(destination);
    if (CharacterAnimations* anim = animations.get()) anim->StartMoveAnim(kWalk, false);
}

// The radius itself is outside: at 0.5, a distance of 0.49 counts as arrived and exactly 0.5 does
// not.
bool Customer::Near(Vec3 point) const {
    return Distance(object().position(), point) < distanceToStopPlayer;
}

void Customer::Update() {
    // arrivedAtPoint is not cleared again, so this stop happens once. Without it, a figure setting
    // off on its second walk would be halted again while still close to its spot.
    if (!arrivedAtPoint && destinationPoint && Near(destinationPoint->position())) {
        arrivedAtPoint = true;
        if (NavAgent* walker = agent.get()) walker->SetEnabled(false);
        if (CharacterAnimations* anim = animations.get()) anim->StartMoveAnim(kIdle, false);
    }
    if (goOut) {
        if (const GameController* gc = GameController::instance.get();
            gc && Near(gc->customerSpawnPoint)) {
            scene().Destroy(&object());
            return;
        }
    }
    if (goIn) {
        const CustomerController* owner = ownerCustomerController.get();
        const BuildingController* house = owner ? owner->houseToBuy.get() : nullptr;
        const SceneObject* door = house ? house->houseInPoint.get() : nullptr;
        if (door && Near(door->position())) scene().Destroy(&object());
    }
}

void Customer::GoInHouse() {
    const CustomerController* owner = ownerCustomerController.get();
    const BuildingController* house = owner ? owner->houseToBuy.get() : nullptr;
    if (NavAgent* walker = agent.get()) walker->SetEnabled(true);
    goIn = true;
    if (const SceneObject* door = house ? house->houseInPoint.get() : nullptr)
        WalkTo(door->position());
}

void Customer::GoOut() {
    if (NavAgent* walker = agent.get()) walker->SetEnabled(true);
    goOut = true;
    if (const GameController* gc = GameController::instance.get()) WalkTo(gc->customerSpawnPoint);
}

}  // namespace tt

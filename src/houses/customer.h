// One prospective tenant: walks with its navigation agent from where it was
// made to its waiting spot in front of the house, waits there idle, and once
// the choice is made walks into the house (the chosen one) or away to the
// game controller's exit point; it is destroyed where it arrives.
#pragma once

#include "platform/base/handle.h"
#include "platform/routines/routine.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class CharacterAnimations;
class CustomerController;
class NavAgent;

class Customer : public ComponentOf<Customer> {
public:
    TT_COMPONENT(Customer);

    Handle<CustomerController> ownerCustomerController;  // set when made
    Handle<NavAgent> agent;                              // walks the figure
    Handle<CharacterAnimations> animations;              // walk and idle poses
    Handle<SceneObject> destinationPoint;                // the waiting spot; set when made
    bool chosenOne = false;
    bool canGoToHouse = false;         // the walk to the spot starts once this is set
    bool arrivedAtPoint = false;       // standing at the waiting spot
    float distanceToStopPlayer = 0.5;  // arrival radius for every destination
    bool goOut = false;                // walking away
    bool goIn = false;                 // walking into the house

    void Start() override;
    void Update() override;  // arrivals
    void Reflect(FieldVisitor& v) override;

    void GoInHouse();  // to the house's houseInPoint
    void GoOut();      // to the game controller's customerSpawnPoint

private:
    Routine WalkToSpot();
    void WalkTo(Vec3 destination);
    bool Near(Vec3 point) const;
};

}  // namespace tt

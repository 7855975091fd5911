// Brings prospective tenants to a finished house that has none: one figure per
// waiting spot, made at the spawn point half a second apart, each walking to
// its spot. Once all of them stand there the way to the choice opens
// (`customerPanel`), and a storey of a block counts itself in the block and
// opens the elevator pad while storeys remain.
#pragma once

#include <vector>

#include "platform/base/handle.h"
#include "platform/routines/routine.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class BuildingController;

class CustomerController : public ComponentOf<CustomerController> {
public:
    TT_COMPONENT(CustomerController);

    Handle<BuildingController> houseToBuy;                   // the house the customers come for
    std::vector<Handle<SceneObject>> customerTemplate;       // entry i walks to waiting spot i
    std::vector<Handle<SceneObject>> spawnedCustomers;       // in the order they were made
    Handle<SceneObject> customerPanel;                       // the way to the choice
    Handle<SceneObject> customerSpawnPoint;                  // where the figures appear
    std::vector<Handle<SceneObject>> customersArrivePoints;  // one waiting spot per customer

    void Start() override;
    void Reflect(FieldVisitor& v) override;

    // Every customer of the list stands at its spot (true for an empty list).
    static bool IsAllCustomersArrived(const std::vector<Handle<SceneObject>>& customers);

private:
    Routine CustomersRoutine();
    void CountStoreyInBlock(BuildingController& house);
};

}  // namespace tt

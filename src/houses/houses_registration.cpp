#include "houses/houses_registration.h"

#include "houses/furniture_spawner_controller.h"
#include "platform/scene/type_registration.h"

namespace tt {

void RegisterHousesComponents() {
    auto& workshop = RegisterComponentType<FurnitureSpawnerController>();
    AddOperation(workshop, "ReceiveItem", &FurnitureSpawnerController::ReceiveItem);
    AddOperation(workshop, "StopLoop", &FurnitureSpawnerController::StopLoop);
    AddOperation(workshop, "UpdateBoxAmount", &FurnitureSpawnerController::UpdateBoxAmount);
}

}  // namespace tt

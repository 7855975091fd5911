#include "core/core_registration.h"

#include "core/game_controller.h"
#include "core/game_manager.h"
#include "platform/type_registration.h"

namespace tt {

void RegisterCoreComponents() {
    auto& gm = RegisterComponentType<GameManager>();
    AddOperation(gm, "OnClickSpeedUpGame", &GameManager::OnClickSpeedUpGame);
    AddOperation(gm, "TestingToolUpdateMoney", &GameManager::TestingToolUpdateMoney);
    AddOperation(gm, "TestingToolResetMoney", &GameManager::TestingToolResetMoney);
    // The ledger is a record inside GameManager; its debug buttons are bound here.
    AddOperation(gm, "UpdateMoneyBy_100", &GameManager::UpdateMoneyBy_100);
    AddOperation(gm, "UpdateMoneyBy_1000", &GameManager::UpdateMoneyBy_1000);
    AddOperation(gm, "UpdateMoneyBy_10000", &GameManager::UpdateMoneyBy_10000);

    auto& gc = RegisterComponentType<GameController>();
    AddOperation(gc, "StartCeoTaskByDelay", &GameController::StartCeoTaskByDelay);
    AddOperation(gc, "StopBuildingConstruction", &GameController::StopBuildingConstruction);
}

}  // namespace tt

// A plot as one storey of a block: the block's counted storeys restored from
// this storey's key, and an unfinished storey made the elevator's target.
#include <algorithm>

#include "core/save_keys.h"
#include "core/save_system_manager.h"
#include "houses/building_controller.h"
#include "houses/korpus_controller.h"

namespace tt {

void BuildingController::ReflectBlock(FieldVisitor& v) {
    Field(v, "korpusi", korpusi);
}

// Storeys start in any order, each with the count stored when its own
// customers came; the block keeps the largest.
void BuildingController::RestoreBlockFloorCount() {
    KorpusController* block = korpusi.get();
    if (!block) return;
    const int stored = SaveSystemManager::LoadChecked(SaveKey::FloorCount, PlotKey("Floor Count"),
                                                      static_cast<int32_t>(block->floorCount));
    block->floorCount = std::max(block->floorCount, static_cast<int>(stored));
}

void BuildingController::MakeCurrentStoreyOfBlock() {
    if (KorpusController* block = korpusi.get()) block->currentBuilding = this;
}

}  // namespace tt

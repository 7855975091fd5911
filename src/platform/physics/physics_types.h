// Registers the physics component types (volumes, Body, CharacterMover,
// NavAgent) with their fields and operations.
#pragma once

namespace tt {

void RegisterPhysicsTypes();

}  // namespace tt

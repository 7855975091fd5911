/*
 * Makes the concrete physics component types known to the type registry and attaches, by name, the
 * member functions that can be run on them as operations; calls after the first do nothing.
 */
#include "platform/physics/physics_types.h"

#include "platform/physics/body.h"
#include "platform/physics/character_mover.h"
#include "platform/physics/nav_agent.h"
#include "platform/physics/volume.h"
#include "platform/scene/type_registration.h"

namespace tt {

void RegisterPhysicsTypes() {
    static bool registered = false;
    if (registered) return;  // operations would be listed twice
    registered = true;
    AddOperation(RegisterComponentType<BoxVolume>(), "SetTrigger", &BoxVolume::SetTrigger);
    AddOperation(RegisterComponentType<SphereVolume>(), "SetTrigger", &SphereVolume::SetTrigger);
    AddOperation(RegisterComponentType<CapsuleVolume>(), "SetTrigger", &CapsuleVolume::SetTrigger);
    RegisterComponentType<Body>();
    AddOperation(RegisterComponentType<CharacterMover>(), "SetTrigger",
                 &CharacterMover::SetTrigger);
    // Three operations go onto this one type, so the reference from its single registration is
    // kept. Body has none, so its result is dropped.
    auto& agent = RegisterComponentType<NavAgent>();
    AddOperation(agent, "Stop", &NavAgent::Stop);
    AddOperation(agent, "Resume", &NavAgent::Resume);
    AddOperation(agent, "ResetPath", &NavAgent::ResetPath);
}

}  // namespace tt

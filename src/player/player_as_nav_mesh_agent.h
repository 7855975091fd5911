// The character's navigation-agent mode: while the guide leads, the agent
// walks the character after the guide until the guide reaches its task
// point, then hands control back to the player.
#pragma once

#include "platform/base/handle.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class NavAgent;

class PlayerAsNavMeshAgent : public ComponentOf<PlayerAsNavMeshAgent> {
public:
    TT_COMPONENT(PlayerAsNavMeshAgent);

    Handle<NavAgent> navMeshAgent;  // disabled except while the guide leads
    bool goingToCEO = false;        // the character follows the guide (set by the guide)

    void Update() override { GoToCEO(); }
    void GoToCEO();  // one step of following

    void Reflect(FieldVisitor& v) override;
};

}  // namespace tt

/*
 * Update runs GoToCEO each frame, and goingToCEO decides whether it does anything. While the guide
 * walks, the agent's destination is moved along with it. Once the guide has arrived or is gone,
 * the agent stops, the flag is cleared and PlayerController takes the character back.
 */
#include "player/player_as_nav_mesh_agent.h"

#include "core/game_controller.h"
#include "platform/physics/nav_agent.h"
#include "platform/scene/scene_object.h"
#include "player/character_animations.h"
#include "player/guide_leader.h"
#include "player/player_controller.h"

namespace tt {

namespace {

// The guide's answer, or "arrived" when there is no guide to follow, so the
// player is never left waiting for one that is not there.
bool GuideStillWalking(SceneObject* guide) {
    if (!guide) return false;
    for (auto& c : guide->components())
        if (auto* leader = dynamic_cast<GuideLeader*>(c.get())) return leader->IsGoingToTaskPoint();
    return false;
}

}  // namespace

void PlayerAsNavMeshAgent::GoToCEO() {
    if (!goingToCEO) return;
    SceneObject* guide = GameController::instance ? GameController::instance->ceo.get() : nullptr;
    // The component on this object is used only when there is no controller, not when the
    // controller's own handle is empty.
    CharacterAnimations* anim = PlayerController::instance
                                    ? PlayerController::instance->playerAnimations.get()
                                    : object().GetComponent<CharacterAnimations>();
    if (GuideStillWalking(guide)) {
        const Vec3 goal = guide->position();
        // The limit is squared, so it means a distance of 0.00001. A guide that has not moved
        // leaves the current destination and animation alone.
        if (!navMeshAgent || (navMeshAgent->destination() - goal).SquaredLength() < 1e-10f) return;
        // Lifts the Stop that ended an earlier lead, before the new destination is given.
        navMeshAgent->Resume();
        if (anim) anim->StartMoveAnim(2, false);
        navMeshAgent->SetDestination(goal);
        return;
    }
    if (anim) anim->StartMoveAnim(0, false);
    if (navMeshAgent) navMeshAgent->Stop();
    // Cleared before the hand-over, so the next Update returns at once and the hand-over happens
    // once per lead.
    goingToCEO = false;
    if (PlayerController::instance) PlayerController::instance->UnSetUpPlayerForNavMesh();
}

void PlayerAsNavMeshAgent::Reflect(FieldVisitor& v) {
    Field(v, "navMeshAgent", navMeshAgent);
    Field(v, "goingToCEO", goingToCEO);
}

}  // namespace tt

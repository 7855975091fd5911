/*
 * Spawns the "HammerHit" effect at the hit point held by the player controller, and does nothing
 * while either singleton or the point is unset.
 */
#include "player/animation_events.h"

#include "core/game_manager.h"
#include "platform/scene/scene_object.h"
#include "player/player_controller.h"

namespace tt {

void AnimationEvents::HammerParticle() {
    if (!GameManager::instance || !PlayerController::instance) return;
    const Handle<SceneObject>& point = PlayerController::instance->hammerHitPoint;
    if (!point) return;
    GameManager::instance->VFX_Manager.SpawnVfx("HammerHit", point->position());
}

}  // namespace tt

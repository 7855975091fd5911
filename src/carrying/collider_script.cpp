/*
 * Turns the object's box into a trigger when the Player touches it and back to solid when the
 * Player leaves. Without a box volume both callbacks do nothing.
 */
#include "carrying/collider_script.h"

#include "platform/base/log.h"
#include "platform/physics/volume.h"
#include "platform/scene/scene_object.h"

namespace tt {

void ColliderScript::Start() {
    colliderB = object().GetComponent<BoxVolume>();
    if (!colliderB)
        log::Warning("ColliderScript on " + object().path() + ": no box volume on the object");
}

void ColliderScript::OnCollisionEnter(Volume& other) {
    // Despite its name, a true canTrig prevents the box from becoming a trigger again.
    if (canTrig || !colliderB || !other.object().CompareTag("Player")) return;
    colliderB->SetTrigger(true);  // passable while the character is in it
}

void ColliderScript::OnTriggerExit(Volume& other) {
    if (!colliderB || !other.object().CompareTag("Player")) return;
    colliderB->SetTrigger(false);
    canTrig = true;
}

void ColliderScript::Reflect(FieldVisitor& v) {
    Field(v, "colliderB", colliderB);
    Field(v, "canTrig", canTrig);
}

}  // namespace tt

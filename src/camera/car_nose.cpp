/*
 * Plays the spark effect when the nose collides with an object tagged DestroyableThing; with no
 * effect assigned the hit passes silently.
 */
#include "camera/car_nose.h"

#include "platform/devices/particles.h"
#include "platform/physics/volume.h"
#include "platform/scene/scene_object.h"

namespace tt {

void CarNose::OnCollisionEnter(Volume& other) {
    if (crashSparks && other.object().CompareTag("DestroyableThing")) crashSparks->Play();
}

void CarNose::Reflect(FieldVisitor& v) {
    Field(v, "crashSparks", crashSparks);
}

}  // namespace tt

/*
 * Runs a particle effect's clock in game time and tells the particle device when it starts or is
 * stopped early. Play resets the clock, Update advances it, and at the duration the effect either
 * wraps round or ends, perhaps destroying its object. The device may be null; the clock runs
 * regardless.
 */
#include "platform/devices/particles.h"

#include <cmath>

#include "platform/devices/devices.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"

namespace tt {

ParticleDevice* ParticleEffect::device() const {
    return engine().devices().particles.get();
}

void ParticleEffect::Play() {
    if (!isActiveAndEnabled()) return;  // an effect that is switched off shows nothing
    playing_ = true;
    elapsed_ = 0;
    if (ParticleDevice* d = device()) d->Played(*this);
}

void ParticleEffect::Stop() {
    if (!playing_) return;
    playing_ = false;
    if (ParticleDevice* d = device()) d->Stopped(*this);
}

void ParticleEffect::OnEnable() {
    if (playOnEnable) Play();
}

void ParticleEffect::Update() {
    if (!playing_) return;
    elapsed_ += engine().time().deltaTime();
    if (elapsed_ < duration) return;
    // A loop of zero length ends like a single play, as fmod by zero gives no number.
    if (loop && duration > 0) {
        // Keeps the overshoot: 2.3 seconds with a duration of 1 continues at about 0.3.
        elapsed_ = std::fmod(elapsed_, duration);
        return;
    }
    playing_ = false;
    if (destroyWhenDone) scene().Destroy(&object());
}

void ParticleEffect::OnDisable() {
    playing_ = false;
}

void ParticleEffect::Reflect(FieldVisitor& v) {
    Field(v, "duration", duration);
    Field(v, "loop", loop);
    Field(v, "playOnEnable", playOnEnable);
    Field(v, "destroyWhenDone", destroyWhenDone);
    Field(v, "color", color);
    Field(v, "particleCount", particleCount);
    Field(v, "startSize", startSize);
    Field(v, "startSpeed", startSpeed);
}

}  // namespace tt

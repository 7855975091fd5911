/*
 * Makes the audio source and particle effect components known by type, and attaches their Play and
 * Stop methods as named operations.
 */
#include "platform/devices/device_types.h"

#include "platform/devices/audio.h"
#include "platform/devices/particles.h"
#include "platform/scene/type_registration.h"

namespace tt {

void RegisterDeviceTypes() {
    // The flag is set before registering, so later calls return at once.
    static bool done = false;
    if (done) return;
    done = true;
    auto& audio = RegisterComponentType<AudioSource>();
    AddOperation(audio, "Play", &AudioSource::Play);
    AddOperation(audio, "Stop", &AudioSource::Stop);
    auto& particles = RegisterComponentType<ParticleEffect>();
    AddOperation(particles, "Play", &ParticleEffect::Play);
    AddOperation(particles, "Stop", &ParticleEffect::Stop);
}

}  // namespace tt

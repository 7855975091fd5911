// Particle effects: a component that plays for its duration (or loops) in
// game time, and the ParticleDevice interface that is told when effects
// start and stop (the recording backend keeps the calls; a renderer may draw
// the particles from the fields below and the effect's elapsed time).
#pragma once

#include <memory>
#include <vector>

#include "platform/base/math.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

struct DeviceEvent;
class ParticleEffect;

class ParticleDevice {
public:
    virtual ~ParticleDevice() = default;
    virtual void Played(const ParticleEffect& effect) = 0;
    virtual void Stopped(const ParticleEffect& effect) = 0;  // stopped early, not run out
};

// Keeps "particles"/"Play" and "Stop" calls, named after the effect's
// object, in `events` when it is given.
std::unique_ptr<ParticleDevice> MakeRecordingParticles(std::vector<DeviceEvent>* events);

class ParticleEffect : public ComponentOf<ParticleEffect> {
public:
    TT_COMPONENT(ParticleEffect);

    float duration = 1;  // game seconds the effect plays
    bool loop = false;
    bool playOnEnable = true;      // as an effect spawned from a template expects
    bool destroyWhenDone = false;  // remove the object once a non-looping play has run out
    // For drawing.
    Color color;
    int particleCount = 12;
    float startSize = 0.2f;
    float startSpeed = 2;

    void Play();  // from the start, also when already playing
    void Stop();
    bool isPlaying() const { return playing_; }
    float time() const { return elapsed_; }  // game seconds since Play

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void Reflect(FieldVisitor& v) override;

private:
    ParticleDevice* device() const;

    bool playing_ = false;
    float elapsed_ = 0;
};

}  // namespace tt

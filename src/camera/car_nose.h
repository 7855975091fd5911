// The car's front: sparks when it runs into something breakable.
#pragma once

#include "platform/base/handle.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class ParticleEffect;

class CarNose : public ComponentOf<CarNose> {
public:
    TT_COMPONENT(CarNose);

    Handle<ParticleEffect> crashSparks;

    void OnCollisionEnter(Volume& other) override;  // "DestroyableThing": sparks
    void Reflect(FieldVisitor& v) override;
};

}  // namespace tt

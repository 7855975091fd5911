// On a money object: a short wobble and swing each time the object is shown
// (for a pile's objects, each time the heap grows over them).
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class MoneyAppearEffect : public ComponentOf<MoneyAppearEffect> {
public:
    TT_COMPONENT(MoneyAppearEffect);

    float minDuration = 0.3f;  // seconds; the effect's length is drawn between the two
    float maxDuration = 0.5f;

    void OnEnable() override;
    void Reflect(FieldVisitor& v) override;
};

}  // namespace tt

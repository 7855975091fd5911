// A box that lets the walking character through while it stands in it, until
// the character has left it once; from then on it is solid for good. (A
// character placed inside a closing gate walks out instead of being stuck.)
#pragma once

#include "platform/base/handle.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class BoxVolume;

class ColliderScript : public ComponentOf<ColliderScript> {
public:
    TT_COMPONENT(ColliderScript);

    Handle<BoxVolume> colliderB;  // the object's own solid box, found at start
    bool canTrig = false;         // true once the character has left the box

    void Start() override;
    void OnCollisionEnter(Volume& other) override;  // the character pressing on it
    void OnTriggerExit(Volume& other) override;     // the character leaving it

    void Reflect(FieldVisitor& v) override;
};

}  // namespace tt

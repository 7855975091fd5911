// Body: marks its object as a moving body. Trigger and collision calls are made
// only for pairs where at least one side is a moving body; character movers and
// navigation agents are moving bodies of their own accord. Only the volumes on
// the body's own object belong to it: a child that should report contacts while
// it moves along (a car's nose) needs a Body of its own.
#pragma once

#include "platform/physics/physics.h"
#include "platform/scene/component.h"

namespace tt {

class Body : public ComponentOf<Body> {
public:
    TT_COMPONENT(Body);

    void OnEnable() override;
    void OnDisable() override;

private:
    BodyLink link_;
};

}  // namespace tt

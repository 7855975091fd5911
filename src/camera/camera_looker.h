// Keeps its object facing the main camera (labels, price boxes).
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class CameraLooker : public ComponentOf<CameraLooker> {
public:
    TT_COMPONENT(CameraLooker);

    bool look = true;  // while true the object faces the main camera

    void Update() override;
    void Reflect(FieldVisitor& v) override;
};

}  // namespace tt

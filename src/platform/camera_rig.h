// Placeholder: filled in by its own change.
#pragma once

namespace tt {

class CameraRig {
public:
    void Step(float dt, float realDt) { (void)dt; (void)realDt; }
};

}  // namespace tt

// Placeholder: filled in by its own change.
#pragma once

namespace tt {

class AnimationSystem {
public:
    void Step(float dt) { (void)dt; }
};

}  // namespace tt

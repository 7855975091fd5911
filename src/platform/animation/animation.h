// AnimationSystem: advances every active, enabled Animator once per frame, in
// the animation phase (after tweens, before LateUpdate). Animators add and
// remove themselves as they are enabled and disabled.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/base/handle.h"

namespace tt {

class Animator;

class AnimationSystem {
public:
    void Add(Animator* animator);     // twice is harmless
    void Remove(Animator* animator);  // safe while stepping, and for one never added
    void Step(float dt);              // dt in game seconds (the time scale is already in it)
    size_t animatorCount() const;     // registered and still alive

private:
    std::vector<Handle<Animator>> animators_;  // in order of enabling
    bool stepping_ = false;
    bool holes_ = false;  // removed entries to compact after the step
};

}  // namespace tt

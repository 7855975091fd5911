// Placeholder: filled in by its own change.
#pragma once

namespace tt {

class TweenManager {
public:
    void Advance(float dt) { (void)dt; }
    void KillAllWithDeadTargets() {}
};

}  // namespace tt

// What the movement asks of a car it drives: the car's own animation state
// machine, whose bool "Move" follows whether the car moved this frame. The
// car component derives from this; a carrier without one has nothing to set.
#pragma once

namespace tt {

class Animator;

class CarAnimationSource {
public:
    virtual Animator* CarAnimator() const = 0;  // the car's state machine, or null when it has none

protected:
    ~CarAnimationSource() = default;
};

}  // namespace tt

// What the player's follower asks of the guide while the guide leads the
// character to a task: whether it is still on its way to the task point.
// The guide component derives from this; a guide object without it counts
// as arrived, so control comes back to the player.
#pragma once

namespace tt {

class GuideLeader {
public:
    virtual bool IsGoingToTaskPoint() const = 0;  // the guide's goingToTaskPoint

protected:
    ~GuideLeader() = default;
};

}  // namespace tt

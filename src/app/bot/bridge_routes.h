// The way across a bridge: a straight line to a goal on another island runs
// over water, so the autopilot walks to the near end of the bridge, along it,
// and on from the far end. Bridges are found by what they are: the walkable
// ground that a construction site builds.
#pragma once

#include <vector>

#include "platform/base/handle.h"
#include "platform/base/math.h"

namespace tt {
class Engine;
class BoxVolume;
}  // namespace tt

namespace tt::bot {

class BridgeRoutes {
public:
    // Where to walk next for `goal`: the goal, or a point on the way over a bridge.
    Vec3 Route(Engine& engine, Vec3 player, Vec3 goal);

private:
    void Survey(Engine& engine);

    struct Bridge {
        Handle<BoxVolume> volume;
        Vec3 a, b;  // the two ends, on its middle line, a little past the deck
    };
    std::vector<Bridge> bridges_;
    uint64_t surveyedAt_ = 0;
    bool surveyed_ = false;
};

}  // namespace tt::bot

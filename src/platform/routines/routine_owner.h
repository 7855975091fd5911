// What the routine scheduler knows of a routine's owner: an object that weak
// handles can name, with a count of its live routines so that deactivating an
// owner with none costs nothing. Components are routine owners.
#pragma once

#include "platform/base/handle.h"

namespace tt {

class RoutineOwner : public Tracked {
public:
    RoutineOwner() = default;
    RoutineOwner(const RoutineOwner& other) : Tracked(other) {}  // a copy owns no routines yet
    RoutineOwner& operator=(const RoutineOwner&) = delete;

    int liveRoutines() const { return liveRoutines_; }

private:
    friend class RoutineScheduler;
    int liveRoutines_ = 0;  // kept by the scheduler
};

}  // namespace tt

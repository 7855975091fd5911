// Runs the timed routines of one engine: starts them, resumes them in the two
// routine phases of the frame, and ends them with their owners.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/handle.h"
#include "platform/routines/routine.h"
#include "platform/routines/routine_owner.h"

namespace tt {

class Time;

// One running routine as a debug listing sees it.
struct RoutineInfo {
    RoutineHandle handle;
    RoutineOwner* owner = nullptr;   // null when engine-owned; do not keep it past the call
    WaitKind wait = WaitKind::None;  // None only while the routine itself is running
    double waitLeft = 0;             // seconds left of a game- or real-time wait, never negative
    double runningFor = 0;           // game seconds since it was started
};

class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle Start(RoutineOwner* owner, Routine routine);  // owner may be null (engine-owned)
    void Stop(const RoutineHandle& handle);
    void StopOwnedBy(const RoutineOwner* owner);
    void StopAll();
    bool IsRunning(const RoutineHandle& handle) const;

    void ResumeAfterUpdate();  // frame phase 5: frame, time and condition waits
    void ResumeEndOfFrame();   // frame phase 9

    size_t liveCount() const { return live_; }
    // Routines whose owner is this one (for debug listings).
    size_t CountOwnedBy(const RoutineOwner* owner) const;
    // Calls fn(const RoutineInfo&) for every routine still running, in no set
    // order; finished and stopped ones are left out. For debug listings: fn must
    // not start or stop routines.
    template <class Fn>
    void ForEachRunning(Fn&& fn) const {
        for (uint32_t i = 0; i < records_.size(); ++i) {
            RoutineInfo info;
            if (Describe(i, info)) fn(static_cast<const RoutineInfo&>(info));
        }
    }

    static RoutineScheduler* Current();  // the scheduler of the current engine
    static void SetCurrent(RoutineScheduler* scheduler);

    // Called by the awaiters; not for game code.
    void Suspend(uint32_t record, WaitAwaiter& wait);

private:
    struct Record {
        Routine::Handle coro;
        Handle<RoutineOwner> owner;
        const RoutineOwner* ownerRaw = nullptr;
        uint32_t generation = 1;
        bool live = false;
        bool running = false;
        bool stopRequested = false;
        bool hasOwner = false;
        WaitKind kind = WaitKind::None;
        uint64_t waitFrame = 0;  // frame in which the wait began
        double startedAt = 0;    // game time of the start, for debug listings
        double until = 0;
        WaitCondition condition;
    };

    void Resume(uint32_t index);
    void Finish(uint32_t index);
    bool IsDue(const Record& r) const;
    bool Describe(uint32_t index, RoutineInfo& info) const;  // false when not running
    static uint64_t MakeId(uint32_t index, uint32_t generation) {
        return (static_cast<uint64_t>(generation) << 32) | (index + 1);
    }

    const Time& time_;
    std::vector<Record> records_;
    std::vector<uint32_t> free_;
    size_t live_ = 0;
    bool inEndOfFrame_ = false;
};

}  // namespace tt

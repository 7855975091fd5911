/*
 * Drives timed coroutines from a growable array of records, each holding a coroutine, its owner
 * and what it waits for. Start fills a record and resumes the coroutine at once; a co_await comes
 * back through Suspend, which stores the wait, and the two resume phases scan the records for
 * waits that are over. Finish alone releases a record and destroys its coroutine. Records are
 * reused, so a generation count tells old handles from new ones.
 */
#include "platform/routines/routine_scheduler.h"

#include <algorithm>

#include "platform/base/log.h"
#include "platform/base/time.h"

namespace tt {
namespace {
RoutineScheduler* gCurrent = nullptr;
}

// Returning from here takes the coroutine to its final suspend point, so Resume sees done() and
// calls Finish as for a normal end.
void Routine::promise_type::unhandled_exception() {
    // Game code does not throw; if a library call did, end this routine only.
    log::Error("A timed routine ended with an exception.");
}

void WaitAwaiter::await_suspend(Routine::Handle h) {
    h.promise().scheduler->Suspend(h.promise().record, *this);
}

const char* WaitKindName(WaitKind kind) {
    switch (kind) {
        case WaitKind::None:
            return "running";
        case WaitKind::NextFrame:
            return "nextFrame";
        case WaitKind::GameSeconds:
            return "gameSeconds";
        case WaitKind::RealSeconds:
            return "realSeconds";
        case WaitKind::EndOfFrame:
            return "endOfFrame";
        case WaitKind::Until:
            return "until";
        case WaitKind::While:
            return "while";
    }
    return "unknown";
}

// A handle holds only an id, so it is looked up in the current scheduler; with none set the answer
// is false.
bool RoutineHandle::isRunning() const {
    RoutineScheduler* s = RoutineScheduler::Current();
    return s && s->IsRunning(*this);
}

RoutineScheduler::RoutineScheduler(const Time& time) : time_(time) {}

RoutineScheduler::~RoutineScheduler() {
    StopAll();
    // Cleared only when it points here, so that destroying one scheduler leaves another that is
    // current in place.
    if (gCurrent == this) gCurrent = nullptr;
}

RoutineScheduler* RoutineScheduler::Current() {
    return gCurrent;
}
void RoutineScheduler::SetCurrent(RoutineScheduler* scheduler) {
    gCurrent = scheduler;
}

RoutineHandle RoutineScheduler::Start(RoutineOwner* owner, Routine routine) {
    // Release empties the Routine, whose destructor then leaves the frame alone; from here on
    // Finish destroys it.
    Routine::Handle coro = routine.Release();
    if (!coro) return {};
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(records_.size());
        records_.emplace_back();
    }
    Record& r = records_[index];
    r.coro = coro;
    r.owner = owner;
    r.ownerRaw = owner;
    r.hasOwner = owner != nullptr;
    r.live = true;
    r.running = false;
    r.stopRequested = false;
    r.kind = WaitKind::None;
    r.condition = nullptr;
    r.startedAt = time_.time();
    coro.promise().scheduler = this;
    coro.promise().record = index;
    ++live_;
    if (owner) ++owner->liveRoutines_;
    // Taken before Resume: the routine may end inside it, which raises the generation, or start
    // others, which can move the records and leave r dangling. A routine that ends at once thus
    // returns a handle that is set but not running.
    const uint64_t id = MakeId(index, r.generation);
    Resume(index);  // runs at once up to its first wait
    return RoutineHandle(id);
}

void RoutineScheduler::Suspend(uint32_t index, WaitAwaiter& wait) {
    Record& r = records_[index];
    r.kind = wait.kind;
    r.waitFrame = time_.frameCount();
    r.condition = std::move(wait.condition);
    switch (wait.kind) {
        case WaitKind::GameSeconds:
            r.until = time_.time() + wait.seconds;
            break;
        case WaitKind::RealSeconds:
            r.until = time_.realtime() + wait.seconds;
            break;
        // A routine that waits for the end of the frame while the end of the
        // frame is running waits for the next one.
        case WaitKind::EndOfFrame:
            // A wait begun in the Update of frame 10 stores 10 and ends in that frame's end phase.
            // One begun during that phase stores 11, so the scan still under way passes over it.
            r.waitFrame = time_.frameCount() + (inEndOfFrame_ ? 1 : 0);
            break;
        default:
            break;
    }
}

void RoutineScheduler::Resume(uint32_t index) {
    records_[index].running = true;
    records_[index].kind = WaitKind::None;
    Routine::Handle coro = records_[index].coro;
    coro.resume();
    // The vector may have grown while the routine ran: index again.
    Record& r = records_[index];
    r.running = false;
    // A stop asked for while the routine ran takes effect here, once it has suspended and its
    // frame can be destroyed.
    if (coro.done() || r.stopRequested) Finish(index);
}

// Frees the record before destroying the coroutine, because destructors of the routine's locals
// may call back into the scheduler and reuse this slot. The raised generation makes earlier
// handles stale, and the owner's count is touched only if the weak handle still finds the owner.
void RoutineScheduler::Finish(uint32_t index) {
    Record& r = records_[index];
    if (!r.live) return;
    Routine::Handle coro = r.coro;
    r.coro = {};
    r.live = false;
    r.condition = nullptr;
    if (r.hasOwner) {
        if (RoutineOwner* c = r.owner.get()) --c->liveRoutines_;
    }
    r.owner.reset();
    r.ownerRaw = nullptr;
    ++r.generation;
    free_.push_back(index);
    --live_;
    if (coro) coro.destroy();
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    if (!handle.isSet()) return;
    // Undoes MakeId: the low half is index + 1, so that no id is 0, and the high half is the
    // generation. Index 0 with generation 1 gives 0x100000001.
    uint32_t index = static_cast<uint32_t>(handle.id() & 0xffffffffu) - 1;
    uint32_t generation = static_cast<uint32_t>(handle.id() >> 32);
    if (index >= records_.size()) return;
    Record& r = records_[index];
    if (!r.live || r.generation != generation) return;
    if (r.running) {
        r.stopRequested = true;  // ends when it next suspends; its frame is in use
    } else {
        Finish(index);
    }
}

bool RoutineScheduler::IsRunning(const RoutineHandle& handle) const {
    if (!handle.isSet()) return false;
    uint32_t index = static_cast<uint32_t>(handle.id() & 0xffffffffu) - 1;
    uint32_t generation = static_cast<uint32_t>(handle.id() >> 32);
    return index < records_.size() && records_[index].live &&
           records_[index].generation == generation && !records_[index].stopRequested;
}

void RoutineScheduler::StopOwnedBy(const RoutineOwner* owner) {
    if (!owner) return;
    // Owners are matched by address only; ownerRaw is never dereferenced, so this works whatever
    // state the owner is in.
    for (uint32_t i = 0; i < records_.size(); ++i) {
        Record& r = records_[i];
        if (!r.live || r.ownerRaw != owner) continue;
        if (r.running) {
            r.stopRequested = true;
        } else {
            Finish(i);
        }
    }
}

void RoutineScheduler::StopAll() {
    for (uint32_t i = 0; i < records_.size(); ++i) {
        if (!records_[i].live) continue;
        if (records_[i].running) {
            records_[i].stopRequested = true;
        } else {
            Finish(i);
        }
    }
}

size_t RoutineScheduler::CountOwnedBy(const RoutineOwner* owner) const {
    size_t n = 0;
    for (const Record& r : records_) n += r.live && r.ownerRaw == owner;
    return n;
}

bool RoutineScheduler::Describe(uint32_t index, RoutineInfo& info) const {
    const Record& r = records_[index];
    if (!r.live || r.stopRequested) return false;
    RoutineOwner* owner = nullptr;
    if (r.hasOwner) {
        owner = r.owner.get();
        if (!owner) return false;  // ends at the next resume phase without running again
    }
    info.handle = RoutineHandle(MakeId(index, r.generation));
    info.owner = owner;
    info.wait = r.kind;
    info.waitLeft = 0;
    // A wait that is over but not yet resumed would give a negative rest, so it is clamped: until
    // 3.5 at time 3.6 reports 0.
    if (r.kind == WaitKind::GameSeconds) info.waitLeft = std::max(0.0, r.until - time_.time());
    if (r.kind == WaitKind::RealSeconds) info.waitLeft = std::max(0.0, r.until - time_.realtime());
    info.runningFor = time_.time() - r.startedAt;
    return true;
}

bool RoutineScheduler::IsDue(const Record& r) const {
    // Comes before the kinds so that no wait ends in the frame it began, and no condition is
    // called in it. A 0 s wait begun in frame 10 is first due in frame 11.
    if (r.waitFrame >= time_.frameCount()) return false;
    switch (r.kind) {
        case WaitKind::NextFrame:
            return true;
        case WaitKind::GameSeconds:
            return time_.time() >= r.until;
        case WaitKind::RealSeconds:
            return time_.realtime() >= r.until;
        case WaitKind::Until:
            // An empty condition ends the wait at once, for While as well as Until.
            return !r.condition || r.condition();
        case WaitKind::While:
            return !r.condition || !r.condition();
        default:
            return false;
    }
}

void RoutineScheduler::ResumeAfterUpdate() {
    // Records added while this loop runs began their waits in this frame and
    // are not due; the size is read each time so that slots reused are seen.
    for (uint32_t i = 0; i < records_.size(); ++i) {
        Record& r = records_[i];
        if (!r.live || r.running || r.kind == WaitKind::EndOfFrame || r.kind == WaitKind::None)
            continue;
        // hasOwner separates a routine started without an owner, which runs on, from one whose
        // owner has died; both have an empty owner handle.
        if (r.hasOwner && !r.owner) {
            Finish(i);  // owner gone without telling us
            continue;
        }
        if (IsDue(r)) Resume(i);
    }
}

void RoutineScheduler::ResumeEndOfFrame() {
    inEndOfFrame_ = true;
    const uint64_t frame = time_.frameCount();
    for (uint32_t i = 0; i < records_.size(); ++i) {
        Record& r = records_[i];
        if (!r.live || r.running || r.kind != WaitKind::EndOfFrame || r.waitFrame > frame) continue;
        if (r.hasOwner && !r.owner) {
            Finish(i);
            continue;
        }
        Resume(i);
    }
    inEndOfFrame_ = false;
}

}  // namespace tt

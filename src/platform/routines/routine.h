// Timed routines on C++20 coroutines.
//
//   Routine Blink(Handle<SceneObject> light) {
//       while (true) {
//           co_await WaitSeconds(0.5f);          // game time
//           if (!light) co_return;               // re-check handles after every wait
//           light->SetActive(!light->activeSelf());
//       }
//   }
//   RoutineHandle h = StartRoutine(Blink(light));
//
// A routine runs at once, inside StartRoutine, up to its first wait. Every wait
// but the end-of-frame one resumes at the earliest in the next frame, after
// that frame's Update; a wait of 0 s ends at the next frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include "platform/base/block_pool.h"
#include "platform/base/coroutine_shim.h"
#include "platform/base/inline_function.h"

namespace tt {

class RoutineScheduler;

enum class WaitKind : uint8_t {
    None,  // running or just started
    NextFrame,
    GameSeconds,
    RealSeconds,
    EndOfFrame,
    Until,
    While,
};
// "nextFrame", "gameSeconds", ... for debug listings; "running" for None.
const char* WaitKindName(WaitKind kind);

class Routine {
public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        uint32_t record = 0;  // index of the scheduler's record for this routine

        // Frames come from the block pool: routines start and end all through
        // play, and a frame of a size seen before costs no heap allocation.
        static void* operator new(std::size_t size) { return block_pool::Allocate(size); }
        static void operator delete(void* frame, std::size_t size) noexcept {
            block_pool::Release(frame, size);
        }

        Routine get_return_object() {
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&&) = delete;
    Routine(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

// What a started routine gives back: stays set after the routine has ended.
class RoutineHandle {
public:
    RoutineHandle() = default;
    bool isSet() const { return id_ != 0; }
    explicit operator bool() const { return isSet(); }
    bool isRunning() const;  // false once finished or stopped
    void Clear() { id_ = 0; }
    uint64_t id() const { return id_; }

private:
    friend class RoutineScheduler;
    explicit RoutineHandle(uint64_t id) : id_(id) {}
    uint64_t id_ = 0;
};

// A wait's condition: captures of up to 48 bytes are kept in place.
using WaitCondition = InlineFunction<bool()>;

// The awaitables. Use them only inside a Routine.
struct WaitAwaiter {
    WaitKind kind;
    float seconds = 0;
    WaitCondition condition;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

inline WaitAwaiter WaitSeconds(float s) {
    return {WaitKind::GameSeconds, s, {}};
}
inline WaitAwaiter WaitRealSeconds(float s) {
    return {WaitKind::RealSeconds, s, {}};
}
inline WaitAwaiter NextFrame() {
    return {WaitKind::NextFrame, 0, {}};
}
inline WaitAwaiter EndOfFrame() {
    return {WaitKind::EndOfFrame, 0, {}};
}
inline WaitAwaiter WaitUntil(WaitCondition c) {
    return {WaitKind::Until, 0, std::move(c)};
}
inline WaitAwaiter WaitWhile(WaitCondition c) {
    return {WaitKind::While, 0, std::move(c)};
}

}  // namespace tt

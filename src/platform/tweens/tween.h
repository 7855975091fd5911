// Tweens: values that move towards a goal over a duration of game time, along
// an easing curve. The engine's TweenManager advances them in frame phase 6 and
// runs their completion actions there, after the final value is applied.
//
// Every tween has a target: the scene object for transform tweens, or the owner
// (usually a component) of the float or colour field that a field tween drives.
// Targets are held by id, not by pointer: a tween whose target is gone stops
// silently at the next advance, without its completion action.
//
//   tweens.Scale(*label, Vec3::One() * 1.2f, 0.1f).SetEase(Ease::InCirc).OnComplete([this] {
//       ...  // runs in phase 6; may start or kill tweens freely
//   });
//   tweens.Float(*this, &fillAmount, 1.0f, fillingSeconds).SetEase(Ease::Linear);
//   if (!tweens.IsTweening(*meshTrans)) tweens.PunchScale(*meshTrans, {0.2f, 0.2f, 0.2f}, 0.2f);
//
// Start values are read when the tween starts moving, that is at its first
// advance after its delay, not when it is created.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/base/handle.h"
#include "platform/base/inline_function.h"
#include "platform/base/math.h"
#include "platform/base/random.h"
#include "platform/tweens/easing.h"

namespace tt {

class SceneObject;
class TweenManager;

using TweenAction = InlineFunction<void()>;  // a completion action

// What a tween drives, for asking about or killing some of a target's tweens.
enum class TweenProperty : uint8_t {
    Any,
    Position,  // moves, jumps, position punches and shakes
    Rotation,
    Scale,
    Value,  // float and colour fields
};

const char* TweenPropertyName(TweenProperty property);  // "position", ..., "value"

// A small value naming one tween. Safe to keep after the tween has ended: every
// call on a finished, killed or empty handle does nothing (IsActive is false).
// Valid for the life of its manager (the engine).
class TweenHandle {
public:
    TweenHandle() = default;

    bool IsActive() const;                      // running, or waiting out its delay
    TweenHandle SetEase(Ease ease) const;       // replaces the manager's default
    TweenHandle SetDelay(float seconds) const;  // game seconds; only before it has started
    // Runs in phase 6 after the final value is applied; not when killed without
    // completing or when the target is gone. Captures of up to 48 bytes are
    // stored in place; bigger ones allocate.
    TweenHandle OnComplete(TweenAction action) const;
    void Kill(bool complete = false) const;  // complete: jump to the end and run the action

    bool operator==(const TweenHandle&) const = default;

private:
    friend class TweenManager;
    TweenHandle(TweenManager* manager, uint32_t slot, uint32_t generation)
        : manager_(manager), slot_(slot), generation_(generation) {}

    TweenManager* manager_ = nullptr;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

// One live tween as a debug listing sees it (TweenManager::Describe).
struct TweenInfo {
    TweenHandle handle;
    const char* kind = "";  // "move", "localMove", "scaleX", "jump", "punchScale", "float", ...
    TweenProperty property = TweenProperty::Any;
    const void* field = nullptr;  // the float or colour driven by a field tween, else null
    float elapsed = 0;            // game seconds moved so far; 0 while the delay runs
    float duration = 0;           // game seconds
    float delayLeft = 0;          // game seconds before it starts moving
    Ease ease = Ease::Linear;
    bool started = false;        // its start values have been read
    bool hasCompletion = false;  // a completion action is set
};

namespace detail {
struct TweenSlot;  // defined in tween.cpp
struct TweenLinks;
}  // namespace detail

class TweenManager {
public:
    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // --- transform tweens (target: the object) --------------------------------
    TweenHandle Move(SceneObject& object, Vec3 to, float duration);       // world position
    TweenHandle LocalMove(SceneObject& object, Vec3 to, float duration);  // local position
    // Rotations end at the given Euler angles (degrees), turning the shortest way.
    TweenHandle Rotate(SceneObject& object, Vec3 toEuler, float duration);       // world
    TweenHandle LocalRotate(SceneObject& object, Vec3 toEuler, float duration);  // local
    TweenHandle Scale(SceneObject& object, Vec3 to, float duration);             // local scale
    TweenHandle Scale(SceneObject& object, float to, float duration) {
        return Scale(object, Vec3{to, to, to}, duration);
    }
    // One axis of the local scale; tweens on the other axes run alongside.
    TweenHandle ScaleX(SceneObject& object, float to, float duration);
    TweenHandle ScaleY(SceneObject& object, float to, float duration);
    TweenHandle ScaleZ(SceneObject& object, float to, float duration);

    // Jumps: the ease drives the travel along the straight line from the start to
    // `to`; the height is `jumps` equal arcs, each peaking `power` above that line
    // (world up, or the parent's up for LocalJump). Fewer than 1 jump counts as 1.
    TweenHandle Jump(SceneObject& object, Vec3 to, float power, int jumps, float duration);
    TweenHandle LocalJump(SceneObject& object, Vec3 to, float power, int jumps, float duration);

    // Punches swing out by `punch` and back, `vibrato` swings per second (at
    // least one out and one back), each smaller than the last; `elasticity` (0..1)
    // is how far a back swing passes the start. They end exactly at the start.
    // The ease shapes each swing. Rotation punches are Euler degrees; all are local.
    TweenHandle PunchPosition(SceneObject& object, Vec3 punch, float duration, int vibrato = 10,
                              float elasticity = 1);
    TweenHandle PunchRotation(SceneObject& object, Vec3 punch, float duration, int vibrato = 10,
                              float elasticity = 1);
    TweenHandle PunchScale(SceneObject& object, Vec3 punch, float duration, int vibrato = 10,
                           float elasticity = 1);

    // Shakes swing between random offsets of up to `strength` per axis, `vibrato`
    // swings per second (at least one out and back): alternately along and
    // against one random direction, each turned up to `randomness` degrees
    // (0..180) off it; with `fadeOut` they shrink to nothing. They end exactly at
    // the start. Draws come from the manager's own seeded generator, so runs
    // repeat. The ease shapes each swing.
    TweenHandle ShakePosition(SceneObject& object, float duration, Vec3 strength, int vibrato = 10,
                              float randomness = 90, bool fadeOut = true);
    TweenHandle ShakeRotation(SceneObject& object, float duration, Vec3 strength, int vibrato = 10,
                              float randomness = 90, bool fadeOut = true);
    TweenHandle ShakeScale(SceneObject& object, float duration, Vec3 strength, int vibrato = 10,
                           float randomness = 90, bool fadeOut = true);

    // --- field tweens (target: the owner) -------------------------------------
    // `field` must lie inside `owner`, passed as its own type (`*this` in a
    // component): it is written only while `owner` is alive. A field outside is
    // a programming error: it asserts, and in release builds starts nothing.
    template <class Owner>  // fill amount, canvas-group alpha, any float
    TweenHandle Float(Owner& owner, float* field, float to, float duration) {
        return FloatField(owner, field, Inside(owner, field), to, duration);
    }
    template <class Owner>
    TweenHandle Color(Owner& owner, tt::Color* field, tt::Color to, float duration) {
        return ColorField(owner, field, Inside(owner, field), to, duration);
    }
    template <class Owner>  // only the alpha of a colour
    TweenHandle Alpha(Owner& owner, tt::Color* field, float to, float duration) {
        return AlphaField(owner, field, Inside(owner, field), to, duration);
    }

    // --- by target -------------------------------------------------------------
    // Kill every tween on `target` (of one property, or all); with `complete`,
    // each jumps to its end and runs its completion action. Tweens started by
    // those actions live on. Returns how many were killed.
    int Kill(const Tracked& target, bool complete = false);
    int Kill(const Tracked& target, TweenProperty property, bool complete = false);
    bool IsTweening(const Tracked& target, TweenProperty property = TweenProperty::Any) const;
    size_t liveCount() const { return live_; }  // tweens running or waiting out a delay
    // The tweens on `target` running or waiting out a delay, in start order.
    // For debug listings: it allocates, so keep it off the frame path.
    std::vector<TweenInfo> Describe(const Tracked& target) const;

    // The ease of every tween started without SetEase (OutQuad unless changed).
    Ease defaultEase() const { return defaultEase_; }
    void SetDefaultEase(Ease ease) { defaultEase_ = ease; }
    void SeedShakes(uint64_t seed) { random_.Seed(seed); }

    // --- engine side -----------------------------------------------------------
    // Frame phase 6: advances every tween by `dt` game seconds and runs the
    // completion actions in the order the tweens were started. Tweens started by
    // those actions first move in the next frame.
    void Advance(float dt);
    void KillAllWithDeadTargets();  // silently; after a level's objects are gone

private:
    friend class TweenHandle;
    struct ActiveEntry {
        uint32_t slot;
        uint32_t generation;
    };
    struct TargetList {
        uint32_t generation = 0;     // of the target whose tweens are listed
        uint32_t head = UINT32_MAX;  // first and last tween slot, in start order
        uint32_t tail = UINT32_MAX;
    };

    template <class Owner, class Field>
    static bool Inside(const Owner& owner, const Field* field) {
        static_assert(std::is_base_of_v<Tracked, Owner>, "a field tween's owner must be tracked");
        const auto begin = reinterpret_cast<std::uintptr_t>(&owner);
        const auto at = reinterpret_cast<std::uintptr_t>(field);
        return field && at >= begin && at + sizeof(Field) <= begin + sizeof(Owner);
    }
    TweenHandle FloatField(Tracked& owner, float* field, bool inside, float to, float duration);
    TweenHandle ColorField(Tracked& owner, tt::Color* field, bool inside, tt::Color to,
                           float duration);
    TweenHandle AlphaField(Tracked& owner, tt::Color* field, bool inside, float to, float duration);

    TweenHandle Begin(uint8_t kind, const Tracked& target, float duration);
    TweenHandle BeginField(uint8_t kind, Tracked& owner, void* field, bool inside, float duration);
    TweenHandle BeginShake(uint8_t kind, SceneObject& object, float duration, Vec3 strength,
                           int vibrato, float randomness, bool fadeOut);
    detail::TweenSlot* Find(uint32_t slot, uint32_t generation);
    const detail::TweenSlot* Find(uint32_t slot, uint32_t generation) const;
    void Link(uint32_t slot);
    void Release(uint32_t slot);                // unlinks and frees; the active entry goes stale
    void Finish(uint32_t slot, bool complete);  // complete: final value and action, if alive
    void CompactIfStale();
    int KillMatching(TrackId target, TweenProperty property, bool complete);

    std::vector<detail::TweenSlot> slots_;   // what an advance reads, one cache line each
    std::vector<detail::TweenLinks> links_;  // by slot: start order and the target's list
    std::vector<TweenAction> completions_;   // by slot, kept apart from the hot data
    std::vector<uint32_t> freeSlots_;
    std::vector<ActiveEntry> active_;  // in start order; entries of freed slots are stale
    std::vector<TargetList> targets_;  // by target TrackId slot
    size_t live_ = 0;
    uint64_t nextSerial_ = 1;
    bool advancing_ = false;
    Ease defaultEase_ = Ease::OutQuad;
    Random random_{0x7e57ab1e};
};

}  // namespace tt

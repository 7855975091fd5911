/*
 * Animates transforms and fields of tracked objects from a pool of reusable slots. Starting a
 * tween takes a slot, links it into its target's list and appends an active entry. The first
 * Advance past the delay reads the start value, later ones write values in between, and the last
 * writes the exact end, frees the slot and then runs the completion action. Handles and active
 * entries carry a slot number and a generation, so both notice when the slot was freed. Actions
 * may start or kill tweens, so no reference into the pool may be used after one has run.
 */
#include "platform/tweens/tween.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "platform/base/log.h"
#include "platform/scene/scene_object.h"

namespace tt {

namespace detail {

// A new kind needs a case in PropertyOf, KindName, Capture and one of the two Apply functions.
// Without them PropertyOf files it under Value, and Capture leaves its start values at zero.
enum TweenKind : uint8_t {
    kMove,
    kLocalMove,
    kRotate,
    kLocalRotate,
    kScale,
    kJump,
    kLocalJump,
    kPunchPosition,
    kPunchRotation,
    kPunchScale,
    kShakePosition,
    kShakeRotation,
    kShakeScale,
    kFloat,
    kColor,
    kAlpha,
};

constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
// One bit per axis: 1 for x, 2 for y, 4 for z.
constexpr uint8_t kAllAxes = 7;
// Has the same value as the x bit above; the tween's kind decides which way `mode` is read.
constexpr uint8_t kFadeOut = 1;

// One pooled tween, one cache line: what an advance reads. Slots are reused;
// `generation` moves on when a slot is freed, which is what makes old handles
// and old active entries read as gone.
//
// Payload `p` by kind (v = Vec3, q = Quat, c = Color, in float offsets):
//   moves, scale, jumps        v0 start, v3 end, p[6] jump power
//   rotations                  q0 start, q4 end (once started: v4 axis, p[7] half angle)
//   punches / shakes (pos,sc.) v0 start, v3 punch or strength, p[6] elasticity or randomness
//   punch / shake rotation     q0 start, v4 punch or strength, p[7] elasticity or randomness
//   float, alpha               p[0] start, p[1] end
//   colour                     c0 start, c4 end
struct alignas(64) TweenSlot {
    // An id instead of a pointer: it is looked up on each advance, so a target that died is
    // noticed before it is touched.
    TrackId target;
    uint32_t generation = 1;
    float elapsed = 0;  // game seconds since the start; negative while the delay runs
    float duration = 0;
    uint8_t kind = 0;
    uint8_t ease = 0;
    uint8_t mode = kAllAxes;  // moves and scales: the axes written; shakes: kFadeOut
    bool started = false;
    int32_t count = 0;   // jumps, or swings of a punch or shake
    uint32_t extra = 0;  // shakes: the seed of their directions; fields: offset in the owner
    float p[8] = {};
};
// Because of alignas, one byte too many would double the size to 128 and spread a tween over two
// cache lines.
static_assert(sizeof(TweenSlot) == 64);

// What only starting, killing and asking by target need.
struct TweenLinks {
    uint64_t serial = 0;    // start order, so that Kill spares tweens its actions start
    // Link appends at the tail, so a list runs from the oldest tween to the newest.
    uint32_t prev = kNone;  // neighbours on the target's list
    uint32_t next = kNone;
};

}  // namespace detail

using detail::kAllAxes;
using detail::kNone;
using detail::TweenLinks;
using detail::TweenSlot;

namespace {

Vec3 GetV(const float* p) {
    return {p[0], p[1], p[2]};
}
void PutV(float* p, Vec3 v) {
    p[0] = v.x;
    p[1] = v.y;
    p[2] = v.z;
}
Quat GetQ(const float* p) {
    return {p[0], p[1], p[2], p[3]};
}
void PutQ(float* p, Quat q) {
    p[0] = q.x;
    p[1] = q.y;
    p[2] = q.z;
    p[3] = q.w;
}
tt::Color GetC(const float* p) {
    return {p[0], p[1], p[2], p[3]};
}
void PutC(float* p, tt::Color c) {
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

// Keeps the axes of `current` that the tween does not drive.
Vec3 Masked(Vec3 current, Vec3 v, uint8_t axes) {
    // With axes = 2, current (1, 2, 3) and v (5, 5, 5) this returns (1, 5, 3).
    if (axes & 1) current.x = v.x;
    if (axes & 2) current.y = v.y;
    if (axes & 4) current.z = v.z;
    return current;
}

// Jumps, punches and shakes count as the property they write, so killing by Position stops a jump
// as well as a plain move. Floats, colours and alphas take the default.
TweenProperty PropertyOf(uint8_t kind) {
    switch (kind) {
        case detail::kMove:
        case detail::kLocalMove:
        case detail::kJump:
        case detail::kLocalJump:
        case detail::kPunchPosition:
        case detail::kShakePosition:
            return TweenProperty::Position;
        case detail::kRotate:
        case detail::kLocalRotate:
        case detail::kPunchRotation:
        case detail::kShakeRotation:
            return TweenProperty::Rotation;
        case detail::kScale:
        case detail::kPunchScale:
        case detail::kShakeScale:
            return TweenProperty::Scale;
        default:
            return TweenProperty::Value;
    }
}

const char* KindName(const TweenSlot& s) {
    switch (s.kind) {
        case detail::kMove:
            return "move";
        case detail::kLocalMove:
            return "localMove";
        case detail::kRotate:
            return "rotate";
        case detail::kLocalRotate:
            return "localRotate";
        // Scales of a single axis share this kind with the full scale and differ only in the axis
        // mask.
        case detail::kScale:
            return s.mode == 1   ? "scaleX"
                   : s.mode == 2 ? "scaleY"
                   : s.mode == 4 ? "scaleZ"
                                 : "scale";
        case detail::kJump:
            return "jump";
        case detail::kLocalJump:
            return "localJump";
        case detail::kPunchPosition:
            return "punchPosition";
        case detail::kPunchRotation:
            return "punchRotation";
        case detail::kPunchScale:
            return "punchScale";
        case detail::kShakePosition:
            return "shakePosition";
        case detail::kShakeRotation:
            return "shakeRotation";
        case detail::kShakeScale:
            return "shakeScale";
        case detail::kFloat:
            return "float";
        case detail::kColor:
            return "color";
        case detail::kAlpha:
            return "alpha";
    }
    return "unknown";
}

bool Matches(uint8_t kind, TweenProperty property) {
    return property == TweenProperty::Any || PropertyOf(kind) == property;
}

// `vibrato` is in swings per second: 10 over half a second makes 5. Two is the minimum, since with
// one swing both of its ends would be the start value and nothing would move. The upper limit
// keeps the conversion to int in range.
int SwingCount(int vibrato, float duration) {
    const float n = static_cast<float>(std::max(vibrato, 0)) * duration;
    return n >= 2.0f ? static_cast<int>(std::min(n, 1e6f)) : 2;
}

// Point k of a punch, 0 and `swings` being the start. Outward swings are odd.
Vec3 PunchPoint(Vec3 punch, float elasticity, int swings, int k) {
    if (k <= 0 || k >= swings) return {};
    const float amplitude = 1.0f - static_cast<float>(k - 1) / static_cast<float>(swings);
    // Outward swings use the full amplitude, those back past the start only the elastic share.
    // With 5 swings and elasticity 0.5, points 1 to 4 are 1, -0.4, 0.6 and -0.2 times the punch.
    return punch * (k % 2 ? amplitude : -amplitude * elasticity);
}

// The mixing step of SplitMix64: inputs that differ by one, such as neighbouring points of a
// shake, give unrelated results.
uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Two uniform draws in 0..1 that depend only on (seed, k), so a shake needs no
// stored path.
void Draw(uint32_t seed, int k, float& a, float& b) {
    // The seed fills the upper half and k the lower, so no two pairs share an input.
    const uint64_t h = Mix((static_cast<uint64_t>(seed) << 32) | static_cast<uint32_t>(k));
    // The top 24 bits make one draw and the lowest 24 the other, so they share no bits. A float
    // holds 24 bits exactly, so the largest result stays just below 1.
    a = static_cast<float>(h >> 40) / static_cast<float>(1u << 24);
    b = static_cast<float>(h & 0xFFFFFF) / static_cast<float>(1u << 24);
}

Vec3 UnitVector(uint32_t seed, int k) {
    float a, b;
    Draw(seed, k, a, b);
    // A uniform height together with a uniform angle spreads the directions evenly over the
    // sphere. The max below catches a rounding error that would put a negative number under the
    // root.
    const float z = 2.0f * a - 1.0f;
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    const float phi = 2.0f * kPi * b;
    return {r * std::cos(phi), r * std::sin(phi), z};
}

// Point k of a shake: alternately along and against one random direction, each
// turned by up to `randomness` degrees.
Vec3 ShakePoint(uint32_t seed, Vec3 strength, float randomness, bool fadeOut, int swings, int k) {
    if (k <= 0 || k >= swings) return {};
    // Draw 0 is free for the common direction because point 0 has already returned above. All
    // points of one shake use the same seed and so agree on it.
    const Vec3 base = UnitVector(seed, 0) * (k % 2 ? 1.0f : -1.0f);
    const Vec3 r = UnitVector(seed, k);
    // Taking away the part of r along base leaves a direction at right angles to it, and base can
    // then be turned towards that by a plain cosine and sine.
    Vec3 side = (r - base * Dot(r, base)).Normalized();
    // When r lies along base nothing is left over, so a cross product supplies a side direction.
    if (side.SquaredLength() == 0) side = Cross(base, Vec3::Right()).Normalized();
    float turn, unused;
    // The changed seed keeps the size of the turn independent of the direction r, which was drawn
    // from (seed, k). With randomness 0 the turn is 0 and the shake stays on one line.
    Draw(seed ^ 0x5bd1e995u, k, turn, unused);
    const float angle = turn * randomness * kDegToRad;
    const Vec3 dir = base * std::cos(angle) + side * std::sin(angle);
    const float amplitude =
        fadeOut ? 1.0f - static_cast<float>(k - 1) / static_cast<float>(swings) : 1.0f;
    return tt::Scale(dir, strength) * amplitude;
}

// Offset of a punch or shake at time fraction t; the ease shapes each swing.
[[gnu::noinline]] Vec3 Vibration(const TweenSlot& s, Vec3 vector, float param, float t) {
    // Splits the time into equal swings. With 5 swings, t = 0.3 gives u = 1.5: halfway, before
    // easing, from point 1 to point 2.
    const float u = t * static_cast<float>(s.count);
    // If rounding brings u up to the count, this keeps k on the last swing.
    const int k = std::min(static_cast<int>(u), s.count - 1);
    const float f = Evaluate(static_cast<Ease>(s.ease), u - static_cast<float>(k));
    const bool punch = s.kind == detail::kPunchPosition || s.kind == detail::kPunchRotation ||
                       s.kind == detail::kPunchScale;
    if (punch)
        return Lerp(PunchPoint(vector, param, s.count, k),
                    PunchPoint(vector, param, s.count, k + 1), f);
    return Lerp(ShakePoint(s.extra, vector, param, s.mode & detail::kFadeOut, s.count, k),
                ShakePoint(s.extra, vector, param, s.mode & detail::kFadeOut, s.count, k + 1), f);
}

// Correct only for the kinds started with a SceneObject. Field tweens may belong to another
// Tracked type and must not come through here.
SceneObject& ObjectOf(Tracked* target) {
    return *static_cast<SceneObject*>(target);
}

// Fields are kept as offsets from their owner, so that the slot stays one line.
template <class T>
T* FieldOf(const TweenSlot& s, Tracked* owner) {
    // The cast to a signed number brings back negative offsets, for a field that lies in front of
    // the Tracked part of its owner. An offset of -16 is stored as 0xFFFFFFF0 and read back as
    // -16.
    return reinterpret_cast<T*>(reinterpret_cast<char*>(owner) + static_cast<int32_t>(s.extra));
}

bool FieldOffset(const Tracked& owner, const void* field, uint32_t& offset) {
    const std::intptr_t d =
        reinterpret_cast<std::intptr_t>(field) - reinterpret_cast<std::intptr_t>(&owner);
    offset = static_cast<uint32_t>(static_cast<int32_t>(d));
    // `offset` holds a usable value only when this is true; a null field or a distance beyond 32
    // bits is refused.
    return field && d >= std::numeric_limits<int32_t>::min() &&
           d <= std::numeric_limits<int32_t>::max();
}

// Replaces the goal q4 of a rotation by the turn that leads there from the
// start q0, the shorter way round: axis v4 and half the angle in p[7]. Each
// step then costs one sine and cosine instead of a full slerp.
void ToTurn(float* p) {
    const Quat from = GetQ(p);
    Quat to = GetQ(p + 4);
    // q and -q are the same rotation. A negative dot product means that the goal as given would
    // lead the long way round, so its negative is used.
    if (from.x * to.x + from.y * to.y + from.z * to.z + from.w * to.w < 0) {
        to = {-to.x, -to.y, -to.z, -to.w};
    }
    // This is the turn in the start's own frame, which is why ApplyTurnOrVibration multiplies it
    // on the right of the start.
    const Quat turn = (from.Inverse() * to).Normalized();
    const Vec3 v{turn.x, turn.y, turn.z};
    const float sinHalf = v.Length();  // more precise than from w for small turns
    // A turn this small has no dependable axis, and dividing by its length could divide by zero.
    // With a half angle of 0 the axis does not matter.
    if (sinHalf < 1e-9f) {
        PutV(p + 4, Vec3::Right());
        p[7] = 0;
        return;
    }
    PutV(p + 4, v / sinHalf);
    // For a turn of 90 degrees both arguments are about 0.707 and the result is 45 degrees in
    // radians. The goal in p[4..7] is now overwritten, so this conversion may run only once per
    // tween; `started` sees to that.
    p[7] = std::atan2(sinHalf, turn.w);
}

// Reads the start values, at the first advance after the delay.
void Capture(TweenSlot& s, Tracked* target) {
    // Set here so that callers capture once. Reading this late lets a delayed tween set out from
    // wherever its target is by then.
    s.started = true;
    switch (s.kind) {
        case detail::kMove:
        case detail::kJump:
            PutV(s.p, ObjectOf(target).position());
            break;
        case detail::kLocalMove:
        case detail::kLocalJump:
        // Punches and shakes work in local space, both here and in ApplyTurnOrVibration. Reading
        // and writing in different spaces would make a child object jump.
        case detail::kPunchPosition:
        case detail::kShakePosition:
            PutV(s.p, ObjectOf(target).localPosition());
            break;
        case detail::kScale:
        case detail::kPunchScale:
        case detail::kShakeScale:
            PutV(s.p, ObjectOf(target).localScale());
            break;
        case detail::kRotate:
            PutQ(s.p, ObjectOf(target).rotation());
            ToTurn(s.p);
            break;
        case detail::kLocalRotate:
            PutQ(s.p, ObjectOf(target).localRotation());
            ToTurn(s.p);
            break;
        case detail::kPunchRotation:
        case detail::kShakeRotation:
            PutQ(s.p, ObjectOf(target).localRotation());
            break;
        case detail::kFloat:
            s.p[0] = *FieldOf<float>(s, target);
            break;
        case detail::kAlpha:
            s.p[0] = FieldOf<tt::Color>(s, target)->a;
            break;
        case detail::kColor:
            PutC(s.p, *FieldOf<tt::Color>(s, target));
            break;
    }
}

// The two curves most tweens use, without a call.
float Ease01(uint8_t ease, float t) {
    if (ease == static_cast<uint8_t>(Ease::Linear)) return t;
    // Equals 1 - (1 - t)^2: t = 0.25 gives 0.4375 either way. These two shortcuts skip the clamp
    // in Evaluate, so t must already be in 0..1.
    if (ease == static_cast<uint8_t>(Ease::OutQuad)) return t * (2.0f - t);
    return Evaluate(static_cast<Ease>(ease), t);
}

// Rotations, punches and shakes: kept out of line so that the common moves
// stay small.
[[gnu::noinline]] void ApplyTurnOrVibration(const TweenSlot& s, SceneObject& o, float t) {
    const bool end = t >= 1.0f;
    switch (s.kind) {
        case detail::kRotate:
        case detail::kLocalRotate: {
            // The ease scales the angle: a turn of 90 degrees at an eased 0.5 uses a half angle of
            // 22.5 degrees. The axis stays fixed, so the turn keeps one plane throughout.
            const float half = s.p[7] * (end ? 1.0f : Ease01(s.ease, t));
            const float sinHalf = std::sin(half);
            const Vec3 axis = GetV(s.p + 4) * sinHalf;
            const Quat q = GetQ(s.p) * Quat{axis.x, axis.y, axis.z, std::cos(half)};
            if (s.kind == detail::kRotate) {
                o.SetRotation(q);
            } else {
                o.SetLocalRotation(q);
            }
            break;
        }
        case detail::kPunchPosition:
        case detail::kShakePosition:
        case detail::kPunchScale:
        case detail::kShakeScale: {
            Vec3 v = GetV(s.p);
            // The offset is added to the captured start, not to the current value, so nothing
            // builds up from frame to frame. At the end only the start is written and the object
            // is back exactly where it was.
            if (!end) v += Vibration(s, GetV(s.p + 3), s.p[6], t);
            if (s.kind == detail::kPunchScale || s.kind == detail::kShakeScale) {
                o.SetLocalScale(v);
            } else {
                o.SetLocalPosition(v);
            }
            break;
        }
        case detail::kPunchRotation:
        case detail::kShakeRotation: {
            Quat q = GetQ(s.p);
            // The offset is read as Euler angles and applied in the frame of the start rotation.
            if (!end) q = q * Quat::FromEuler(Vibration(s, GetV(s.p + 4), s.p[7], t));
            o.SetLocalRotation(q);
            break;
        }
        default:
            break;
    }
}

// Writes the value at time fraction t (0..1); t == 1 writes the exact end.
[[gnu::always_inline]] inline void Apply(const TweenSlot& s, Tracked* target, float t) {
    const bool end = t >= 1.0f;
    switch (s.kind) {
        case detail::kMove:
        case detail::kLocalMove:
        case detail::kScale: {
            SceneObject& o = ObjectOf(target);
            // The end is taken directly from the payload, so neither rounding nor the shape of the
            // ease can leave the target beside its goal.
            const Vec3 v = end ? GetV(s.p + 3) : Lerp(GetV(s.p), GetV(s.p + 3), Ease01(s.ease, t));
            if (s.kind == detail::kLocalMove) {
                o.SetLocalPosition(s.mode == kAllAxes ? v : Masked(o.localPosition(), v, s.mode));
            } else if (s.kind == detail::kScale) {
                // Axes that are not driven are read back from the object at this moment, so ScaleX
                // and ScaleY can run on one object together.
                o.SetLocalScale(s.mode == kAllAxes ? v : Masked(o.localScale(), v, s.mode));
            } else {
                o.SetPosition(s.mode == kAllAxes ? v : Masked(o.position(), v, s.mode));
            }
            break;
        }
        case detail::kJump:
        case detail::kLocalJump: {
            Vec3 v = GetV(s.p + 3);
            if (!end) {
                const float e = Ease01(s.ease, t);
                v = Lerp(GetV(s.p), v, e);
                // The eased progress, not the time, is divided into jumps, so the hops follow the
                // pace of the path.
                float arc = e * static_cast<float>(s.count);
                arc -= std::floor(arc);
                // The parabola is 0 at both ends of a hop and 1 in its middle. With 2 jumps and e
                // = 0.25, arc is 0.5 and y is raised by the full jump power.
                v.y += s.p[6] * 4.0f * arc * (1.0f - arc);
            }
            if (s.kind == detail::kJump) {
                ObjectOf(target).SetPosition(v);
            } else {
                ObjectOf(target).SetLocalPosition(v);
            }
            break;
        }
        case detail::kFloat:
            *FieldOf<float>(s, target) = end ? s.p[1] : Lerp(s.p[0], s.p[1], Ease01(s.ease, t));
            break;
        case detail::kAlpha:
            // Only alpha is written, so red, green and blue stay free for others to change.
            FieldOf<tt::Color>(s, target)->a =
                end ? s.p[1] : Lerp(s.p[0], s.p[1], Ease01(s.ease, t));
            break;
        case detail::kColor:
            *FieldOf<tt::Color>(s, target) =
                end ? GetC(s.p + 4) : Lerp(GetC(s.p), GetC(s.p + 4), Ease01(s.ease, t));
            break;
        default:
            ApplyTurnOrVibration(s, ObjectOf(target), t);
            break;
    }
}

}  // namespace

// --- TweenHandle ---------------------------------------------------------------

const char* TweenPropertyName(TweenProperty property) {
    switch (property) {
        case TweenProperty::Any:
            return "any";
        case TweenProperty::Position:
            return "position";
        case TweenProperty::Rotation:
            return "rotation";
        case TweenProperty::Scale:
            return "scale";
        case TweenProperty::Value:
            return "value";
    }
    return "unknown";
}

bool TweenHandle::IsActive() const {
    return manager_ && manager_->Find(slot_, generation_);
}

// The ease is read afresh on each advance, so a change in mid-run takes effect at once and may
// make the value jump. On a tween that has ended, this and the other setters do nothing, and
// chaining still works.
TweenHandle TweenHandle::SetEase(Ease ease) const {
    if (TweenSlot* s = manager_ ? manager_->Find(slot_, generation_) : nullptr)
        s->ease = static_cast<uint8_t>(ease);
    return *this;
}

TweenHandle TweenHandle::SetDelay(float seconds) const {
    TweenSlot* s = manager_ ? manager_->Find(slot_, generation_) : nullptr;
    // Counts the delay from this call, replacing what was left of an earlier one. Once the start
    // has been captured, the call changes nothing.
    if (s && !s->started) s->elapsed = seconds > 0 ? -seconds : 0.0f;
    return *this;
}

TweenHandle TweenHandle::OnComplete(TweenAction action) const {
    // Replaces an action set earlier; a tween has room for one.
    if (manager_ && manager_->Find(slot_, generation_))
        manager_->completions_[slot_] = std::move(action);
    return *this;
}

void TweenHandle::Kill(bool complete) const {
    if (manager_ && manager_->Find(slot_, generation_)) manager_->Finish(slot_, complete);
}

// --- TweenManager: starting ----------------------------------------------------

TweenManager::TweenManager() = default;
// Defined here because TweenSlot and TweenLinks are complete types only in this file. Tweens still
// running are dropped without their completion actions.
TweenManager::~TweenManager() = default;

// The pointer holds until the pool next grows, which any start of a tween can cause.
TweenSlot* TweenManager::Find(uint32_t slot, uint32_t generation) {
    return slot < slots_.size() && slots_[slot].generation == generation ? &slots_[slot] : nullptr;
}

const TweenSlot* TweenManager::Find(uint32_t slot, uint32_t generation) const {
    return slot < slots_.size() && slots_[slot].generation == generation ? &slots_[slot] : nullptr;
}

// Does what all kinds share and leaves the goal to the caller, who writes it into the payload
// afterwards. That is in time because the start is not captured before an advance or a completing
// kill.
TweenHandle TweenManager::Begin(uint8_t kind, const Tracked& target, float duration) {
    CompactIfStale();
    uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<uint32_t>(slots_.size());
        // The three arrays are indexed by the same slot number and must grow together.
        slots_.emplace_back();
        links_.emplace_back();
        completions_.emplace_back();
    }
    TweenSlot& s = slots_[slot];
    // The generation has to survive the reset. Falling back to 1 could make a handle to an earlier
    // tween in this slot valid again.
    const uint32_t generation = s.generation;
    s = TweenSlot{};
    s.generation = generation;
    s.target = target.trackId();
    s.duration = duration > 0 ? duration : 0.0f;  // also turns NaN into 0
    s.kind = kind;
    s.ease = static_cast<uint8_t>(defaultEase_);
    links_[slot].serial = nextSerial_++;
    // May release leftovers of a dead target. The new slot has already left the free list, so it
    // cannot be handed out twice.
    Link(slot);
    active_.push_back({slot, generation});
    ++live_;
    return TweenHandle(this, slot, generation);
}

void TweenManager::Link(uint32_t slot) {
    const TrackId target = slots_[slot].target;
    if (targets_.size() <= target.slot) targets_.resize(target.slot + 1);
    // Taken after the resize, which may move the lists.
    TargetList* list = &targets_[target.slot];
    if (list->generation != target.generation) {
        // Whatever is still listed here belongs to a target that has died.
        while (list->head != kNone) Release(list->head);
        list->generation = target.generation;
    }
    TweenLinks& l = links_[slot];
    l.prev = list->tail;
    l.next = kNone;
    if (list->tail != kNone) {
        links_[list->tail].next = slot;
    } else {
        list->head = slot;
    }
    list->tail = slot;
}

// Unlinks the slot and gives it back without running its action. The slot's target must still be
// intact, as it names the list. Call it once per live tween: a second call would put the slot on
// the free list twice. The active entry stays behind and is skipped by its old generation.
void TweenManager::Release(uint32_t slot) {
    TweenLinks& l = links_[slot];
    TargetList& list = targets_[slots_[slot].target.slot];
    if (l.prev != kNone) {
        links_[l.prev].next = l.next;
    } else {
        list.head = l.next;
    }
    if (l.next != kNone) {
        links_[l.next].prev = l.prev;
    } else {
        list.tail = l.prev;
    }
    l.prev = l.next = kNone;
    ++slots_[slot].generation;
    // Dropped now, so that whatever the action captured is not held until the slot is reused.
    completions_[slot] = nullptr;
    freeSlots_.push_back(slot);
    --live_;
}

void TweenManager::Finish(uint32_t slot, bool complete) {
    TweenAction action;
    if (complete) {
        TweenSlot& s = slots_[slot];
        // With a dead target there is nothing to write to, and the action is dropped as well.
        if (Tracked* target = tracking::Lookup(s.target)) {
            // Needed even when going straight to the end: punches and shakes end on their start
            // value, and a rotation's goal must first become a turn.
            if (!s.started) Capture(s, target);
            Apply(s, target, 1.0f);
            // Moved out here because Release clears the stored action.
            action = std::move(completions_[slot]);
        }
    }
    Release(slot);
    if (action) action();  // last: it may start tweens and so move the pool
}

void TweenManager::CompactIfStale() {
    // Freed tweens leave their active entries behind until the next advance;
    // many starts and kills between two advances are swept here.
    if (advancing_ || active_.size() < 2 * live_ + 64) return;
    // With 100 live tweens this runs once there are 264 entries. It must not run during an
    // advance, which walks the entries by index. The remaining entries keep their order.
    std::erase_if(active_, [this](const ActiveEntry& e) { return !Find(e.slot, e.generation); });
}

// The goal goes to p[3..5]; the start in p[0..2] stays zero until Capture fills it. The slot is
// reached through its index, since Begin may have moved the pool.
TweenHandle TweenManager::Move(SceneObject& object, Vec3 to, float duration) {
    TweenHandle h = Begin(detail::kMove, object, duration);
    PutV(slots_[h.slot_].p + 3, to);
    return h;
}

TweenHandle TweenManager::LocalMove(SceneObject& object, Vec3 to, float duration) {
    TweenHandle h = Begin(detail::kLocalMove, object, duration);
    PutV(slots_[h.slot_].p + 3, to);
    return h;
}

TweenHandle TweenManager::Rotate(SceneObject& object, Vec3 toEuler, float duration) {
    TweenHandle h = Begin(detail::kRotate, object, duration);
    // Kept as a full rotation for now; Capture turns it into axis and angle once the start is
    // known.
    PutQ(slots_[h.slot_].p + 4, Quat::FromEuler(toEuler));
    return h;
}

TweenHandle TweenManager::LocalRotate(SceneObject& object, Vec3 toEuler, float duration) {
    TweenHandle h = Begin(detail::kLocalRotate, object, duration);
    PutQ(slots_[h.slot_].p + 4, Quat::FromEuler(toEuler));
    return h;
}

TweenHandle TweenManager::Scale(SceneObject& object, Vec3 to, float duration) {
    TweenHandle h = Begin(detail::kScale, object, duration);
    PutV(slots_[h.slot_].p + 3, to);
    return h;
}

TweenHandle TweenManager::ScaleX(SceneObject& object, float to, float duration) {
    TweenHandle h = Scale(object, Vec3{to, to, to}, duration);
    // The goal holds the same number on all three axes, and the mask lets only x through.
    slots_[h.slot_].mode = 1;
    return h;
}

TweenHandle TweenManager::ScaleY(SceneObject& object, float to, float duration) {
    TweenHandle h = Scale(object, Vec3{to, to, to}, duration);
    slots_[h.slot_].mode = 2;
    return h;
}

TweenHandle TweenManager::ScaleZ(SceneObject& object, float to, float duration) {
    TweenHandle h = Scale(object, Vec3{to, to, to}, duration);
    slots_[h.slot_].mode = 4;
    return h;
}

TweenHandle TweenManager::Jump(SceneObject& object, Vec3 to, float power, int jumps,
                               float duration) {
    TweenHandle h = Begin(detail::kJump, object, duration);
    TweenSlot& s = slots_[h.slot_];
    PutV(s.p + 3, to);
    s.p[6] = power;
    // With a count of 0 the arc would stay flat, so fewer than one jump becomes one.
    s.count = std::max(jumps, 1);
    return h;
}

TweenHandle TweenManager::LocalJump(SceneObject& object, Vec3 to, float power, int jumps,
                                    float duration) {
    TweenHandle h = Jump(object, to, power, jumps, duration);
    // Both kinds share one payload layout and differ only in the space they read and write, so
    // changing the kind before the start is captured is enough.
    slots_[h.slot_].kind = detail::kLocalJump;
    return h;
}

namespace {
void SetVibration(TweenSlot& s, Vec3 vector, float param, int vibrato, bool rotation) {
    // A rotation's start takes four floats instead of three, so its vector and parameter sit one
    // place further on.
    PutV(s.p + (rotation ? 4 : 3), vector);
    s.p[rotation ? 7 : 6] = param;
    // Uses the slot's duration, already cleaned up by Begin, not the caller's.
    s.count = SwingCount(vibrato, s.duration);
}
}  // namespace

TweenHandle TweenManager::PunchPosition(SceneObject& object, Vec3 punch, float duration,
                                        int vibrato, float elasticity) {
    TweenHandle h = Begin(detail::kPunchPosition, object, duration);
    // Clamping keeps a swing back from going further than an outward swing of the same amplitude.
    SetVibration(slots_[h.slot_], punch, Clamp01(elasticity), vibrato, false);
    return h;
}

TweenHandle TweenManager::PunchRotation(SceneObject& object, Vec3 punch, float duration,
                                        int vibrato, float elasticity) {
    TweenHandle h = Begin(detail::kPunchRotation, object, duration);
    SetVibration(slots_[h.slot_], punch, Clamp01(elasticity), vibrato, true);
    return h;
}

TweenHandle TweenManager::PunchScale(SceneObject& object, Vec3 punch, float duration, int vibrato,
                                     float elasticity) {
    TweenHandle h = Begin(detail::kPunchScale, object, duration);
    SetVibration(slots_[h.slot_], punch, Clamp01(elasticity), vibrato, false);
    return h;
}

TweenHandle TweenManager::ShakePosition(SceneObject& object, float duration, Vec3 strength,
                                        int vibrato, float randomness, bool fadeOut) {
    return BeginShake(detail::kShakePosition, object, duration, strength, vibrato, randomness,
                      fadeOut);
}

TweenHandle TweenManager::ShakeRotation(SceneObject& object, float duration, Vec3 strength,
                                        int vibrato, float randomness, bool fadeOut) {
    return BeginShake(detail::kShakeRotation, object, duration, strength, vibrato, randomness,
                      fadeOut);
}

TweenHandle TweenManager::ShakeScale(SceneObject& object, float duration, Vec3 strength,
                                     int vibrato, float randomness, bool fadeOut) {
    return BeginShake(detail::kShakeScale, object, duration, strength, vibrato, randomness,
                      fadeOut);
}

TweenHandle TweenManager::BeginShake(uint8_t kind, SceneObject& object, float duration,
                                     Vec3 strength, int vibrato, float randomness, bool fadeOut) {
    TweenHandle h = Begin(kind, object, duration);
    TweenSlot& s = slots_[h.slot_];
    SetVibration(s, strength, Clamp(randomness, 0, 180), vibrato, kind == detail::kShakeRotation);
    // Overwrites the axis mask that a new slot starts with; left alone, its lowest bit would read
    // as a fade-out.
    s.mode = fadeOut ? detail::kFadeOut : 0;
    // One seed per shake: each advance recomputes the same points from it, while two shakes with
    // equal arguments follow different paths.
    s.extra = static_cast<uint32_t>(random_.NextU64());
    return h;
}

TweenHandle TweenManager::BeginField(uint8_t kind, Tracked& owner, void* field, bool inside,
                                     float duration) {
    uint32_t offset = 0;
    // The caller's own check comes first; the offset is computed only if that one passed.
    inside = inside && FieldOffset(owner, field, offset);
    assert(inside && "a field tween needs a field inside its owner, passed as its own type");
    if (!inside) {
        // Reached where asserts are compiled out. No slot has been taken yet, so the empty handle
        // leaves nothing to undo.
        log::Error("A field tween was refused: its field does not lie inside its owner.");
        return {};
    }
    TweenHandle h = Begin(kind, owner, duration);
    slots_[h.slot_].extra = offset;
    return h;
}

TweenHandle TweenManager::FloatField(Tracked& owner, float* field, bool inside, float to,
                                     float duration) {
    TweenHandle h = BeginField(detail::kFloat, owner, field, inside, duration);
    // A refused field gives a handle without a manager, whose slot number must not be used.
    if (h.manager_) slots_[h.slot_].p[1] = to;
    return h;
}

TweenHandle TweenManager::ColorField(Tracked& owner, tt::Color* field, bool inside, tt::Color to,
                                     float duration) {
    TweenHandle h = BeginField(detail::kColor, owner, field, inside, duration);
    if (h.manager_) PutC(slots_[h.slot_].p + 4, to);
    return h;
}

TweenHandle TweenManager::AlphaField(Tracked& owner, tt::Color* field, bool inside, float to,
                                     float duration) {
    TweenHandle h = BeginField(detail::kAlpha, owner, field, inside, duration);
    if (h.manager_) slots_[h.slot_].p[1] = to;
    return h;
}

// --- TweenManager: by target ---------------------------------------------------

int TweenManager::Kill(const Tracked& target, bool complete) {
    return KillMatching(target.trackId(), TweenProperty::Any, complete);
}

int TweenManager::Kill(const Tracked& target, TweenProperty property, bool complete) {
    return KillMatching(target.trackId(), property, complete);
}

int TweenManager::KillMatching(TrackId target, TweenProperty property, bool complete) {
    // Completion actions may start and kill tweens on this very target, so the
    // list is walked afresh after each kill, and tweens started meanwhile are spared.
    const uint64_t cutoff = nextSerial_;
    int killed = 0;
    // Checked again on each round because an action may have destroyed the target or caused its
    // list to pass to a successor.
    while (target.slot < targets_.size() && targets_[target.slot].generation == target.generation) {
        uint32_t found = kNone;
        for (uint32_t i = targets_[target.slot].head; i != kNone; i = links_[i].next) {
            // If the next serial was 10 when the kill began, tweens started by actions get 10 or
            // more and are passed over. This also ends the loop when an action restarts its own
            // tween.
            if (links_[i].serial < cutoff && Matches(slots_[i].kind, property)) {
                found = i;
                break;
            }
        }
        if (found == kNone) break;
        Finish(found, complete);
        ++killed;
    }
    return killed;
}

// A tween still waiting out its delay counts too, as it is on the list from its start.
bool TweenManager::IsTweening(const Tracked& target, TweenProperty property) const {
    const TrackId id = target.trackId();
    // Another generation means that the list was last used by a different object in the same
    // tracking slot.
    if (id.slot >= targets_.size() || targets_[id.slot].generation != id.generation) return false;
    for (uint32_t i = targets_[id.slot].head; i != kNone; i = links_[i].next)
        if (Matches(slots_[i].kind, property)) return true;
    return false;
}

std::vector<TweenInfo> TweenManager::Describe(const Tracked& target) const {
    std::vector<TweenInfo> out;
    const TrackId id = target.trackId();
    if (id.slot >= targets_.size() || targets_[id.slot].generation != id.generation) return out;
    for (uint32_t i = targets_[id.slot].head; i != kNone; i = links_[i].next) {
        const TweenSlot& s = slots_[i];
        TweenInfo info;
        // The handle can change and kill the tween although this method is const, hence the cast.
        info.handle = TweenHandle(const_cast<TweenManager*>(this), i, s.generation);
        info.kind = KindName(s);
        info.property = PropertyOf(s.kind);
        if (info.property == TweenProperty::Value)
            info.field = reinterpret_cast<const char*>(&target) + static_cast<int32_t>(s.extra);
        // One signed number holds both times: -0.3 is reported as 0 elapsed and 0.3 of delay left.
        info.elapsed = std::max(s.elapsed, 0.0f);
        info.duration = s.duration;
        info.delayLeft = std::max(-s.elapsed, 0.0f);
        info.ease = static_cast<Ease>(s.ease);
        info.started = s.started;
        info.hasCompletion = static_cast<bool>(completions_[i]);
        out.push_back(info);
    }
    return out;
}

// --- TweenManager: advancing ---------------------------------------------------

void TweenManager::Advance(float dt) {
    assert(!advancing_ && "TweenManager::Advance must not be called from a completion action");
    advancing_ = true;
    const size_t count = active_.size();  // tweens started by actions below wait a frame
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
        // Copied, because an action may append to active_ and move its storage.
        const ActiveEntry entry = active_[i];
        TweenSlot& s = slots_[entry.slot];
        if (s.generation != entry.generation) continue;  // killed since
        Tracked* target = tracking::Lookup(s.target);
        if (!target) {
            Release(entry.slot);  // the target is gone: stop without a word
            continue;
        }
        // Time left over from the delay counts towards the tween: after a delay of 0.5, steps of
        // 0.3 give -0.2 and then 0.1, so it begins 0.1 seconds in.
        s.elapsed += dt;
        if (s.elapsed < 0) {
            // Survivors move down over finished entries. `kept` never passes i, so no unread entry
            // is overwritten.
            if (kept != i) active_[kept] = entry;
            ++kept;
            continue;
        }
        if (!s.started) Capture(s, target);
        // A duration of 0 always ends here, so the division further down never has a zero divisor.
        if (s.elapsed >= s.duration) {
            Apply(s, target, 1.0f);
            TweenAction action = std::move(completions_[entry.slot]);
            // Freed before the action runs, so the action finds the tween over and can start a new
            // one on the same target.
            Release(entry.slot);
            if (action) action();  // may start or kill tweens; `s` is not used again
            continue;
        }
        Apply(s, target, s.elapsed / s.duration);
        if (kept != i) active_[kept] = entry;
        ++kept;
    }
    // Entries appended by completion actions follow the survivors.
    const size_t appended = active_.size() - count;
    // With 5 entries at the start, 3 survivors and 2 new ones, entries 5 and 6 move to places 3
    // and 4 and the size becomes 5.
    std::copy(active_.begin() + static_cast<std::ptrdiff_t>(count), active_.end(),
              active_.begin() + static_cast<std::ptrdiff_t>(kept));
    active_.resize(kept + appended);
    advancing_ = false;
}

// Frees these tweens at once instead of at the next advance, likewise without their actions.
void TweenManager::KillAllWithDeadTargets() {
    // Release leaves active_ alone, so this loop may call it; the stale entries go in the sweep
    // below or in the next advance.
    for (const ActiveEntry& e : active_)
        if (Find(e.slot, e.generation) && !tracking::Lookup(slots_[e.slot].target)) Release(e.slot);
    CompactIfStale();
}

}  // namespace tt

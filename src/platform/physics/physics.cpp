#include "platform/physics/physics.h"

#include <algorithm>
#include <cassert>

#include "platform/physics/volume.h"
#include "platform/scene/component.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"

namespace tt {
namespace {

// Solid volumes this close count as touching: the character mover leaves
// itself exactly in contact, so a pair it presses together stays in contact.
constexpr float kContactMargin = 0.02f;
// Hits a mover may report between two steps; more are dropped (a mover moved
// thousands of times without a frame passing).
constexpr size_t kMaxPendingHits = 4096;
// Up to this many volumes, every one's fields are compared each step.
constexpr size_t kFieldCheckAll = 4096;
// Volumes the world has room for from its first one on.
constexpr size_t kFirstVolumes = 2048;

// Contacts are kept, and their calls made, in the order the volumes were
// made: not by handle slot, which would let any object made or kept elsewhere
// (a panel's button) reorder two pads touched in the same frame.
uint64_t IdOf(const Tracked& t) {
    return t.serial();
}

bool SameBranch(const SceneObject& a, const SceneObject& b) {
    return a.IsDescendantOf(&b) || b.IsDescendantOf(&a);
}

bool Gone(const SceneObject& o) {
    return !o.activeInHierarchy() || o.destroyQueued();
}

}  // namespace

bool PhysicsWorld::Contact::operator<(const Contact& o) const {
    if (a != o.a) return a < o.a;
    if (b != o.b) return b < o.b;
    return kind < o.kind;
}

PhysicsWorld::PhysicsWorld() {
    records_.resize(1);
}

PhysicsWorld::~PhysicsWorld() {
    // Volumes normally leave before the world goes; any left over must not
    // point back at it.
    for (uint32_t slot : live_)
        if (Volume* v = records_[slot].volume) v->world_ = nullptr;
}

// --- membership -----------------------------------------------------------

PhysicsWorld::Record* PhysicsWorld::RecordOf(const Volume& v) {
    return v.world_ == this && v.slot_ < records_.size() ? &records_[v.slot_] : nullptr;
}
const PhysicsWorld::Record* PhysicsWorld::RecordOf(const Volume& v) const {
    return v.world_ == this && v.slot_ < records_.size() ? &records_[v.slot_] : nullptr;
}

void PhysicsWorld::Add(Volume& v) {
    if (v.world_) return;
    uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<uint32_t>(records_.size());
        // Room for a level's volumes from the first one on (at load), so
        // that volumes made in play do not move the records.
        if (records_.size() == records_.capacity()) {
            records_.reserve(std::max<size_t>(kFirstVolumes, records_.size() * 2));
            live_.reserve(records_.capacity());
            freeSlots_.reserve(records_.capacity());
        }
        records_.emplace_back();
    }
    Record& r = records_[slot];
    r = Record{};
    r.volume = &v;
    r.denseIndex = static_cast<uint32_t>(live_.size());
    live_.push_back(slot);
    v.world_ = this;
    v.slot_ = slot;
    v.object().WatchMoves();
    Refresh(r);
    grid_.Insert(slot, r.bounds);
    fresh_.push_back(slot);
}

void PhysicsWorld::Remove(Volume& v) {
    Record* r = RecordOf(v);
    if (!r) return;
    const uint32_t slot = v.slot_;
    grid_.Remove(slot);
    uint32_t last = live_.back();
    live_[r->denseIndex] = last;
    records_[last].denseIndex = r->denseIndex;
    live_.pop_back();
    *r = Record{};
    freeSlots_.push_back(slot);
    v.object().UnwatchMoves();
    v.world_ = nullptr;
    v.slot_ = 0;
    RemoveContactsOf(v);
}

void PhysicsWorld::AddBody(Component& marker) {
    if (std::find(markers_.begin(), markers_.end(), &marker) == markers_.end())
        markers_.push_back(&marker);
}

void PhysicsWorld::RemoveBody(Component& marker) {
    auto it = std::find(markers_.begin(), markers_.end(), &marker);
    if (it == markers_.end()) return;
    markers_.erase(it);
    const SceneObject& object = marker.object();
    if (!IsBodyNow(object)) RemoveIneligibleContactsOf(object);
}

bool PhysicsWorld::IsBodyNow(const SceneObject& object) const {
    for (const Component* m : markers_)
        if (&m->object() == &object) return true;
    return false;
}

bool PhysicsWorld::IsBody(const SceneObject& object) const {
    return IsBodyNow(object);
}

void PhysicsWorld::RefreshBodyObjects() {
    bodyObjects_.clear();
    for (const Component* m : markers_) bodyObjects_.push_back(&m->object());
    std::sort(bodyObjects_.begin(), bodyObjects_.end());
    bodyObjects_.erase(std::unique(bodyObjects_.begin(), bodyObjects_.end()), bodyObjects_.end());
}

// --- contacts -------------------------------------------------------------

bool PhysicsWorld::Eligible(const Volume& a, const Volume& b) const {
    const SceneObject& oa = a.object();
    const SceneObject& ob = b.object();
    if (SameBranch(oa, ob)) return false;
    return IsBodyNow(oa) || IsBodyNow(ob);
}

PhysicsWorld::Contact PhysicsWorld::MakeContact(Volume& a, Volume& b, ContactKind kind) const {
    Contact c;
    uint64_t ia = IdOf(a), ib = IdOf(b);
    c.kind = kind;
    if (ia < ib) {
        c.a = ia, c.b = ib, c.va = &a, c.vb = &b;
    } else {
        c.a = ib, c.b = ia, c.va = &b, c.vb = &a;
    }
    return c;
}

bool PhysicsWorld::HasContact(const Contact& c) const {
    auto it = std::lower_bound(contacts_.begin(), contacts_.end(), c);
    return it != contacts_.end() && it->SameAs(c);
}

bool PhysicsWorld::InContact(const Volume& a, const Volume& b) const {
    uint64_t ia = IdOf(a), ib = IdOf(b);
    if (ia > ib) std::swap(ia, ib);
    for (const Contact& c : contacts_)
        if (c.a == ia && c.b == ib) return true;
    return false;
}

void PhysicsWorld::RemoveContactsOf(const Volume& v) {
    const uint64_t id = IdOf(v);
    std::erase_if(contacts_, [&](const Contact& c) { return c.a == id || c.b == id; });
}

void PhysicsWorld::RemoveIneligibleContactsOf(const SceneObject& object) {
    std::erase_if(contacts_, [&](const Contact& c) {
        const Volume* a = c.va.get();
        const Volume* b = c.vb.get();
        if (!a || !b) return true;
        if (&a->object() != &object && &b->object() != &object) return false;
        return !Eligible(*a, *b);
    });
}

void PhysicsWorld::ReportHit(const Volume& mover, const Volume& other) {
    if (hits_.size() >= kMaxPendingHits) return;
    for (auto& h : hits_)
        if (h.first.get() == &mover && h.second.get() == &other) return;
    hits_.emplace_back(const_cast<Volume*>(&mover), const_cast<Volume*>(&other));
}

// --- the step -------------------------------------------------------------

bool PhysicsWorld::Refresh(Record& r) {
    const Volume& v = *r.volume;
    const SceneObject& o = v.object();
    const Vec3 p = o.position();
    const Quat q = o.rotation();
    const Vec3 s = o.lossyScale();
    const Vec3 size = v.sizeKey();
    if (r.placed && p == r.position && q == r.rotation && s == r.scale && v.center == r.center &&
        size == r.size)
        return false;
    r.placed = true;
    r.position = p;
    r.rotation = q;
    r.scale = s;
    r.center = v.center;
    r.size = size;
    r.shape = v.ShapeAt(p, q, s);
    r.bounds = r.shape.Bounds();
    return true;
}

const PhysicsWorld::Made* PhysicsWorld::MadeFrom(const Volume& v, Vec3 position, Quat rotation,
                                                 Vec3 scale) const {
    const Record* r = RecordOf(v);
    if (!r || !r->placed || r->volume != &v) return nullptr;
    if (position != r->position || rotation != r->rotation || scale != r->scale ||
        v.center != r->center || v.sizeKey() != r->size)
        return nullptr;
    return r;
}

void PhysicsWorld::Replace(Record& r, uint32_t slot) {
    if (!Refresh(r)) return;
    grid_.Move(slot, r.bounds);
    ++stats_.moved;
}

void PhysicsWorld::Step(Scene& scene, float dt) {
    (void)dt;
    assert(!dispatching_ && "PhysicsWorld::Step called from inside a physics call");
    if (dispatching_) return;
    stats_ = {};
    fresh_.clear();

    // Volumes follow their objects. Objects report their own moves, so the
    // step costs what moved, not what there is.
    scene.TakeMovedObjects(moved_);
    for (const Handle<SceneObject>& h : moved_) {
        const SceneObject* o = h.get();
        if (!o) continue;
        for (const auto& component : o->components()) {
            if (component->engineKind() != EngineKind::Volume) continue;
            auto* v = static_cast<Volume*>(component.get());
            if (v->world_ == this) Replace(records_[v->slot_], v->slot_);
        }
    }
    // A volume's centre and size are fields that code may change at any time.
    // They are compared for every volume each step in a world of up to
    // kFieldCheckAll volumes (every level of the game), and in bigger ones
    // for an eighth of them in turn, so such a change shows within eight steps.
    const size_t n = live_.size();
    const size_t checks = n <= kFieldCheckAll ? n : std::max(kFieldCheckAll, n / 8);
    for (size_t k = 0; k < checks; ++k) {
        if (sweep_ >= n) sweep_ = 0;
        const uint32_t slot = live_[sweep_++];
        Record& r = records_[slot];
        if (r.volume->center != r.center || r.volume->sizeKey() != r.size) Replace(r, slot);
    }
    stats_.volumes = live_.size();

    // Every pair that matters has a moving body on one side, so only the
    // bodies' volumes look for partners.
    RefreshBodyObjects();
    stats_.bodies = bodyObjects_.size();
    next_.clear();
    for (const SceneObject* body : bodyObjects_) {
        for (auto& component : body->components()) {
            if (component->engineKind() != EngineKind::Volume) continue;
            auto* v = static_cast<Volume*>(component.get());
            if (v->world_ != this) continue;
            const Record& rv = records_[v->slot_];
            scratch_.clear();
            grid_.Query(rv.bounds.Expanded(kContactMargin), scratch_);
            for (uint32_t id : scratch_) {
                if (id == v->slot_) continue;
                const Record& rw = records_[id];
                Volume* w = rw.volume;
                if (SameBranch(*body, w->object())) continue;
                const bool trigger = v->isTrigger || w->isTrigger;
                ++stats_.pairsTested;
                if (Overlap(rv.shape, rw.shape, trigger ? 0.0f : kContactMargin))
                    next_.push_back(MakeContact(
                        *v, *w, trigger ? ContactKind::Trigger : ContactKind::Collision));
            }
        }
    }
    for (auto& [hm, ho] : hits_) {
        Volume* a = hm.get();
        Volume* b = ho.get();
        if (!a || !b || a->world_ != this || b->world_ != this) continue;
        if (a->isTrigger || b->isTrigger || !Eligible(*a, *b)) continue;
        next_.push_back(MakeContact(*a, *b, ContactKind::Collision));
    }
    hits_.clear();
    std::sort(next_.begin(), next_.end());
    next_.erase(std::unique(next_.begin(), next_.end(),
                            [](const Contact& x, const Contact& y) { return x.SameAs(y); }),
                next_.end());

    // Compare with the last step: exits first, then enters, then collisions.
    events_.clear();
    enters_.clear();
    collisions_.clear();
    size_t i = 0, j = 0;
    while (i < contacts_.size() || j < next_.size()) {
        if (j == next_.size() || (i < contacts_.size() && contacts_[i] < next_[j])) {
            const Contact& old = contacts_[i++];
            if (old.kind != ContactKind::Trigger) continue;
            const Volume* a = old.va.get();
            const Volume* b = old.vb.get();
            // Ended because a side left the simulation or the pair no longer
            // qualifies: silent. Apart, or no trigger left in the pair: exit.
            if (a && b && a->world_ == this && b->world_ == this && Eligible(*a, *b))
                events_.push_back({EventKind::Exit, old});
        } else if (i == contacts_.size() || next_[j] < contacts_[i]) {
            const Contact& now = next_[j++];
            if (now.kind == ContactKind::Trigger) {
                enters_.push_back({EventKind::Enter, now});
            } else {
                collisions_.push_back({EventKind::Collision, now});
            }
        } else {
            ++i;
            ++j;
        }
    }
    contacts_.swap(next_);
    stats_.contacts = contacts_.size();
    events_.insert(events_.end(), enters_.begin(), enters_.end());
    events_.insert(events_.end(), collisions_.begin(), collisions_.end());
    enters_.clear();
    collisions_.clear();

    // Handlers may enable, disable, move or destroy anything; each call
    // re-checks that its pair still stands. Step cannot run inside a handler,
    // so nothing touches the list while it is read.
    dispatching_ = true;
    for (const Event& e : events_) Dispatch(e);
    events_.clear();
    dispatching_ = false;
}

bool PhysicsWorld::StillStands(const Event& e) const {
    const Volume* a = e.contact.va.get();
    const Volume* b = e.contact.vb.get();
    if (!a || !b || a->world_ != this || b->world_ != this) return false;
    if (a->destroyQueued() || b->destroyQueued()) return false;
    if (Gone(a->object()) || Gone(b->object())) return false;
    return e.kind == EventKind::Exit || HasContact(e.contact);
}

void PhysicsWorld::Dispatch(const Event& e) {
    if (!StillStands(e)) return;
    Deliver(e, e.contact.va, e.contact.vb);
    if (!StillStands(e)) return;
    Deliver(e, e.contact.vb, e.contact.va);
}

void PhysicsWorld::Deliver(const Event& e, const Handle<Volume>& self,
                           const Handle<Volume>& other) {
    // Handles, as the calls may add or destroy components; a listener added
    // during a call does not hear it. Deliver never runs inside itself (a
    // handler cannot step the world), so the list can be the world's.
    std::vector<Handle<Component>>& targets = targets_;
    targets.clear();
    for (auto& c : self->object().components()) targets.emplace_back(c.get());
    for (const Handle<Component>& h : targets) {
        if (!StillStands(e)) return;
        Component* c = h.get();
        if (!c || c->destroyQueued()) continue;
        ++stats_.calls;
        switch (e.kind) {
            case EventKind::Exit:
                c->OnTriggerExit(*other);
                break;
            case EventKind::Enter:
                c->OnTriggerEnter(*other);
                break;
            case EventKind::Collision:
                c->OnCollisionEnter(*other);
                break;
        }
    }
}

// --- queries --------------------------------------------------------------

bool PhysicsWorld::Qualifies(const Volume& v, int layerMask, QueryTriggers triggers) {
    if (triggers == QueryTriggers::Ignore && v.isTrigger) return false;
    return MaskHasLayer(layerMask, v.object().layer());
}

void PhysicsWorld::RefreshFresh() {
    for (uint32_t slot : fresh_) {
        Record& r = records_[slot];
        if (r.volume && Refresh(r)) grid_.Move(slot, r.bounds);
    }
}

bool PhysicsWorld::OverlapShape(const WorldShape& shape, int layerMask, QueryTriggers triggers,
                                std::vector<Volume*>* hits) {
    RefreshFresh();
    scratch_.clear();
    grid_.Query(shape.Bounds(), scratch_);
    bool any = false;
    for (uint32_t id : scratch_) {
        Volume* v = records_[id].volume;
        if (!Qualifies(*v, layerMask, triggers)) continue;
        if (!Overlap(shape, v->worldShape())) continue;
        any = true;
        if (!hits) return true;
        hits->push_back(v);
    }
    return any;
}

bool PhysicsWorld::OverlapBox(Vec3 center, Vec3 halfExtents, int layerMask, QueryTriggers triggers,
                              std::vector<Volume*>* hits) {
    return OverlapShape(MakeBox(center, Quat::Identity(), halfExtents), layerMask, triggers, hits);
}

bool PhysicsWorld::OverlapSphere(Vec3 center, float radius, int layerMask, QueryTriggers triggers,
                                 std::vector<Volume*>* hits) {
    return OverlapShape(MakeSphere(center, radius), layerMask, triggers, hits);
}

void PhysicsWorld::CollectSolids(const Aabb& bounds, int layerMask, const SceneObject& self,
                                 std::vector<Solid>& out) {
    RefreshFresh();
    scratch_.clear();
    grid_.Query(bounds, scratch_);
    for (uint32_t id : scratch_) {
        Volume* v = records_[id].volume;
        if (v->isTrigger || !MaskHasLayer(layerMask, v->object().layer())) continue;
        if (SameBranch(self, v->object())) continue;
        out.push_back({v, v->worldShape()});
    }
}

// --- tools ----------------------------------------------------------------

void PhysicsWorld::CollectDebugVolumes(std::vector<DebugVolume>& out) const {
    for (uint32_t slot : live_) {
        const Record& r = records_[slot];
        out.push_back({r.shape, r.volume->isTrigger, IsBodyNow(r.volume->object())});
    }
}

void PhysicsWorld::SetCellSize(float size) {
    grid_ = Broadphase(size);
    for (uint32_t slot : live_) grid_.Insert(slot, records_[slot].bounds);
}

// --- body membership ------------------------------------------------------

void BodyLink::Join(Component& marker) {
    if (world_) return;
    world_ = &marker.engine().physics();
    marker_ = &marker;
    world_->AddBody(marker);
}

void BodyLink::Leave() {
    if (!world_) return;
    PhysicsWorld* w = world_;
    world_ = nullptr;
    w->RemoveBody(*marker_);
}

}  // namespace tt

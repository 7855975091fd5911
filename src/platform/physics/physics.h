// The physics world: every simulated volume, the contacts between them and the
// overlap queries. Frame phase 2 (Step) moves volumes with their objects,
// compares contacts with the previous frame and makes the calls:
//
// - Trigger enter/exit: for overlapping pairs where at least one side is a
//   trigger and at least one side is a moving body (Body, CharacterMover,
//   NavAgent on the volume's own object). OnTriggerEnter/OnTriggerExit(other)
//   goes to every component of both objects, enabled or not.
// - Collision enter: for touching solid pairs with a moving body, and for what
//   a character mover ran into while moving. OnCollisionEnter(other) likewise.
// - Exits come before enters, then collisions; within each, a fixed order.
// - A contact ends silently (no exit) when either volume stops being simulated
//   (disabled, object deactivated, destroyed) or the pair stops qualifying (its
//   last moving body was disabled, one object became the other's descendant).
//   A trigger switched to solid while overlapping gets its exit.
// - An object that is inactive or queued for destruction receives no further
//   calls in that dispatch, and a pending enter whose contact was ended by an
//   earlier call is dropped.
// - Volumes of the same object, or of an object and its descendants, never
//   form pairs.
//
// The broadphase holds bounds from the last step, and for volumes enabled
// since, their bounds at the latest query. Queries test shapes at their
// objects' current transforms, so a volume moved since the last step is found
// where it is now unless it moved out of its old bounds (a teleport): like
// contacts, queries see such a move from the next step on.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/base/handle.h"
#include "platform/physics/broadphase.h"
#include "platform/physics/collision_shapes.h"

namespace tt {

class Scene;
class SceneObject;
class Component;
class Volume;

enum class QueryTriggers : uint8_t { Include, Ignore };

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void Step(Scene& scene, float dt);  // frame phase 2

    // Overlap queries against simulated volumes on `layerMask` (see volume.h).
    // `hits`, when given, receives every volume hit (appended, in no set order);
    // the pointers are valid until the end of the frame at most: do not keep them.
    bool OverlapBox(Vec3 center, Vec3 halfExtents, int layerMask,
                    QueryTriggers triggers = QueryTriggers::Include,
                    std::vector<Volume*>* hits = nullptr);
    bool OverlapSphere(Vec3 center, float radius, int layerMask,
                       QueryTriggers triggers = QueryTriggers::Include,
                       std::vector<Volume*>* hits = nullptr);
    bool OverlapShape(const WorldShape& shape, int layerMask, QueryTriggers triggers,
                      std::vector<Volume*>* hits = nullptr);

    // Contacts as of the last step, less those ended since (a volume disabled, a body gone).
    bool InContact(const Volume& a, const Volume& b) const;
    size_t contactCount() const { return contacts_.size(); }
    size_t volumeCount() const { return live_.size(); }
    bool IsBody(const SceneObject& object) const;  // has an enabled moving-body marker

    // What the last step did, for the benchmark and the debug panel.
    struct Stats {
        size_t volumes = 0;      // simulated volumes
        size_t moved = 0;        // volumes whose shape changed and were re-placed
        size_t bodies = 0;       // moving-body objects
        size_t pairsTested = 0;  // narrow-phase tests
        size_t contacts = 0;
        size_t calls = 0;  // enter/exit/collision dispatches
    };
    const Stats& lastStepStats() const { return stats_; }

    // For drawing volumes in debug views: every simulated volume's shape.
    struct DebugVolume {
        WorldShape shape;
        bool trigger = false;
        bool body = false;
    };
    void CollectDebugVolumes(std::vector<DebugVolume>& out) const;

    // Grid cell size in world units; rebuilds the grid. Suits volumes of about
    // this size; much larger ones are kept on a short list.
    void SetCellSize(float size);

    // --- used by volumes, movers and agents, not by game code ---
    void Add(Volume& volume);
    void Remove(Volume& volume);
    void AddBody(Component& marker);
    void RemoveBody(Component& marker);
    // Solid volumes on `layerMask` whose bounds meet `bounds`, with their shapes
    // now, leaving out the branch of `self` (its object, ancestors and descendants).
    struct Solid {
        Volume* volume;
        WorldShape shape;
    };
    void CollectSolids(const Aabb& bounds, int layerMask, const SceneObject& self,
                       std::vector<Solid>& out);
    void ReportHit(const Volume& mover, const Volume& other);  // a mover ran into `other`
    // The volume's shape and bounds as last made, when they were made from
    // this pose and the volume's present fields; null otherwise. Valid until
    // the next step.
    struct Made {
        WorldShape shape;
        Aabb bounds;
    };
    const Made* MadeFrom(const Volume& v, Vec3 position, Quat rotation, Vec3 scale) const;

private:
    enum class ContactKind : uint8_t { Trigger, Collision };
    struct Record : Made {
        Volume* volume = nullptr;
        Vec3 position, scale, center, size;  // what the shape was made from
        Quat rotation;
        uint32_t denseIndex = 0;
        bool placed = false;  // the shape has been made at least once
    };
    struct Contact {
        uint64_t a = 0, b = 0;  // the volumes' serials (Tracked::serial), a < b
        ContactKind kind = ContactKind::Trigger;
        Handle<Volume> va, vb;
        bool operator<(const Contact& o) const;
        bool SameAs(const Contact& o) const { return a == o.a && b == o.b && kind == o.kind; }
    };
    enum class EventKind : uint8_t { Exit, Enter, Collision };
    struct Event {
        EventKind kind;
        Contact contact;
    };

    Record* RecordOf(const Volume& v);
    const Record* RecordOf(const Volume& v) const;
    bool Refresh(Record& r);  // re-reads the object's pose; true when the shape changed
    void Replace(Record& r, uint32_t slot);  // Refresh, and a changed shape moves in the grid
    void RefreshFresh();  // volumes enabled since the last step, whose fields may have changed
    void RefreshBodyObjects();
    bool Eligible(const Volume& a, const Volume& b) const;
    bool IsBodyNow(const SceneObject& object) const;  // from the markers, not the step's cache
    Contact MakeContact(Volume& a, Volume& b, ContactKind kind) const;
    void RemoveContactsOf(const Volume& v);
    void RemoveIneligibleContactsOf(const SceneObject& object);
    bool HasContact(const Contact& c) const;
    bool StillStands(const Event& e) const;  // both sides simulated, present, contact current
    void Dispatch(const Event& e);
    void Deliver(const Event& e, const Handle<Volume>& self, const Handle<Volume>& other);
    static bool Qualifies(const Volume& v, int layerMask, QueryTriggers triggers);

    Broadphase grid_;
    std::vector<Record> records_;  // by slot; slot 0 unused
    std::vector<uint32_t> freeSlots_;
    std::vector<uint32_t> live_;                   // simulated slots, dense
    std::vector<Handle<SceneObject>> moved_;       // objects moved since the last step
    size_t sweep_ = 0;                             // next place in live_ for the field check
    std::vector<uint32_t> fresh_;                  // slots enabled since the last step
    std::vector<Component*> markers_;              // enabled moving-body markers
    std::vector<const SceneObject*> bodyObjects_;  // sorted, rebuilt each step
    std::vector<Contact> contacts_;                // sorted
    std::vector<std::pair<Handle<Volume>, Handle<Volume>>>
        hits_;  // from movers since the last step
    mutable std::vector<uint32_t> scratch_;
    std::vector<Contact> next_;
    std::vector<Event> events_;  // this step's calls, in order; kept for their storage
    std::vector<Event> enters_, collisions_;
    std::vector<Handle<Component>> targets_;  // components of the side being called
    Stats stats_;
    bool dispatching_ = false;
};

// A component's membership in the world's list of moving bodies: Join in
// OnEnable, Leave in OnDisable; it leaves by itself when destroyed, and a
// copy starts outside.
class BodyLink {
public:
    BodyLink() = default;
    BodyLink(const BodyLink&) {}
    BodyLink& operator=(const BodyLink&) { return *this; }
    ~BodyLink() { Leave(); }

    void Join(Component& marker);
    void Leave();

private:
    PhysicsWorld* world_ = nullptr;
    Component* marker_ = nullptr;
};

}  // namespace tt

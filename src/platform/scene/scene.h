// The scene: the live hierarchy of objects, the templates kept out of play,
// and the lifecycle bookkeeping (wake, start, update, deferred destruction).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/scene/scene_object.h"

namespace tt {

class Engine;

// Maps every object and component of a copied subtree to its copy. A sorted
// list rather than a hash map: it is filled and read once per copy, and the
// scene reuses its storage so that instantiating allocates nothing.
class CloneMap {
public:
    void Add(const Tracked* original, Tracked* copy) {
        entries_.push_back({original->trackId(), copy});
        sorted_ = false;
    }
    // The copy of `original`, or `original` itself when it was outside the copied subtree.
    Tracked* Map(Tracked* original) const;
    void Clear() {
        entries_.clear();
        sorted_ = true;
    }

private:
    struct Entry {
        TrackId original;
        Tracked* copy;
    };
    mutable std::vector<Entry> entries_;
    mutable bool sorted_ = true;
};

class Scene {
public:
    explicit Scene(Engine& engine);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return engine_; }

    // Creation. A new object goes to the end of `parent`'s children (or the roots).
    SceneObject* CreateObject(std::string_view name, SceneObject* parent = nullptr);
    // A template: an object in the hidden template holder, never awake.
    SceneObject* CreateTemplate(std::string_view name);
    SceneObject* templateRoot() const { return templateRoot_.get(); }
    // Deep copy of `original` with its components and fields; handles that point
    // inside the copied subtree are pointed at the copies.
    SceneObject* Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    SceneObject* Instantiate(const SceneObject& original, Vec3 position, Quat rotation,
                             SceneObject* parent = nullptr);

    // Destruction is deferred to the end of the frame; calling it twice is harmless.
    // The memory of destroyed objects and components is kept for the next ones
    // made of the same kind (see "Recycling" below).
    void Destroy(SceneObject* object);
    void Destroy(Component* component);
    // Destroys `object` once `gameSeconds` of game time have passed (0: this frame).
    void Destroy(SceneObject* object, float gameSeconds);
    void FlushDestroyed();                    // frame phase 10
    void DestroyAll();                        // everything but the objects kept across level loads
    void KeepAcrossLoads(SceneObject* root);  // a root object that survives a level load
    bool IsKeptAcrossLoads(const SceneObject* root) const;

    // Lookup
    const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
    SceneObject* Find(
        std::string_view path) const;  // "Root/Child/Grandchild"; templates: "#templates/Name"
    SceneObject* FindTemplate(std::string_view name) const;
    template <class T>
    T* FindComponent(bool includeInactive = false) const {
        for (auto& r : roots_)
            if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    // Every component of type T in the scene (T made with ComponentOf, or a
    // type derived from it without one of its own), those of templates and
    // inactive objects included, in the order they were made. Kept by
    // registration, so a look costs what it finds, not the size of the
    // scene. An entry is null when its component was destroyed this frame.
    // Valid until the next change to the scene: do not keep it.
    template <class T>
    const std::vector<Component*>& ComponentsOfType() const {
        return ComponentsOfSlot(T::kTypeSlot);
    }
    // Calls f(T*) for each of those in play (not part of a template), hidden
    // ones included, in the order they were made.
    template <class T, class F>
    void ForEachInPlay(F&& f) const {
        for (Component* c : ComponentsOfType<T>())
            if (c && !c->object().isTemplate()) f(static_cast<T*>(c));
    }
    size_t objectCount() const;  // objects in the live hierarchy (templates excluded); walks it
    size_t componentCount() const { return componentCount_; }
    size_t recycledCount() const;  // destroyed objects, components and visuals kept for reuse
    // Makes the storage of `copies` copies of `original` now, at load, and keeps
    // it as if they had been destroyed: copies made during play then find it
    // ready. Bounded like everything kept.
    void Reserve(const SceneObject& original, size_t copies);

    // Loading: while suspended, new objects do not wake; Resume wakes them all
    // in hierarchy order, so every Awake of a load runs before any Start.
    void SuspendWaking();
    void ResumeWaking();
    bool wakingSuspended() const { return wakingSuspended_ > 0; }

    // The objects watched for moves (SceneObject::WatchMoves) whose world
    // transform changed since they were last taken, each once; swapped into
    // `out`, which gives its storage back. Destroyed ones read empty.
    void TakeMovedObjects(std::vector<Handle<SceneObject>>& out);

    // Layout watching (see SceneObject::WatchForLayout): which layout groups
    // a watched change touched since the system last asked. Group 0 is none.
    void MarkLayoutDirty(uint32_t group);
    void MarkAllLayoutsDirty() { allLayoutsDirty_ = true; }
    bool TakeAllLayoutsDirty() {
        const bool all = allLayoutsDirty_;
        allLayoutsDirty_ = false;
        return all;
    }
    bool TakeLayoutDirty(uint32_t group) {
        if (group >= layoutDirty_.size() || !layoutDirty_[group]) return false;
        layoutDirty_[group] = 0;
        return true;
    }

    // Frame phases
    void RunStarts();
    void RunUpdates();
    void RunLateUpdates();

private:
    friend class SceneObject;
    friend class Component;

    const std::vector<Component*>& ComponentsOfSlot(uint32_t slot) const;
    void Register(Component* c);
    void Unregister(Component* c);
    void Wake(SceneObject& object);  // recursive, for newly active objects
    void WakeComponent(Component& c);
    void QueueStart(Component& c);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void DestroyNow(SceneObject* object);
    void CallDestroyHooks(SceneObject& object);
    std::unique_ptr<SceneObject> Detach(SceneObject* object);
    SceneObject* InstantiateCopy(const SceneObject& original, SceneObject* parent,
                                 const Vec3* position, const Quat* rotation);
    SceneObject* CopySubtree(const SceneObject& original, SceneObject* parent, CloneMap& map,
                             std::vector<Component*>& copies);
    std::unique_ptr<Component> CopyComponent(const Component& original);
    // Kept storage of a destroyed component of exactly this type, unpoisoned
    // and the caller's to build in (or give back with ::operator delete);
    // null when none is kept.
    void* TakeRecycledStorage(const std::type_info& type);
    void DestroyTimed();

    // Recycling. Playing makes and destroys the same kinds of things over and
    // over (items, money bundles, puffs), so a destroyed object's memory, with
    // its lists' storage, and each destroyed component's storage (after its
    // destructor ran, as ever) are kept, up to a bound per kind; the next new
    // object or copy of that component type is built in them. To the game it
    // is new in every way: fresh handles, fields as constructed or copied,
    // every lifecycle call again.
    // `components` and `children`: how many the new object will get, so that
    // kept storage with room for them is preferred.
    std::unique_ptr<SceneObject> NewObject(std::string_view name, size_t components = 0,
                                           size_t children = 0);
    void Recycle(std::unique_ptr<SceneObject> object);
    void GiveRoom(SceneObject& object);  // Reserve's copies: room for other kinds too
    static constexpr size_t kNameRoom = 31;
    static constexpr size_t kListRoom = 4;
    void Recycle(std::unique_ptr<Component> component);
    void FreeRecycled();
    // Bounds on what is kept: objects of every kind share one list, so it
    // holds more (a collected pile of money bundles goes at once).
    static constexpr size_t kMaxRecycledObjects = 2048;
    static constexpr size_t kMaxRecycledPerComponentType = 512;
    struct TimedDestroy {
        Handle<SceneObject> object;
        double dueTime;  // game seconds
    };

    Engine& engine_;
    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::unique_ptr<SceneObject> templateRoot_;
    // Components with an Update, and with a LateUpdate, in creation order
    // (the order of the calls); null where one left, until compacted.
    std::vector<Component*> updaters_;
    std::vector<Component*> lateUpdaters_;
    size_t componentCount_ = 0;
    std::vector<std::vector<Component*>> byType_;  // by type slot, in creation order
    std::vector<uint32_t> dirtyTypes_;             // slots with null entries to compact
    std::vector<Component*> startQueue_;
    std::vector<Handle<SceneObject>> destroyObjects_;
    std::vector<Handle<Component>> destroyComponents_;
    std::vector<Handle<SceneObject>> destroyingObjects_;  // the batch being destroyed
    std::vector<Handle<Component>> destroyingComponents_;
    std::vector<Handle<SceneObject>> keptAcrossLoads_;
    std::vector<TimedDestroy> timedDestroys_;
    // Kept objects by the room in their lists (components, children; 7: 7 or
    // more), so that a new one takes an object whose lists need not grow.
    static constexpr size_t kRoomClasses = 8;
    static size_t RoomClass(size_t capacity) {
        return capacity < kRoomClasses ? capacity : kRoomClasses - 1;
    }
    std::vector<std::unique_ptr<SceneObject>> recycledObjects_[kRoomClasses][kRoomClasses];
    size_t recycledObjectCount_ = 0;
    std::vector<std::unique_ptr<Visual>> recycledVisuals_;  // what the renderer draws, kept apart
    // Raw storage of destroyed components, by their exact type.
    struct RecycledStorage {
        size_t size = 0;
        std::vector<void*> blocks;
    };
    std::unordered_map<std::type_index, RecycledStorage> recycledComponents_;
    RecycledStorage& RecycledStorageOf(const std::type_info& type);  // made with room for the bound
    std::vector<Handle<SceneObject>> movedObjects_;                  // see TakeMovedObjects
    std::vector<uint8_t> layoutDirty_;                               // by layout group
    bool allLayoutsDirty_ = true;
    CloneMap cloneMap_;  // storage reused by each Instantiate
    std::vector<Component*> cloneCopies_;
    bool instantiating_ = false;
    bool flushing_ = false;
    int wakingSuspended_ = 0;
    bool componentsDirty_ = false;  // null entries in the update lists to compact
};

}  // namespace tt

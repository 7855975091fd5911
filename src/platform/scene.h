// The scene: the live hierarchy of objects, the templates kept out of play,
// and the lifecycle bookkeeping (wake, start, update, deferred destruction).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/scene_object.h"

namespace tt {

class Engine;

// Maps every object and component of a copied subtree to its copy.
class CloneMap {
public:
    void Add(const Tracked* original, Tracked* copy) { map_[original->trackId().slot] = {original->trackId(), copy}; }
    // The copy of `original`, or `original` itself when it was outside the copied subtree.
    Tracked* Map(Tracked* original) const;

private:
    struct Entry {
        TrackId original;
        Tracked* copy;
    };
    std::unordered_map<uint32_t, Entry> map_;
};

class Scene {
public:
    explicit Scene(Engine& engine);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return engine_; }

    // Creation. A new object goes to the end of `parent`'s children (or the roots).
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    // A template: an object in the hidden template holder, never awake.
    SceneObject* CreateTemplate(std::string name);
    SceneObject* templateRoot() const { return templateRoot_.get(); }
    // Deep copy of `original` with its components and fields; handles that point
    // inside the copied subtree are pointed at the copies.
    SceneObject* Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    SceneObject* Instantiate(const SceneObject& original, Vec3 position, Quat rotation,
                             SceneObject* parent = nullptr);

    // Destruction is deferred to the end of the frame; calling it twice is harmless.
    void Destroy(SceneObject* object);
    void Destroy(Component* component);
    void FlushDestroyed();  // frame phase 10
    void DestroyAll();      // everything but the objects kept across level loads
    void KeepAcrossLoads(SceneObject* root);  // a root object that survives a level load
    bool IsKeptAcrossLoads(const SceneObject* root) const;

    // Lookup
    const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
    SceneObject* Find(std::string_view path) const;  // "Root/Child/Grandchild"; templates: "#templates/Name"
    SceneObject* FindTemplate(std::string_view name) const;
    template <class T>
    T* FindComponent(bool includeInactive = false) const {
        for (auto& r : roots_)
            if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    size_t objectCount() const;  // objects in the live hierarchy (templates excluded); walks it
    size_t componentCount() const { return components_.size(); }

    // Loading: while suspended, new objects do not wake; Resume wakes them all
    // in hierarchy order, so every Awake of a load runs before any Start.
    void SuspendWaking();
    void ResumeWaking();
    bool wakingSuspended() const { return wakingSuspended_ > 0; }

    // Frame phases
    void RunStarts();
    void RunUpdates();
    void RunLateUpdates();

private:
    friend class SceneObject;
    friend class Component;

    void Register(Component* c);
    void Unregister(Component* c);
    void Wake(SceneObject& object);                 // recursive, for newly active objects
    void WakeComponent(Component& c);
    void QueueStart(Component& c);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void DestroyNow(SceneObject* object);
    void CallDestroyHooks(SceneObject& object);
    std::unique_ptr<SceneObject> Detach(SceneObject* object);
    SceneObject* CopySubtree(const SceneObject& original, SceneObject* parent, CloneMap& map,
                             std::vector<Component*>& copies);

    Engine& engine_;
    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::unique_ptr<SceneObject> templateRoot_;
    std::vector<Component*> components_;   // update order: creation order
    std::vector<Component*> startQueue_;
    std::vector<Handle<SceneObject>> destroyObjects_;
    std::vector<Handle<Component>> destroyComponents_;
    std::vector<Handle<SceneObject>> keptAcrossLoads_;
    int wakingSuspended_ = 0;
    bool componentsDirty_ = false;  // null entries to compact
};

}  // namespace tt

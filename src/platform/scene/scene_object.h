// A scene object: name, tag, layer, activation, a place in the hierarchy, a
// transform and the components attached to it. A parent owns its children.
#pragma once

#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/base/handle.h"
#include "platform/base/math.h"
#include "platform/scene/component.h"

namespace tt {

class Scene;
struct Visual;

class SceneObject : public Tracked {
public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    // Identity
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }
    Scene& scene() const { return *scene_; }

    // Activation
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool isTemplate() const;  // part of a template subtree, kept out of play
    bool destroyQueued() const { return destroyQueued_; }

    // Hierarchy
    SceneObject* parent() const { return parent_; }  // null for a root object
    size_t childCount() const { return children_.size(); }
    SceneObject* child(size_t index) const;  // null when out of range
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
    int siblingIndex() const;
    void SetSiblingIndex(int index);  // clamped to the sibling range
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    // Moves this object under `parent` (null: to the scene root), at the end.
    void SetParent(SceneObject* parent, bool keepWorldPose = true);
    SceneObject* FindChild(std::string_view name) const;  // direct child by name
    SceneObject* Find(std::string_view path) const;       // "a/b/c" below this object
    std::string path() const;                             // from the root, "/"-separated
    bool IsDescendantOf(const SceneObject* ancestor) const;

    // Transform
    Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p);
    Quat localRotation() const { return localRotation_; }
    void SetLocalRotation(Quat q);
    Vec3 localEulerAngles() const { return localRotation_.ToEuler(); }
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(Quat::FromEuler(degrees)); }
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 s);

    Vec3 position() const;
    void SetPosition(Vec3 p);
    Quat rotation() const;
    void SetRotation(Quat q);
    Vec3 eulerAngles() const { return rotation().ToEuler(); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::FromEuler(degrees)); }
    Vec3 lossyScale() const;
    Vec3 forward() const { return rotation() * Vec3::Forward(); }
    Vec3 right() const { return rotation() * Vec3::Right(); }
    Vec3 up() const { return rotation() * Vec3::Up(); }
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Mat4 worldMatrix() const;
    void LookAt(Vec3 worldTarget);

    // Components (owned by the object)
    // Built in the kept storage of a destroyed T when there is one (see Scene).
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        std::unique_ptr<Component> made;
        if (void* memory = RecycledStorageFor(typeid(T))) {
            try {
                made.reset(::new (memory) T(std::forward<Args>(args)...));
            } catch (...) {
                ::operator delete(memory);
                throw;
            }
        } else {
            made = std::make_unique<T>(std::forward<Args>(args)...);
        }
        return static_cast<T*>(AddComponent(std::move(made)));
    }
    Component* AddComponent(std::unique_ptr<Component> component);
    template <class T>
    T* GetComponent() const {
        if constexpr (TaggedEngineComponent<T>) {
            for (auto& c : components_)
                if (c->engineKind() == T::kEngineKind) return static_cast<T*>(c.get());
        } else {
            for (auto& c : components_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    Component* GetComponentByTypeName(std::string_view typeName) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Layout watching. A layout system that read this object's transform,
    // activation, children and components for layout group `group` (its own
    // number, not 0) marks it; from then on a change to any of them marks
    // the group dirty in the scene, and one that could reorder groups (a move
    // in the hierarchy) marks every group. `orderOnly` marks an object whose
    // place orders groups but whose own state is not laid out (a canvas's
    // ancestor). Fields of components are not seen: the system compares them.
    void WatchForLayout(uint32_t group, bool orderOnly = false) const {
        if (orderOnly) {
            layoutOrderWatched_ = true;
        } else {
            layoutGroup_ = group;
        }
    }

    // Move reports. While watched (a count: one per watcher), the first change
    // of this object's world transform after it was last read, its own or a
    // parent's, puts it on the scene's list of moved objects once (see
    // Scene::TakeMovedObjects). Watchers read the transform when they start.
    void WatchMoves() const { ++moveWatchers_; }
    void UnwatchMoves() const {
        if (moveWatchers_ > 0) --moveWatchers_;
    }

    // What the renderer draws for this object, if anything (owned here).
    const Visual* visual() const { return visual_.get(); }
    Visual* mutableVisual() { return visual_.get(); }
    void SetVisual(std::unique_ptr<Visual> visual);

private:
    friend class Scene;
    friend class Component;

    void* RecycledStorageFor(const std::type_info& type);  // Scene::TakeRecycledStorage
    void MarkWorldDirty() const;
    void UpdateWorld() const;
    void NoteLayoutChange() const;       // own state or children changed
    void NoteLayoutOrderChange() const;  // its place in the hierarchy changed
    void NoteLayoutActivation() const;   // became active or inactive
    void RefreshActiveInHierarchy(bool parentActive);
    bool parentActiveInHierarchy() const;

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // set when the object joins the live hierarchy
    bool destroyQueued_ = false;
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    std::unique_ptr<Visual> visual_;

    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_ = Vec3::One();
    mutable uint32_t layoutGroup_ = 0;  // see WatchForLayout
    mutable bool layoutOrderWatched_ = false;
    mutable uint32_t moveWatchers_ = 0;  // see WatchMoves
    mutable bool moveQueued_ = false;    // on the scene's list of moved objects
    mutable bool worldDirty_ = true;
    mutable Vec3 worldPosition_;
    mutable Quat worldRotation_;
    mutable Vec3 worldScale_ = Vec3::One();
};

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (auto& c : children_)
        if (T* t = c->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void SceneObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    if constexpr (TaggedEngineComponent<T>) {
        for (auto& c : components_)
            if (c->engineKind() == T::kEngineKind) out.push_back(static_cast<T*>(c.get()));
    } else {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    for (auto& c : children_) c->GetComponentsInChildren<T>(out, includeInactive);
}

}  // namespace tt

// Component: a piece of behaviour attached to a scene object, called by the
// engine through the lifecycle hooks below (see docs/architecture.md, "One frame").
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

#include "platform/base/handle.h"
#include "platform/routines/routine.h"
#include "platform/routines/routine_owner.h"

namespace tt {

class SceneObject;
class Scene;
class Engine;
class Volume;
struct TypeInfo;
class CloneMap;
class FieldVisitor;

// The kinds of engine component that engine systems pick out of objects'
// lists every frame. Reading the tag costs one load where a dynamic_cast
// walks the class hierarchy comparing type names. Every other component,
// game ones included, is Other.
enum class EngineKind : uint8_t {
    Other,
    UiRect,
    Canvas,
    CanvasGroup,
    Image,
    Text,
    Button,
    Joystick,
    Volume,  // any shape of physics volume
};

class Component : public RoutineOwner {
public:
    Component() = default;
    Component(const Component& other);  // copies fields, not lifecycle state
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    SceneObject& object() const { return *object_; }  // the owner; valid for the component's life
    Scene& scene() const;
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool awake() const { return awake_; }
    bool started() const { return started_; }
    bool destroyQueued() const { return destroyQueued_; }  // removal waits for the frame's end
    EngineKind engineKind() const { return engineKind_; }

    // Lifecycle, in the order the engine calls them.
    virtual void Awake() {}     // once, when the object is first active in the hierarchy
    virtual void OnEnable() {}  // each time it becomes active and enabled
    virtual void Start() {}     // once, before the first Update, after every Awake of its load
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}  // each time it stops being active and enabled
    virtual void OnDestroy() {}  // once, when removed at the end of the frame (only if awake)

    // Physics calls, made in the physics phase of the frame.
    virtual void OnTriggerEnter(Volume& /*other*/) {}
    virtual void OnTriggerExit(Volume& /*other*/) {}
    virtual void OnCollisionEnter(Volume& /*other*/) {}

    // Timed routines owned by this component. They end when its object becomes
    // inactive in the hierarchy or is destroyed; disabling the component alone
    // does not stop them.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle);  // safe on a finished or empty handle
    void StopAllRoutines();

    // The registered type name ("Stacker"); ComponentOf<T> answers T::kTypeName.
    virtual const char* typeName() const = 0;
    const TypeInfo* type() const;  // the registered type, or null when not registered
    // Lists the fields that level data may set (see platform/reflection.h).
    virtual void Reflect(FieldVisitor& /*v*/) {}

    // Deep copy for instantiation; references are remapped afterwards.
    virtual std::unique_ptr<Component> Clone() const = 0;
    // The same copy built in `memory`: the storage of a destroyed component of
    // exactly this type, which the scene reuses instead of going to the heap.
    virtual Component* CopyInto(void* memory) const = 0;
    virtual size_t storageSize() const = 0;  // sizeof the most derived type
    // Whether the type has an Update or LateUpdate of its own: the scene calls
    // only those that do, so the many components without one cost nothing a
    // frame. A type not made with ComponentOf is taken to have both.
    virtual bool hasUpdate() const { return true; }
    virtual bool hasLateUpdate() const { return true; }
    // The type's number in the scene's lists by type (Scene::ComponentsOfType);
    // 0 for a type not made with ComponentOf, which is in no such list.
    virtual uint32_t typeSlot() const { return 0; }
    // Points handles that name objects inside a copied subtree at their copies.
    virtual void RemapReferences(const CloneMap& map);

protected:
    explicit Component(EngineKind kind) : engineKind_(kind) {}

private:
    friend class SceneObject;
    friend class Scene;

    SceneObject* object_ = nullptr;
    mutable const TypeInfo* type_ = nullptr;
    EngineKind engineKind_ = EngineKind::Other;
    bool enabled_ = true;
    bool awake_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool destroyQueued_ = false;
    bool startQueued_ = false;
    size_t updateIndex_ = 0;      // place in the scene's update list
    size_t lateUpdateIndex_ = 0;  // place in the scene's late-update list
    size_t typeIndex_ = 0;        // place in the scene's list of its type
    size_t startSlot_ = 0;        // place in the scene's start queue while startQueued_
};

// CRTP helper that gives a component its Clone, its copy into kept storage
// and its type name. T declares
//   static constexpr const char* kTypeName = "T";   (TT_COMPONENT(T) does)
// Base is Component, or a kind of component that leaves these to its types
// (Volume: see VolumeOf).
//
// Component storage comes from plain operator new (make_unique), so that the
// scene may keep it and hand it back with plain operator delete.
uint32_t NextComponentTypeSlot();  // 1, 2, 3, ...: one per ComponentOf type

template <class T, class Base = Component>
class ComponentOf : public Base {
public:
    using Base::Base;
    ComponentOf() = default;
    static inline const uint32_t kTypeSlot = NextComponentTypeSlot();
    uint32_t typeSlot() const override { return kTypeSlot; }
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }
    Component* CopyInto(void* memory) const override {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "over-aligned component");
        return ::new (memory) T(static_cast<const T&>(*this));
    }
    size_t storageSize() const override { return sizeof(T); }
    const char* typeName() const override { return T::kTypeName; }
    // &T::Update names Component's own unless T or a base in between has one.
    bool hasUpdate() const override {
        return !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
    }
    bool hasLateUpdate() const override {
        return !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
    }
};

#define TT_COMPONENT(Name) static constexpr const char* kTypeName = #Name

// For a final engine component type with a tag: static constexpr
// EngineKind kEngineKind, set by its constructor. GetComponent<T> then
// compares tags instead of casting.
template <class T>
concept TaggedEngineComponent = std::is_final_v<T> && requires {
    { T::kEngineKind } -> std::convertible_to<EngineKind>;
};

}  // namespace tt

// Reflection of component fields and operations.
//
// A component lists its fields once, in Reflect; every tool that needs to see
// fields (the level loader, the runner's field query, the component listing,
// the reference remapping after a copy) is a FieldVisitor:
//
//   void Reflect(FieldVisitor& v) override {
//       Field(v, "moveSpeed", moveSpeed);       // scalars, vectors, colours, strings
//       Field(v, "target", target);             // Handle<SceneObject> or Handle<SomeComponent>
//       Field(v, "sounds", sounds);             // std::vector of anything above, or of records
//       Field(v, "onFilled", onFilled);         // ActionList
//   }
//
// A record (a plain struct nested in a component) has a Reflect(FieldVisitor&)
// member of its own and is visited as a nested object.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/base/handle.h"
#include "platform/base/math.h"

namespace tt {

class Component;
class SceneObject;
class CloneMap;
class FieldVisitor;

// A reference field, seen without its static type.
class ReferenceAccess {
public:
    virtual ~ReferenceAccess() = default;
    virtual TrackId id() const = 0;
    virtual void SetObject(SceneObject* object) = 0;      // for object references
    virtual bool SetComponent(Component* component) = 0;  // false if the type does not fit
    virtual bool refersToObject() const = 0;              // object (true) or component (false)
    virtual const char* targetTypeName() const = 0;       // "SceneObject" or the component type
    virtual SceneObject* objectOf() const = 0;            // the object referred to, or null
    virtual void Remap(const CloneMap& map) = 0;
};

class ListAccess {
public:
    virtual ~ListAccess() = default;
    virtual size_t size() const = 0;
    virtual void Resize(size_t n) = 0;
    virtual void VisitElement(size_t index,
                              FieldVisitor& v) = 0;  // calls a Field overload named "[i]"
};

class RecordAccess {
public:
    virtual ~RecordAccess() = default;
    virtual void VisitFields(FieldVisitor& v) = 0;
};

// An argument of an operation bound in level data.
using ActionArg = std::variant<bool, int, float, std::string, Handle<SceneObject>>;

// One bound operation: target object, component type (empty: the object itself
// or the first component that has the operation), operation name, arguments.
struct ActionCall {
    Handle<SceneObject> target;
    std::string component;
    std::string operation;
    std::vector<ActionArg> args;
};

// A list of bound operations, run in order.
struct ActionList {
    std::vector<ActionCall> calls;
    void Invoke() const;  // missing targets or operations log a warning and are skipped
    bool empty() const { return calls.empty(); }
};

// A named enumeration field stored as its integer.
struct EnumAccess {
    int* value;
    const std::vector<std::string>* names;
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void Visit(const char* name, bool& v) = 0;
    virtual void Visit(const char* name, int& v) = 0;
    virtual void Visit(const char* name, float& v) = 0;
    virtual void Visit(const char* name, std::string& v) = 0;
    virtual void Visit(const char* name, Vec2& v) = 0;
    virtual void Visit(const char* name, Vec3& v) = 0;
    virtual void Visit(const char* name, Color& v) = 0;
    virtual void Visit(const char* name, EnumAccess v) = 0;
    virtual void Visit(const char* name, ReferenceAccess& ref) = 0;
    virtual void Visit(const char* name, ListAccess& list) = 0;
    virtual void Visit(const char* name, RecordAccess& record) = 0;
    virtual void Visit(const char* name, ActionList& actions) = 0;
};

// A visitor that ignores everything; derive and override what you need.
class NullFieldVisitor : public FieldVisitor {
public:
    void Visit(const char*, bool&) override {}
    void Visit(const char*, int&) override {}
    void Visit(const char*, float&) override {}
    void Visit(const char*, std::string&) override {}
    void Visit(const char*, Vec2&) override {}
    void Visit(const char*, Vec3&) override {}
    void Visit(const char*, Color&) override {}
    void Visit(const char*, EnumAccess) override {}
    void Visit(const char*, ReferenceAccess&) override {}
    void Visit(const char*, ListAccess&) override {}
    void Visit(const char*, RecordAccess&) override {}
    void Visit(const char*, ActionList&) override {}
};

// --- typed adapters -------------------------------------------------------

namespace detail {
SceneObject* ObjectOfComponent(Component* c);
TrackId RemapId(const CloneMap& map, TrackId id);
const char* ComponentTypeNameOf(const Component* c);

template <class T>
struct HasReflect {
    template <class U>
    static auto test(U* u) -> decltype(u->Reflect(std::declval<FieldVisitor&>()), std::true_type{});
    static std::false_type test(...);
    static constexpr bool value = decltype(test(static_cast<T*>(nullptr)))::value;
};

template <class T>
class TypedReference final : public ReferenceAccess {
public:
    explicit TypedReference(Handle<T>& h) : h_(h) {}
    TrackId id() const override { return h_.id(); }
    void SetObject(SceneObject* object) override {
        if constexpr (std::is_same_v<T, SceneObject>) h_ = object;
        (void)object;
    }
    bool SetComponent(Component* component) override {
        if constexpr (std::is_same_v<T, SceneObject>) {
            (void)component;
            return false;
        } else {
            T* t = dynamic_cast<T*>(component);
            if (!t) return false;
            h_ = t;
            return true;
        }
    }
    bool refersToObject() const override { return std::is_same_v<T, SceneObject>; }
    const char* targetTypeName() const override;
    SceneObject* objectOf() const override {
        if constexpr (std::is_same_v<T, SceneObject>) {
            return h_.get();
        } else {
            return h_ ? ObjectOfComponent(h_.get()) : nullptr;
        }
    }
    void Remap(const CloneMap& map) override {
        TrackId mapped = RemapId(map, h_.id());
        if (mapped == h_.id()) return;
        if (auto* t = static_cast<T*>(tracking::Lookup(mapped))) h_ = t;
    }

private:
    Handle<T>& h_;
};

template <class T>
const char* TypedReference<T>::targetTypeName() const {
    if constexpr (std::is_same_v<T, SceneObject>) {
        return "SceneObject";
    } else {
        return T::kTypeName;
    }
}

template <class T>
class TypedRecord final : public RecordAccess {
public:
    explicit TypedRecord(T& r) : r_(r) {}
    void VisitFields(FieldVisitor& v) override { r_.Reflect(v); }

private:
    T& r_;
};
}  // namespace detail

template <class T>
void Field(FieldVisitor& v, const char* name, T& value);

namespace detail {
template <class T>
class TypedList final : public ListAccess {
public:
    explicit TypedList(std::vector<T>& l) : l_(l) {}
    size_t size() const override { return l_.size(); }
    void Resize(size_t n) override { l_.resize(n); }
    void VisitElement(size_t index, FieldVisitor& v) override {
        if constexpr (std::is_same_v<T, bool>) {
            bool b = l_[index];
            Field(v, "[]", b);
            l_[index] = b;
        } else {
            Field(v, "[]", l_[index]);
        }
    }

private:
    std::vector<T>& l_;
};
}  // namespace detail

template <class T>
struct IsHandle : std::false_type {};
template <class T>
struct IsHandle<Handle<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

template <class T>
void Field(FieldVisitor& v, const char* name, T& value) {
    if constexpr (IsHandle<T>::value) {
        using Target = std::remove_reference_t<decltype(*value)>;
        detail::TypedReference<Target> ref(value);
        v.Visit(name, static_cast<ReferenceAccess&>(ref));
    } else if constexpr (IsVector<T>::value) {
        detail::TypedList<typename T::value_type> list(value);
        v.Visit(name, static_cast<ListAccess&>(list));
    } else if constexpr (std::is_same_v<T, ActionList>) {
        v.Visit(name, value);
    } else if constexpr (detail::HasReflect<T>::value && !std::is_base_of_v<Component, T>) {
        detail::TypedRecord<T> rec(value);
        v.Visit(name, static_cast<RecordAccess&>(rec));
    } else if constexpr (std::is_enum_v<T>) {
        static_assert(sizeof(T) == 0, "use EnumField for enumerations");
    } else {
        v.Visit(name, value);
    }
}

// An enumeration stored as int-sized values; `names` lists them in order.
template <class E>
void EnumField(FieldVisitor& v, const char* name, E& value, const std::vector<std::string>& names) {
    static_assert(sizeof(E) == sizeof(int));
    int i = static_cast<int>(value);
    v.Visit(name, EnumAccess{&i, &names});
    value = static_cast<E>(i);
}

// --- types and operations -------------------------------------------------

using OperationFn = std::function<void(Component&, const std::vector<ActionArg>& args)>;

struct OperationInfo {
    std::string name;
    std::string signature;  // argument kinds for listings, e.g. "(int)"
    OperationFn call;
};

struct TypeInfo {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<OperationInfo> operations;

    const OperationInfo* FindOperation(std::string_view op) const;
};

// The process-wide table of registered types (filled by level/registry.h).
// Owned by the table; pointers stay valid for the life of the process.
const TypeInfo* FindTypeInfo(std::string_view name);
TypeInfo& RegisterTypeInfo(std::string name, std::function<std::unique_ptr<Component>()> create);
const std::vector<const TypeInfo*>& AllTypeInfos();  // in registration order

// Points every reference field of `c` that names something inside a copied
// subtree at the copy.
void RemapAllReferences(Component& c, const CloneMap& map);

// Reads an argument of an operation with a default when it is missing or of
// another kind (ints and floats convert into each other).
int ArgInt(const std::vector<ActionArg>& args, size_t i, int fallback = 0);
float ArgFloat(const std::vector<ActionArg>& args, size_t i, float fallback = 0);
bool ArgBool(const std::vector<ActionArg>& args, size_t i, bool fallback = false);
std::string ArgString(const std::vector<ActionArg>& args, size_t i, std::string fallback = {});
SceneObject* ArgObject(const std::vector<ActionArg>& args, size_t i);

// Calls `operation` on `object`: on the component named `component` if given,
// else on the first component that has it; "SetActive" and a few other object
// operations work on the object itself. Returns false (and logs) when nothing matched.
bool InvokeOperation(SceneObject& object, std::string_view component, std::string_view operation,
                     const std::vector<ActionArg>& args);

}  // namespace tt

/*
 * Keeps the table of component types by name and works on components without knowing their C++
 * type. After a copy, a visitor walks a component's fields, through lists, records and bound
 * actions, and points handles into the copied subtree at the copies. Bound actions run through
 * InvokeOperation, which tries the object's own operations unless a component is named, then
 * searches the components through their registered types. The Arg functions read one argument each
 * and fall back when it is missing or of an unsuitable kind.
 */
#include "platform/scene/reflection.h"

#include <deque>
#include <unordered_map>

#include "platform/base/log.h"
#include "platform/scene/component.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"

namespace tt {

namespace detail {
SceneObject* ObjectOfComponent(Component* c) {
    return c ? &c->object() : nullptr;
}
// An id that no longer resolves comes back unchanged, as does one outside the subtree;
// TypedReference::Remap takes an unchanged id to mean there is nothing to do.
TrackId RemapId(const CloneMap& map, TrackId id) {
    Tracked* t = tracking::Lookup(id);
    if (!t) return id;
    Tracked* m = map.Map(t);
    return m ? m->trackId() : id;
}
const char* ComponentTypeNameOf(const Component* c) {
    return c ? c->typeName() : "";
}
}  // namespace detail

namespace {
// The map and the ordered list point into types, so entries must never be erased.
struct TypeTable {
    std::deque<TypeInfo> types;  // deque: pointers stay valid as it grows
    std::unordered_map<std::string, TypeInfo*> byName;
    std::vector<const TypeInfo*> ordered;
};
// Built on first use, so registrations made by static initialisers find it ready whatever their
// order.
TypeTable& table() {
    static TypeTable t;
    return t;
}

// Overrides only the kinds of field that can hold a handle. List elements and record fields come
// back to this same visitor, so nesting of any depth is covered.
class RemapVisitor final : public NullFieldVisitor {
public:
    explicit RemapVisitor(const CloneMap& map) : map_(map) {}
    void Visit(const char*, ReferenceAccess& ref) override { ref.Remap(map_); }
    void Visit(const char*, ListAccess& list) override {
        for (size_t i = 0; i < list.size(); ++i) list.VisitElement(i, *this);
    }
    void Visit(const char*, RecordAccess& record) override { record.VisitFields(*this); }
    void Visit(const char*, ActionList& actions) override {
        for (ActionCall& call : actions.calls) {
            detail::TypedReference<SceneObject> target(call.target);
            target.Remap(map_);
            // Arguments are remapped like the target: a call that passes a child of the copied
            // object passes the copy's child.
            for (ActionArg& a : call.args)
                if (auto* h = std::get_if<Handle<SceneObject>>(&a)) {
                    detail::TypedReference<SceneObject> r(*h);
                    r.Remap(map_);
                }
        }
    }

private:
    const CloneMap& map_;
};

template <class T>
const T* ArgAt(const std::vector<ActionArg>& args, size_t i) {
    return i < args.size() ? std::get_if<T>(&args[i]) : nullptr;
}

bool InvokeObjectOperation(SceneObject& object, std::string_view op,
                           const std::vector<ActionArg>& args) {
    if (op == "SetActive") {
        // Without an argument this switches the object on; an int 0 switches it off, since ArgBool
        // converts ints.
        object.SetActive(ArgBool(args, 0, true));
    } else if (op == "Destroy") {
        object.scene().Destroy(&object);
    } else {
        return false;
    }
    return true;
}
}  // namespace

// If two operations share a name, the first wins. The result points into the vector, so adding an
// operation may invalidate it.
const OperationInfo* TypeInfo::FindOperation(std::string_view op) const {
    for (const OperationInfo& o : operations)
        if (o.name == op) return &o;
    return nullptr;
}

const TypeInfo* FindTypeInfo(std::string_view name) {
    auto& t = table();
    auto it = t.byName.find(std::string(name));
    return it == t.byName.end() ? nullptr : it->second;
}

TypeInfo& RegisterTypeInfo(std::string name, std::function<std::unique_ptr<Component>()> create) {
    auto& t = table();
    // A known name keeps its entry, its operations and its place in the order, so pointers handed
    // out earlier stay good.
    auto it = t.byName.find(name);
    if (it != t.byName.end()) {
        it->second->create = std::move(create);  // registering twice replaces the factory
        return *it->second;
    }
    // The name is copied here because the map key below still needs it.
    t.types.push_back(TypeInfo{name, std::move(create), {}});
    TypeInfo* info = &t.types.back();
    t.byName.emplace(std::move(name), info);
    t.ordered.push_back(info);
    return *info;
}

const std::vector<const TypeInfo*>& AllTypeInfos() {
    return table().ordered;
}

void RemapAllReferences(Component& c, const CloneMap& map) {
    RemapVisitor v(map);
    c.Reflect(v);
}

// The loop holds iterators into calls, so an operation must not change this list while it runs.
void ActionList::Invoke() const {
    for (const ActionCall& call : calls) {
        SceneObject* target = call.target.get();
        if (!target) {
            log::Warning("Action " + call.operation + " skipped: its target no longer exists.");
            continue;
        }
        InvokeOperation(*target, call.component, call.operation, call.args);
    }
}

bool InvokeOperation(SceneObject& object, std::string_view component, std::string_view operation,
                     const std::vector<ActionArg>& args) {
    // With no component named, the object's own operations win: a component's "SetActive" is
    // reached only by naming that component. Other operations fall through to the search below.
    if (component.empty() || component == "SceneObject") {
        if (InvokeObjectOperation(object, operation, args)) return true;
        if (component == "SceneObject") {
            log::Warning("Object " + object.path() + " has no operation " + std::string(operation));
            return false;
        }
    }
    // Only the first component that has the operation is called, and the
    // search is over before it runs: what the call does to the object's list
    // of components cannot upset it.
    for (auto& c : object.components()) {
        if (!component.empty() && component != c->typeName()) continue;
        const TypeInfo* type = c->type();
        // A component whose type is not registered offers no operations and is passed over.
        const OperationInfo* op = type ? type->FindOperation(operation) : nullptr;
        if (!op) continue;
        Component& target = *c;
        op->call(target, args);
        return true;
    }
    log::Warning("Object " + object.path() + " has no " +
                 (component.empty() ? std::string("component with operation ")
                                    : std::string(component) + ".") +
                 std::string(operation));
    return false;
}

// Floats are cut toward zero, 2.9 to 2 and -2.9 to -2, and must fit an int.
int ArgInt(const std::vector<ActionArg>& args, size_t i, int fallback) {
    if (auto* v = ArgAt<int>(args, i)) return *v;
    if (auto* f = ArgAt<float>(args, i)) return static_cast<int>(*f);
    if (auto* b = ArgAt<bool>(args, i)) return *b ? 1 : 0;
    return fallback;
}
// A bool is not converted and gives the fallback.
float ArgFloat(const std::vector<ActionArg>& args, size_t i, float fallback) {
    if (auto* f = ArgAt<float>(args, i)) return *f;
    if (auto* v = ArgAt<int>(args, i)) return static_cast<float>(*v);
    return fallback;
}
// A float is not converted: 1.0 with a fallback of false gives false.
bool ArgBool(const std::vector<ActionArg>& args, size_t i, bool fallback) {
    if (auto* b = ArgAt<bool>(args, i)) return *b;
    if (auto* v = ArgAt<int>(args, i)) return *v != 0;
    return fallback;
}
std::string ArgString(const std::vector<ActionArg>& args, size_t i, std::string fallback) {
    if (auto* s = ArgAt<std::string>(args, i)) return *s;
    return fallback;
}
// Null can mean a missing argument, one of another kind, or an object that no longer exists.
SceneObject* ArgObject(const std::vector<ActionArg>& args, size_t i) {
    if (auto* h = ArgAt<Handle<SceneObject>>(args, i)) return h->get();
    return nullptr;
}

}  // namespace tt

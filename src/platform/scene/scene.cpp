/*
 * Builds, copies, wakes, updates and destroys a tree of objects whose components are also listed
 * flat, by type slot and by update need. A copy is built and registered first, has its references
 * remapped next and wakes last; waking enables a component and queues its Start, and updates reach
 * it only once started. Destroy calls merely queue; FlushDestroyed runs the hooks, takes the
 * memory apart into kept storage and compacts the flat lists. NewObject and CopyComponent build
 * from that storage before they allocate.
 */
#include "platform/scene/scene.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

#include "platform/scene/engine.h"
#include "platform/scene/visual.h"

// Kept storage is poisoned, so that the address sanitizer still reports a
// use after destruction although the memory was not freed.
#if defined(__SANITIZE_ADDRESS__)
#define TT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TT_ASAN 1
#endif
#endif
#ifdef TT_ASAN
#include <sanitizer/asan_interface.h>
#else
// Without the sanitizer the calls only discard their arguments; the void casts keep variables used
// nowhere else from drawing warnings.
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace tt {

// Sorts on the first lookup after an Add, then uses binary search, so a run of lookups pays for
// one sort. This is why the entries are mutable.
Tracked* CloneMap::Map(Tracked* original) const {
    auto bySlot = [](const Entry& a, const Entry& b) { return a.original.slot < b.original.slot; };
    if (!sorted_) {
        std::sort(entries_.begin(), entries_.end(), bySlot);
        sorted_ = true;
    }
    const Entry key{original->trackId(), nullptr};
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key, bySlot);
    // The search orders by slot alone, so a hit may be an entry with the same slot but a different
    // id; comparing the full id rules that out.
    if (it == entries_.end() || !(it->original == key.original)) return original;
    return it->copy;
}

Scene::Scene(Engine& engine) : engine_(engine) {
    recycledComponents_.reserve(256);  // buckets for every component type
    templateRoot_ = std::make_unique<SceneObject>(*this, "#templates");
    // An inactive holder makes what is created below it inactive in the hierarchy, and Wake turns
    // back at such objects. The holder is not in roots_ either, so objectCount and ResumeWaking
    // pass it by.
    templateRoot_->activeSelf_ = false;
}

// Members are destroyed in reverse order of declaration, which would take the lists declared after
// roots_ before the objects themselves. Clearing the trees here destroys them while those lists
// still exist.
Scene::~Scene() {
    FreeRecycled();
    roots_.clear();
    templateRoot_.reset();
}

namespace {
// Marks one of the scene's passes as running. A pass started from inside it
// (a hook that instantiates, or loads a level) sees that it is nested and
// uses lists of its own instead of the scene's reused ones.
class PassGuard {
public:
    // nested_ takes the old value of the flag before the body sets it. The destructor puts that
    // value back, so an inner pass leaves the flag true and only the outermost clears it.
    explicit PassGuard(bool& running) : running_(running), nested_(running) { running_ = true; }
    ~PassGuard() { running_ = nested_; }
    PassGuard(const PassGuard&) = delete;
    PassGuard& operator=(const PassGuard&) = delete;
    bool nested() const { return nested_; }

private:
    bool& running_;
    const bool nested_;
};

size_t CountSubtree(const SceneObject& o) {
    size_t n = 1;
    for (auto& c : o.children()) n += CountSubtree(*c);
    return n;
}
}  // namespace

size_t Scene::objectCount() const {
    size_t n = 0;
    for (auto& r : roots_) n += CountSubtree(*r);
    return n;
}

// --- creation -------------------------------------------------------------

SceneObject* Scene::CreateObject(std::string_view name, SceneObject* parent) {
    // Room for one component: most made objects get one at once.
    std::unique_ptr<SceneObject> object = NewObject(name, 1);
    // The raw pointer is taken before the move into the parent's list, which leaves `object`
    // empty.
    SceneObject* o = object.get();
    o->parent_ = parent;
    (parent ? parent->children_ : roots_).push_back(std::move(object));
    if (parent) parent->NoteLayoutChange();
    // Needs parent_ to be set already. Nothing wakes here: the object has no components yet.
    o->activeInHierarchy_ = o->activeSelf_ && o->parentActiveInHierarchy();
    return o;
}

SceneObject* Scene::CreateTemplate(std::string_view name) {
    return CreateObject(name, templateRoot_.get());
}

// Looks from the holder, which Find reaches only through the "#templates" prefix.
SceneObject* Scene::FindTemplate(std::string_view name) const {
    return templateRoot_->FindChild(name);
}

SceneObject* Scene::Find(std::string_view path) const {
    if (path.empty()) return nullptr;
    if (path.front() == '/') path.remove_prefix(1);
    constexpr std::string_view kTemplates = "#templates";
    if (path.substr(0, kTemplates.size()) == kTemplates) {
        path.remove_prefix(kTemplates.size());
        if (!path.empty() && path.front() == '/') path.remove_prefix(1);
        return path.empty() ? templateRoot_.get() : templateRoot_->Find(path);
    }
    // "/Root/A/B" has lost its leading slash by now: rootName is "Root" and the root is asked for
    // "A/B". Without a slash, substr with npos gives the whole path as the name.
    size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    for (auto& r : roots_) {
        if (r->name_ != rootName) continue;
        if (slash == std::string_view::npos) return r.get();
        // Root names need not be unique: when the rest of the path fails under one root, the
        // search goes on to the next root of that name.
        if (SceneObject* found = r->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

// Copies depth first: the object, its components, then its children. Components are registered in
// that order, which is also the order of their updates. Nothing wakes here, and references still
// point at the originals until the caller remaps them with the filled map.
SceneObject* Scene::CopySubtree(const SceneObject& original, SceneObject* parent, CloneMap& map,
                                std::vector<Component*>& copies) {
    std::unique_ptr<SceneObject> object =
        NewObject(original.name_, original.components_.size(), original.children_.size());
    SceneObject* copy = object.get();
    copy->parent_ = parent;
    (parent ? parent->children_ : roots_).push_back(std::move(object));
    if (parent) parent->NoteLayoutChange();
    copy->tag_ = original.tag_;
    copy->layer_ = original.layer_;
    copy->localPosition_ = original.localPosition_;
    copy->localRotation_ = original.localRotation_;
    copy->localScale_ = original.localScale_;
    copy->activeSelf_ = original.activeSelf_;
    // The parent's state counts, not the original's: an active template copied to the roots
    // becomes active, and an active object copied under the template holder does not.
    copy->activeInHierarchy_ = copy->activeSelf_ && copy->parentActiveInHierarchy();
    if (original.visual_) {
        if (recycledVisuals_.empty()) {
            copy->visual_ = std::make_unique<Visual>(*original.visual_);
        } else {
            // A kept visual still holds its former owner's values; the assignment below overwrites
            // them with the original's.
            copy->visual_ = std::move(recycledVisuals_.back());
            recycledVisuals_.pop_back();
            *copy->visual_ = *original.visual_;
        }
    }
    map.Add(&original, copy);
    for (auto& c : original.components_) {
        std::unique_ptr<Component> cc = CopyComponent(*c);
        Component* raw = cc.get();
        raw->object_ = copy;
        copy->components_.push_back(std::move(cc));
        Register(raw);
        map.Add(c.get(), raw);
        copies.push_back(raw);
    }
    for (auto& child : original.children_) CopySubtree(*child, copy, map, copies);
    return copy;
}

SceneObject* Scene::InstantiateCopy(const SceneObject& original, SceneObject* parent,
                                    const Vec3* position, const Quat* rotation) {
    // Held until the function returns, so it covers Wake too: an Awake that instantiates gets
    // lists of its own.
    const PassGuard pass(instantiating_);
    CloneMap nestedMap;
    std::vector<Component*> nestedCopies;
    CloneMap& map = pass.nested() ? nestedMap : cloneMap_;
    std::vector<Component*>& copies = pass.nested() ? nestedCopies : cloneCopies_;
    map.Clear();
    copies.clear();

    SceneObject* copy = CopySubtree(original, parent, map, copies);
    if (position) copy->SetPosition(*position);
    if (rotation) copy->SetRotation(*rotation);
    // Has to wait for the whole subtree, since a component may refer to an object copied after it.
    // It also comes before Wake, so that Awake sees the copy's own references and its final
    // position.
    for (Component* c : copies) c->RemapReferences(map);
    copies.clear();
    // While waking is suspended the copy stays asleep, and ResumeWaking finds it by walking the
    // roots.
    if (copy->activeInHierarchy_ && !wakingSuspended()) Wake(*copy);
    return copy;
}

SceneObject* Scene::Instantiate(const SceneObject& original, SceneObject* parent) {
    return InstantiateCopy(original, parent, nullptr, nullptr);
}

SceneObject* Scene::Instantiate(const SceneObject& original, Vec3 position, Quat rotation,
                                SceneObject* parent) {
    return InstantiateCopy(original, parent, &position, &rotation);
}

// --- recycling --------------------------------------------------------------

size_t Scene::recycledCount() const {
    size_t n = recycledObjectCount_ + recycledVisuals_.size();
    for (auto& [type, kept] : recycledComponents_) n += kept.blocks.size();
    return n;
}

// The copies go through the same Recycle as destroyed objects, without destroy hooks because none
// was awake. Their references are not remapped, as no hook ever reads them. Copies beyond the
// bounds are simply deleted.
void Scene::Reserve(const SceneObject& original, size_t copies) {
    // All copies are built before any is taken apart (each would otherwise be
    // built in the storage the one before left), out of play under the
    // template holder, so nothing of them wakes.
    CloneMap map;
    std::vector<Component*> made;
    std::vector<SceneObject*> built;
    built.reserve(copies);
    for (size_t i = 0; i < copies; ++i) {
        map.Clear();
        made.clear();
        SceneObject* copy = CopySubtree(original, templateRoot_.get(), map, made);
        GiveRoom(*copy);
        built.push_back(copy);
    }
    for (SceneObject* copy : built) Recycle(Detach(copy));
}

void Scene::GiveRoom(SceneObject& object) {
    // Kept storage serves objects of every kind (a sound's copy takes a money
    // bundle's): room for a longer name and a few components and children
    // lets most of them fit without growing.
    object.name_.reserve(kNameRoom);
    // A list of 2 gets room for 4, one of 6 keeps room for 6. The capacity reached here later
    // decides the room class under which Recycle files the object.
    object.components_.reserve(std::max(object.components_.size(), kListRoom));
    object.children_.reserve(std::max(object.children_.size(), kListRoom));
    for (auto& c : object.components_) {
        const Component& component = *c;
        // Called for its side effect: it makes the entry for this type and its block list now, so
        // that the first Recycle of the type need not allocate them. The reference gives typeid
        // the dynamic type.
        RecycledStorageOf(typeid(component));
    }
    for (auto& child : object.children_) GiveRoom(*child);
}

Scene::RecycledStorage& Scene::RecycledStorageOf(const std::type_info& type) {
    RecycledStorage& kept = recycledComponents_[std::type_index(type)];
    // Zero capacity marks an entry that operator[] has just made. Reserving for the full bound
    // means that later pushes do not reallocate.
    if (kept.blocks.capacity() == 0) kept.blocks.reserve(kMaxRecycledPerComponentType);
    return kept;
}

// A kept object does not go through its constructor again, so its state is reset by hand, partly
// here and partly in Recycle. A field added to SceneObject needs a reset in one of the two, or the
// new object inherits the old one's value.
std::unique_ptr<SceneObject> Scene::NewObject(std::string_view name, size_t components,
                                              size_t children) {
    if (recycledObjectCount_ == 0) return std::make_unique<SceneObject>(*this, std::string(name));
    // The smallest room that fits both lists; failing that, the most there is.
    std::vector<std::unique_ptr<SceneObject>>* from = nullptr;
    // For 2 components and no children this tries [2][0], [2][1] up to [2][7], then [3][0] and so
    // on. The last class is open ended, so a request for 9 may get a list with room for 7, which
    // then grows.
    for (size_t c = RoomClass(components); c < kRoomClasses && !from; ++c)
        for (size_t h = RoomClass(children); h < kRoomClasses && !from; ++h)
            if (!recycledObjects_[c][h].empty()) from = &recycledObjects_[c][h];
    // Runs when nothing fits and searches from [7][7] downwards. It must find something, because
    // recycledObjectCount_ is not zero; `from` is therefore not null below.
    for (size_t c = kRoomClasses; c-- > 0 && !from;)
        for (size_t h = kRoomClasses; h-- > 0 && !from;)
            if (!recycledObjects_[c][h].empty()) from = &recycledObjects_[c][h];
    std::unique_ptr<SceneObject> o = std::move(from->back());
    from->pop_back();
    --recycledObjectCount_;
    // Must come before the first access to the object's fields; moving the pointer out of the list
    // did not touch them.
    ASAN_UNPOISON_MEMORY_REGION(o.get(), sizeof(SceneObject));
    o->RenewIdentity();
    o->name_.assign(name);  // into the old storage
    o->tag_.assign("Untagged");
    o->layer_ = 0;
    o->activeSelf_ = true;
    o->activeInHierarchy_ = false;
    o->destroyQueued_ = false;
    o->parent_ = nullptr;
    o->localPosition_ = {};
    o->localRotation_ = {};
    o->localScale_ = Vec3::One();
    o->worldDirty_ = true;
    return o;
}

// Matches the exact dynamic type, so a block has the right size for what is built in it. The block
// kept last goes out first.
void* Scene::TakeRecycledStorage(const std::type_info& type) {
    auto it = recycledComponents_.find(std::type_index(type));
    if (it == recycledComponents_.end() || it->second.blocks.empty()) return nullptr;
    void* memory = it->second.blocks.back();
    it->second.blocks.pop_back();
    ASAN_UNPOISON_MEMORY_REGION(memory, it->second.size);
    return memory;
}

std::unique_ptr<Component> Scene::CopyComponent(const Component& original) {
    void* memory = TakeRecycledStorage(typeid(original));
    if (!memory) return original.Clone();
    try {
        // On success the returned pointer owns the block. If the copy constructor throws, no
        // component exists to own it, so the handler frees the raw memory before passing the
        // exception on.
        return std::unique_ptr<Component>(original.CopyInto(memory));
    } catch (...) {
        ::operator delete(memory);
        throw;
    }
}

// Expects the destroy hooks to have run, where they are due. Unregister comes first because it
// asks the component for its slot and indices, which needs a living object.
void Scene::Recycle(std::unique_ptr<Component> c) {
    Unregister(c.get());
    const Component& component = *c;
    RecycledStorage& kept = RecycledStorageOf(typeid(component));
    if (kept.blocks.size() >= kMaxRecycledPerComponentType) return;  // deleted on the way out
    // Read before the destructor runs, since the component itself is asked for its size.
    kept.size = c->storageSize();
    Component* raw = c.release();
    std::destroy_at(raw);  // handles to it read empty from here, as after delete
    // The Component pointer doubles as the start of the block that FreeRecycled hands to operator
    // delete, so Component has to sit at the start of every component type.
    kept.blocks.push_back(raw);
    ASAN_POISON_MEMORY_REGION(static_cast<void*>(raw), kept.size);
}

void Scene::Recycle(std::unique_ptr<SceneObject> o) {
    // Children first, then the components, as the destructor goes.
    for (auto& child : o->children_) Recycle(std::move(child));
    o->children_.clear();
    for (auto it = o->components_.rbegin(); it != o->components_.rend(); ++it)
        Recycle(std::move(*it));
    o->components_.clear();
    // The visual is kept apart from the object, so an object without one does not tie one up. Past
    // the bound it stays in place and the reset below deletes it.
    if (o->visual_ && recycledVisuals_.size() < kMaxRecycledObjects) {
        if (recycledVisuals_.capacity() == 0) recycledVisuals_.reserve(kMaxRecycledObjects);
        recycledVisuals_.push_back(std::move(o->visual_));
    }
    o->visual_.reset();
    // Ends the old identity even if the object is kept, so handles to it do not come to mean its
    // next user.
    o->RetireIdentity();
    o->layoutGroup_ = 0;
    o->moveWatchers_ = 0;
    o->moveQueued_ = false;
    o->layoutOrderWatched_ = false;
    // When the bound is reached, `o` is still owned here and is deleted on return.
    if (recycledObjectCount_ >= kMaxRecycledObjects) return;
    auto& room =
        recycledObjects_[RoomClass(o->components_.capacity())][RoomClass(o->children_.capacity())];
    if (room.capacity() == 0) room.reserve(kMaxRecycledObjects);  // once: a room never grows again
    room.push_back(std::move(o));
    ++recycledObjectCount_;
    ASAN_POISON_MEMORY_REGION(room.back().get(), sizeof(SceneObject));
}

// Component blocks are raw memory whose destructors have already run, so they are only freed. Kept
// objects are still whole and their destructors run in clear(), which is why they are unpoisoned
// first.
void Scene::FreeRecycled() {
    for (auto& [type, kept] : recycledComponents_)
        for (void* memory : kept.blocks) {
            ASAN_UNPOISON_MEMORY_REGION(memory, kept.size);
            ::operator delete(memory);
        }
    recycledComponents_.clear();
    for (auto& row : recycledObjects_)
        for (auto& room : row) {
            for (auto& o : room) ASAN_UNPOISON_MEMORY_REGION(o.get(), sizeof(SceneObject));
            room.clear();
        }
    recycledObjectCount_ = 0;
    recycledVisuals_.clear();
}

// --- lifecycle ------------------------------------------------------------

const std::vector<Component*>& Scene::ComponentsOfSlot(uint32_t slot) const {
    // Serves slots for which nothing has registered yet, so that callers can hold a reference in
    // either case.
    static const std::vector<Component*> kNone;
    return slot < byType_.size() ? byType_[slot] : kNone;
}

void Scene::Register(Component* c) {
    ++componentCount_;
    // Slot 0 means no type slot: such a component is counted but not listed by type.
    if (const uint32_t slot = c->typeSlot()) {
        if (slot >= byType_.size()) byType_.resize(slot + 1);
        c->typeIndex_ = byType_[slot].size();
        byType_[slot].push_back(c);
    }
    // SIZE_MAX means "not in the list": it fails the bounds checks in Unregister.
    c->updateIndex_ = c->lateUpdateIndex_ = SIZE_MAX;
    if (c->hasUpdate()) {
        c->updateIndex_ = updaters_.size();
        updaters_.push_back(c);
    }
    if (c->hasLateUpdate()) {
        c->lateUpdateIndex_ = lateUpdaters_.size();
        lateUpdaters_.push_back(c);
    }
}

// Puts null in place of the component instead of erasing it, so the stored indices of the others
// stay right and a loop over the list does not skip one. The checks that an entry really is `c`
// keep a stale index from clearing another component's place.
void Scene::Unregister(Component* c) {
    if (c->startQueued_) {
        if (c->startSlot_ < startQueue_.size() && startQueue_[c->startSlot_] == c)
            startQueue_[c->startSlot_] = nullptr;
        c->startQueued_ = false;
    }
    if (c->updateIndex_ < updaters_.size() && updaters_[c->updateIndex_] == c) {
        updaters_[c->updateIndex_] = nullptr;
        componentsDirty_ = true;
    }
    if (c->lateUpdateIndex_ < lateUpdaters_.size() && lateUpdaters_[c->lateUpdateIndex_] == c) {
        lateUpdaters_[c->lateUpdateIndex_] = nullptr;
        componentsDirty_ = true;
    }
    if (const uint32_t slot = c->typeSlot(); slot < byType_.size()) {
        std::vector<Component*>& list = byType_[slot];
        if (c->typeIndex_ < list.size() && list[c->typeIndex_] == c) {
            list[c->typeIndex_] = nullptr;
            // Each slot is listed once, however many of its components go, so FlushDestroyed
            // compacts it once.
            if (std::find(dirtyTypes_.begin(), dirtyTypes_.end(), slot) == dirtyTypes_.end())
                dirtyTypes_.push_back(slot);
        }
    }
    --componentCount_;
}

void Scene::WakeComponent(Component& c) {
    if (c.awake_) return;
    // Set before the call, so that an Awake that leads back here does not run twice.
    c.awake_ = true;
    c.Awake();
    // Checked after Awake, which may have disabled the component or deactivated its object.
    if (c.enabled_ && c.object_->activeInHierarchy_) EnableComponent(c);
}

void Scene::Wake(SceneObject& object) {
    if (!object.activeInHierarchy_) return;
    // Indexed, with size and active state read each round, because a hook may add components or
    // switch the object off. Components that are already awake are only enabled again, as when an
    // object is reactivated.
    for (size_t i = 0; i < object.components_.size() && object.activeInHierarchy_; ++i) {
        Component& c = *object.components_[i];
        if (!c.awake_) {
            WakeComponent(c);
        } else if (c.enabled_) {
            EnableComponent(c);
        }
    }
    for (size_t i = 0; i < object.children_.size(); ++i) Wake(*object.children_[i]);
}

void Scene::QueueStart(Component& c) {
    if (c.started_ || c.startQueued_) return;
    c.startQueued_ = true;
    // The remembered position lets Unregister clear the entry without a search.
    c.startSlot_ = startQueue_.size();
    startQueue_.push_back(&c);
}

void Scene::EnableComponent(Component& c) {
    if (c.enabledCalled_ || c.destroyQueued_) return;
    c.enabledCalled_ = true;
    c.OnEnable();
    // Queued even if OnEnable disabled the component again; RunStarts checks the state when its
    // turn comes.
    QueueStart(c);
}

void Scene::DisableComponent(Component& c) {
    // Pairs the hooks: OnDisable runs only after an OnEnable that has not been answered yet. A
    // queued Start stays in the queue and is skipped if the component is still disabled then.
    if (!c.enabledCalled_) return;
    c.enabledCalled_ = false;
    c.OnDisable();
}

void Scene::SuspendWaking() {
    ++wakingSuspended_;
}

void Scene::ResumeWaking() {
    assert(wakingSuspended_ > 0 && "ResumeWaking without SuspendWaking");
    // Suspensions nest: after two calls to SuspendWaking only the second Resume wakes anything.
    // Components already awake and enabled are not called again, so walking all the roots is
    // harmless.
    if (--wakingSuspended_ > 0) return;
    for (size_t i = 0; i < roots_.size(); ++i) Wake(*roots_[i]);
}

void Scene::RunStarts() {
    // Starts may queue further starts (objects made in a Start): the loop
    // reads the size each time, so those run in this pass too. Entries are
    // reached by index because a Start may grow the queue.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        if (!c) continue;
        startQueue_[i] = nullptr;
        c->startQueued_ = false;
        // A component skipped here keeps started_ false and is no longer queued, so enabling it
        // later queues its Start again.
        if (c->started_ || c->destroyQueued_ || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        c->Start();
    }
    startQueue_.clear();
}

void Scene::RunUpdates() {
    // The count is fixed first: a component added by an Update waits for the next pass. The
    // started_ check keeps Update from running before Start.
    const size_t n = updaters_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = updaters_[i];
        if (c && c->started_ && c->enabledCalled_) c->Update();
    }
}

void Scene::RunLateUpdates() {
    const size_t n = lateUpdaters_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = lateUpdaters_[i];
        if (c && c->started_ && c->enabledCalled_) c->LateUpdate();
    }
}

// --- move reports ---------------------------------------------------------

void Scene::TakeMovedObjects(std::vector<Handle<SceneObject>>& out) {
    out.clear();
    // The list left behind is the caller's emptied one, so two buffers alternate. Clearing
    // moveQueued_ lets an object be queued again at its next move.
    out.swap(movedObjects_);
    for (const Handle<SceneObject>& h : out)
        if (SceneObject* o = h.get()) o->moveQueued_ = false;
}

// --- layout watching ------------------------------------------------------

void Scene::MarkLayoutDirty(uint32_t group) {
    if (group == 0) return;
    // Groups are a handful of canvases; the list reaches its length once.
    if (group >= layoutDirty_.size()) layoutDirty_.resize(group + 1, 0);
    layoutDirty_[group] = 1;
}

// --- destruction ----------------------------------------------------------

void Scene::Destroy(SceneObject* object) {
    // The flag keeps an object from being queued twice. The template holder is refused, since
    // creating and finding templates depend on it.
    if (!object || object->destroyQueued_ || object == templateRoot_.get()) return;
    object->destroyQueued_ = true;
    destroyObjects_.push_back(object);
}

void Scene::Destroy(Component* component) {
    if (!component || component->destroyQueued_) return;
    component->destroyQueued_ = true;
    destroyComponents_.push_back(component);
}

// Goes from parent to children, the reverse of the order in which Recycle takes them apart. A
// component that never woke gets neither OnDisable nor OnDestroy, but its routines are stopped.
void Scene::CallDestroyHooks(SceneObject& o) {
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (c.awake_) {
            DisableComponent(c);
            c.OnDestroy();
        }
        c.StopAllRoutines();
    }
    for (size_t i = 0; i < o.children_.size(); ++i) CallDestroyHooks(*o.children_[i]);
}

// Takes ownership out of the parent's list and keeps the order of the siblings. parent_ is left as
// it was; NewObject clears it on reuse.
std::unique_ptr<SceneObject> Scene::Detach(SceneObject* object) {
    auto& list = object->parent_ ? object->parent_->children_ : roots_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == object; });
    assert(it != list.end() && "object is not in its parent's children");
    std::unique_ptr<SceneObject> owned = std::move(*it);
    list.erase(it);
    object->NoteLayoutChange();
    if (object->parent_) object->parent_->NoteLayoutChange();
    return owned;
}

void Scene::DestroyNow(SceneObject* object) {
    // Hooks first, with the whole subtree still in place, then the memory.
    CallDestroyHooks(*object);
    Recycle(Detach(object));
}

void Scene::Destroy(SceneObject* object, float gameSeconds) {
    if (!object) return;
    if (gameSeconds <= 0) {
        Destroy(object);
        return;
    }
    // At time 10 a delay of 2.5 is due at 12.5. destroyQueued_ stays false, so the object can
    // still be destroyed sooner; the handle then reads empty and the entry is dropped.
    timedDestroys_.push_back({object, engine_.time().time() + gameSeconds});
}

void Scene::DestroyTimed() {
    const double now = engine_.time().time();
    size_t kept = 0;
    for (size_t i = 0; i < timedDestroys_.size(); ++i) {
        TimedDestroy& t = timedDestroys_[i];
        if (!t.object) continue;
        if (t.dueTime <= now) {
            Destroy(t.object.get());
        } else {
            // Compacts in place, as `kept` never passes `i`. At time 6, entries due at 5, 8 and 6
            // leave only the one due at 8, moved to index 0. Destroy only queues, so this list
            // does not change under the loop.
            timedDestroys_[kept++] = t;
        }
    }
    timedDestroys_.resize(kept);
}

void Scene::FlushDestroyed() {
    if (!timedDestroys_.empty()) DestroyTimed();
    // The batch being destroyed sits in lists of the scene's, which keep their storage.
    const PassGuard pass(flushing_);
    std::vector<Handle<Component>> nestedComps;
    std::vector<Handle<SceneObject>> nestedObjs;
    auto& comps = pass.nested() ? nestedComps : destroyingComponents_;
    auto& objs = pass.nested() ? nestedObjs : destroyingObjects_;
    // OnDestroy may destroy more: loop until nothing is queued, and what the
    // hooks queue meanwhile goes to the other list.
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        // `comps` is empty here, so the swap leaves an empty queue for what the hooks add.
        // Components go before objects in each round.
        comps.swap(destroyComponents_);
        for (auto& h : comps) {
            Component* c = h.get();
            // An entry may be gone already, destroyed by a nested flush that a hook started.
            if (!c) continue;
            if (c->awake_) {
                DisableComponent(*c);
                c->OnDestroy();
            }
            c->StopAllRoutines();
            auto& list = c->object_->components_;
            // Searched after the hooks, because they may have changed the list and moved its
            // entries.
            auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
            if (it == list.end()) continue;
            std::unique_ptr<Component> owned = std::move(*it);
            list.erase(it);
            c->object_->NoteLayoutChange();
            Recycle(std::move(owned));
        }
        comps.clear();
        objs.swap(destroyObjects_);
        for (auto& h : objs)
            if (SceneObject* o = h.get()) DestroyNow(o);
        objs.clear();
    }
    // Closes the gaps in order and rewrites the indices: in [A, null, B], B moves from 2 to 1 and
    // its updateIndex_ becomes 1. Without the new index Unregister would miss it.
    if (componentsDirty_) {
        size_t w = 0;
        for (Component* c : updaters_) {
            if (!c) continue;
            c->updateIndex_ = w;
            updaters_[w++] = c;
        }
        updaters_.resize(w);
        w = 0;
        for (Component* c : lateUpdaters_) {
            if (!c) continue;
            c->lateUpdateIndex_ = w;
            lateUpdaters_[w++] = c;
        }
        lateUpdaters_.resize(w);
        componentsDirty_ = false;
    }
    for (uint32_t slot : dirtyTypes_) {
        // The same compaction for each type list that lost a component; the order of creation
        // stays.
        std::vector<Component*>& list = byType_[slot];
        size_t w = 0;
        for (Component* c : list) {
            if (!c) continue;
            c->typeIndex_ = w;
            list[w++] = c;
        }
        list.resize(w);
    }
    dirtyTypes_.clear();
}

// Climbs to the root first, so naming a child keeps its whole tree. A root is entered once.
void Scene::KeepAcrossLoads(SceneObject* root) {
    if (!root) return;
    while (root->parent_) root = root->parent_;
    if (!IsKeptAcrossLoads(root)) keptAcrossLoads_.push_back(root);
}

// Compares with the listed roots only, so an object further down gives false even when its tree is
// kept.
bool Scene::IsKeptAcrossLoads(const SceneObject* root) const {
    for (auto& h : keptAcrossLoads_)
        if (h.get() == root) return true;
    return false;
}

void Scene::DestroyAll() {
    for (auto& r : roots_)
        if (!IsKeptAcrossLoads(r.get())) Destroy(r.get());
    // Templates go too, also when kept objects remain; only their holder stays. Both loops just
    // queue, so the lists they walk do not change until the flush.
    for (auto& t : templateRoot_->children_) Destroy(t.get());
    FlushDestroyed();
    FreeRecycled();  // a new level makes other things: give the memory back
}

}  // namespace tt

/*
 * Owns the object tree and takes components through their life. Objects hang under roots_ or a
 * separate template root, while a flat list of components serves the update passes. Waking calls
 * Awake, then OnEnable, and queues Start; RunStarts empties that queue, and only started, enabled
 * components get Update and LateUpdate. Destroy merely queues; FlushDestroyed runs the hooks,
 * frees memory and compacts the component list, so it must not run inside an update pass.
 */
#include "platform/scene.h"

#include <algorithm>
#include <cassert>

#include "platform/engine.h"
#include "platform/visual.h"

namespace tt {

Tracked* CloneMap::Map(Tracked* original) const {
    // Slots can be reused, so the whole id is compared as well. An object that was not copied maps
    // to itself: a reference inside the cloned subtree moves to the copy, one pointing outside it
    // stays.
    auto it = map_.find(original->trackId().slot);
    if (it == map_.end() || !(it->second.original == original->trackId())) return original;
    return it->second.copy;
}

Scene::Scene(Engine& engine) : engine_(engine) {
    // The template root is kept out of roots_, so objectCount, ResumeWaking and the ordinary
    // branch of Find do not reach templates.
    templateRoot_ = std::make_unique<SceneObject>(*this, "#templates");
    templateRoot_->activeSelf_ = false;
}

Scene::~Scene() {
    // Done in the body, while all of the scene's members still exist for the objects' destructors.
    // CallDestroyHooks is not run on this path.
    roots_.clear();
    templateRoot_.reset();
}

namespace {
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

SceneObject* Scene::CreateObject(std::string name, SceneObject* parent) {
    auto object = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject* o = object.get();
    o->parent_ = parent;
    (parent ? parent->children_ : roots_).push_back(std::move(object));
    o->activeInHierarchy_ = o->activeSelf_ && o->parentActiveInHierarchy();
    return o;
}

SceneObject* Scene::CreateTemplate(std::string name) {
    return CreateObject(std::move(name), templateRoot_.get());
}

SceneObject* Scene::FindTemplate(std::string_view name) const { return templateRoot_->FindChild(name); }

SceneObject* Scene::Find(std::string_view path) const {
    if (path.empty()) return nullptr;
    if (path.front() == '/') path.remove_prefix(1);
    constexpr std::string_view kTemplates = "#templates";
    // "#templates/Crate" loses the prefix and the slash and is looked up as "Crate" under the
    // template root; the bare prefix gives the root itself.
    if (path.substr(0, kTemplates.size()) == kTemplates) {
        path.remove_prefix(kTemplates.size());
        if (!path.empty() && path.front() == '/') path.remove_prefix(1);
        return path.empty() ? templateRoot_.get() : templateRoot_->Find(path);
    }
    size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    // Roots may share a name: for "a/b", if the first root "a" has no "b", the search goes on to
    // the next "a".
    for (auto& r : roots_) {
        if (r->name_ != rootName) continue;
        if (slash == std::string_view::npos) return r.get();
        if (SceneObject* found = r->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

SceneObject* Scene::CopySubtree(const SceneObject& original, SceneObject* parent, CloneMap& map,
                                std::vector<Component*>& copies) {
    SceneObject* copy = CreateObject(original.name_, parent);
    copy->tag_ = original.tag_;
    copy->layer_ = original.layer_;
    copy->localPosition_ = original.localPosition_;
    copy->localRotation_ = original.localRotation_;
    copy->localScale_ = original.localScale_;
    copy->activeSelf_ = original.activeSelf_;
    // CreateObject worked this out before activeSelf_ was copied, so it is computed again, and
    // before the children, which derive theirs from it.
    copy->activeInHierarchy_ = copy->activeSelf_ && copy->parentActiveInHierarchy();
    if (original.visual_) copy->visual_ = std::make_unique<Visual>(*original.visual_);
    map.Add(&original, copy);
    for (auto& c : original.components_) {
        std::unique_ptr<Component> cc = c->Clone();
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

SceneObject* Scene::Instantiate(const SceneObject& original, SceneObject* parent) {
    CloneMap map;
    std::vector<Component*> copies;
    SceneObject* copy = CopySubtree(original, parent, map, copies);
    // References are remapped only when the whole subtree is copied, since a component may name
    // one copied after it, and before Wake, so that Awake already sees the copy's own references.
    // While waking is suspended, the copy is left for ResumeWaking.
    for (Component* c : copies) c->RemapReferences(map);
    if (copy->activeInHierarchy_ && !wakingSuspended()) Wake(*copy);
    return copy;
}

SceneObject* Scene::Instantiate(const SceneObject& original, Vec3 position, Quat rotation,
                                SceneObject* parent) {
    CloneMap map;
    std::vector<Component*> copies;
    SceneObject* copy = CopySubtree(original, parent, map, copies);
    // The pose is set before Wake, so that Awake and OnEnable find the copy in its final place.
    copy->SetPosition(position);
    copy->SetRotation(rotation);
    for (Component* c : copies) c->RemapReferences(map);
    if (copy->activeInHierarchy_ && !wakingSuspended()) Wake(*copy);
    return copy;
}

// --- lifecycle ------------------------------------------------------------

void Scene::Register(Component* c) {
    c->updateIndex_ = components_.size();
    components_.push_back(c);
}

// Leaves null holes in both lists instead of erasing, so that indices held by a running pass and
// by other components stay right. FlushDestroyed closes the holes in components_, RunStarts clears
// the queue.
void Scene::Unregister(Component* c) {
    if (c->startQueued_) {
        if (c->startSlot_ < startQueue_.size() && startQueue_[c->startSlot_] == c)
            startQueue_[c->startSlot_] = nullptr;
        c->startQueued_ = false;
    }
    if (c->updateIndex_ < components_.size() && components_[c->updateIndex_] == c) {
        components_[c->updateIndex_] = nullptr;
        componentsDirty_ = true;
    }
}

void Scene::WakeComponent(Component& c) {
    if (c.awake_) return;
    // Set before the call, so that a nested wake from within Awake does not run it twice. Awake
    // may also switch the component or its object off, hence the check after it.
    c.awake_ = true;
    c.Awake();
    if (c.enabled_ && c.object_->activeInHierarchy_) EnableComponent(c);
}

// Wakes an object's own components before its children. Components already awake are only enabled
// again. The loops go by index and read the size each time because hooks may add components or
// children, and the first one stops when a hook deactivates the object.
void Scene::Wake(SceneObject& object) {
    if (!object.activeInHierarchy_) return;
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
    // started_ is never reset here, so a component gets Start once, however often it is enabled
    // again.
    if (c.started_ || c.startQueued_) return;
    c.startQueued_ = true;
    c.startSlot_ = startQueue_.size();
    startQueue_.push_back(&c);
}

void Scene::EnableComponent(Component& c) {
    // enabledCalled_ pairs the hooks: OnEnable does not repeat without an OnDisable between, and
    // DisableComponent does nothing unless OnEnable came first. A component queued for destruction
    // is no longer enabled.
    if (c.enabledCalled_ || c.destroyQueued_) return;
    c.enabledCalled_ = true;
    c.OnEnable();
    QueueStart(c);
}

void Scene::DisableComponent(Component& c) {
    if (!c.enabledCalled_) return;
    c.enabledCalled_ = false;
    c.OnDisable();
}

void Scene::SuspendWaking() { ++wakingSuspended_; }

void Scene::ResumeWaking() {
    assert(wakingSuspended_ > 0 && "ResumeWaking without SuspendWaking");
    // Suspensions nest: with two open, the first resume only lowers the count to 1 and the second
    // wakes the tree. Components already enabled pass through Wake unchanged.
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
        // One that was switched off before its turn is dropped without Start; as startQueued_ is
        // already false, enabling it later queues it again.
        if (c->started_ || c->destroyQueued_ || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        c->Start();
    }
    startQueue_.clear();
}

void Scene::RunUpdates() {
    // The count is fixed at the start, so components registered during the pass wait for the next
    // one. Access by index survives growth of the list, and null marks a component unregistered
    // meanwhile.
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c && c->started_ && c->enabledCalled_) c->Update();
    }
}

void Scene::RunLateUpdates() {
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c && c->started_ && c->enabledCalled_) c->LateUpdate();
    }
}

// --- destruction ----------------------------------------------------------

void Scene::Destroy(SceneObject* object) {
    // The object stays in the tree, and its components keep updating, until FlushDestroyed;
    // queuing it twice has no further effect.
    if (!object || object->destroyQueued_ || object == templateRoot_.get()) return;
    object->destroyQueued_ = true;
    destroyObjects_.push_back(object);
}

void Scene::Destroy(Component* component) {
    if (!component || component->destroyQueued_) return;
    component->destroyQueued_ = true;
    destroyComponents_.push_back(component);
}

void Scene::CallDestroyHooks(SceneObject& o) {
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        // Components that never woke get neither OnDisable nor OnDestroy, but their routines are
        // stopped all the same.
        if (c.awake_) {
            DisableComponent(c);
            c.OnDestroy();
        }
        c.StopAllRoutines();
    }
    for (size_t i = 0; i < o.children_.size(); ++i) CallDestroyHooks(*o.children_[i]);
}

std::unique_ptr<SceneObject> Scene::Detach(SceneObject* object) {
    auto& list = object->parent_ ? object->parent_->children_ : roots_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == object; });
    assert(it != list.end() && "object is not in its parent's children");
    // Ownership is moved out before the erase, so that the object is not destroyed while the list
    // is being changed.
    std::unique_ptr<SceneObject> owned = std::move(*it);
    list.erase(it);
    return owned;
}

void Scene::DestroyNow(SceneObject* object) {
    // Hooks first, with the whole subtree still in place, then the memory.
    CallDestroyHooks(*object);
    std::unique_ptr<SceneObject> owned = Detach(object);
    owned.reset();
}

void Scene::FlushDestroyed() {
    // OnDestroy may destroy more: loop until nothing is queued.
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        // Swapping gives hooks an empty queue to add to while this batch is walked. The handles
        // turn null for anything freed in the meantime. Components go before objects, so one
        // queued together with its object is already gone when the object's hooks run.
        std::vector<Handle<Component>> comps;
        comps.swap(destroyComponents_);
        for (auto& h : comps) {
            Component* c = h.get();
            if (!c) continue;
            if (c->awake_) {
                DisableComponent(*c);
                c->OnDestroy();
            }
            c->StopAllRoutines();
            auto& list = c->object_->components_;
            auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
            if (it == list.end()) continue;
            std::unique_ptr<Component> owned = std::move(*it);
            list.erase(it);
            // Runs while owned still holds the component, so the scene's lists never point at
            // freed memory.
            Unregister(c);
        }
        std::vector<Handle<SceneObject>> objs;
        objs.swap(destroyObjects_);
        for (auto& h : objs)
            if (SceneObject* o = h.get()) DestroyNow(o);
    }
    if (componentsDirty_) {
        // Closes the holes in place and keeps the order: [A, null, B] becomes [A, B], and B's
        // updateIndex_ goes from 2 to 1.
        size_t w = 0;
        for (size_t r = 0; r < components_.size(); ++r) {
            if (!components_[r]) continue;
            components_[w] = components_[r];
            components_[w]->updateIndex_ = w;
            ++w;
        }
        components_.resize(w);
        componentsDirty_ = false;
    }
}

void Scene::KeepAcrossLoads(SceneObject* root) {
    // Climbs to the root, so naming a child keeps its whole tree; a root already in the list is
    // not added again.
    if (!root) return;
    while (root->parent_) root = root->parent_;
    if (!IsKeptAcrossLoads(root)) keptAcrossLoads_.push_back(root);
}

bool Scene::IsKeptAcrossLoads(const SceneObject* root) const {
    for (auto& h : keptAcrossLoads_)
        if (h.get() == root) return true;
    return false;
}

void Scene::DestroyAll() {
    // Destroy only queues, so roots_ does not change under this loop; the flush below does the
    // removal. Templates go even when some roots are kept, but the template root itself stays.
    for (auto& r : roots_)
        if (!IsKeptAcrossLoads(r.get())) Destroy(r.get());
    for (auto& t : templateRoot_->children_) Destroy(t.get());
    FlushDestroyed();
}

}  // namespace tt

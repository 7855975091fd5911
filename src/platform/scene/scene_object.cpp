/*
 * Maintains a tree of owned objects and pushes activation and transform changes down it. Sibling
 * lists, a parent's children_ or the scene's roots_, hold the owning pointers, and a move passes
 * the pointer from one list to another. Local transforms are the stored truth; world values are
 * caches that the local setters mark dirty for the subtree and the world getters rebuild through
 * the ancestors, while the world setters convert to local first. Changes reach the scene as layout
 * marks, move reports and component wake, enable and disable calls, so the scene must outlive its
 * objects.
 */
#include "platform/scene/scene_object.h"

#include <algorithm>
#include <cassert>

#include "platform/scene/scene.h"
#include "platform/scene/visual.h"

namespace tt {

SceneObject::SceneObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}

SceneObject::~SceneObject() {
    // Children first, then our own components, so that handles to either read
    // empty by the time anything else could look.
    children_.clear();
    for (auto it = components_.rbegin(); it != components_.rend(); ++it)
        scene_->Unregister(it->get());
    components_.clear();
}

bool SceneObject::isTemplate() const {
    const SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return o == scene_->templateRoot();
}

SceneObject* SceneObject::child(size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

int SceneObject::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_->roots_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    // Zero also stands for "not in the list", which is why SetSiblingIndex checks the slot before
    // it moves anything.
    return 0;
}

void SceneObject::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    int current = siblingIndex();
    if (list.empty() || list[current].get() != this) return;
    int target = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (target == current) return;
    NoteLayoutOrderChange();
    std::unique_ptr<SceneObject> self = std::move(list[current]);
    // The target is the final index, so it needs no shift after the erase: moving A to 2 in A B C
    // D leaves B C D, then gives B C A D.
    list.erase(list.begin() + current);
    list.insert(list.begin() + target, std::move(self));
}

bool SceneObject::IsDescendantOf(const SceneObject* ancestor) const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (o == ancestor) return true;
    return false;
}

void SceneObject::SetParent(SceneObject* newParent, bool keepWorldPose) {
    if (newParent == parent_) return;
    // A parent cannot become its own descendant.
    assert(!(newParent && newParent->IsDescendantOf(this)) && "SetParent would make a cycle");
    if (newParent && newParent->IsDescendantOf(this)) return;
    Vec3 worldPos = position();
    Quat worldRot = rotation();
    Vec3 worldScale = lossyScale();

    // Runs before parent_ changes because it checks the old parent's layout group; the new parent
    // is told separately below.
    NoteLayoutOrderChange();
    std::unique_ptr<SceneObject> self = scene_->Detach(this);
    parent_ = newParent;
    auto& list = newParent ? newParent->children_ : scene_->roots_;
    list.push_back(std::move(self));
    if (newParent) newParent->NoteLayoutChange();
    worldDirty_ = false;  // force the whole subtree dirty under its new parent
    MarkWorldDirty();

    if (keepWorldPose) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vec3 ps = newParent ? newParent->lossyScale() : Vec3::One();
        // Undoes the per-axis product in UpdateWorld: world scale 2 under parent scale 4 needs
        // local 0.5. A parent axis near zero cannot be divided out, so the world value is used as
        // it is.
        auto safeDiv = [](float a, float b) { return std::fabs(b) > 1e-9f ? a / b : a; };
        SetLocalScale({safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y),
                       safeDiv(worldScale.z, ps.z)});
    }
    RefreshActiveInHierarchy(parentActiveInHierarchy());
}

SceneObject* SceneObject::FindChild(std::string_view childName) const {
    for (auto& c : children_)
        if (c->name_ == childName) return c.get();
    return nullptr;
}

SceneObject* SceneObject::Find(std::string_view p) const {
    const SceneObject* o = this;
    while (!p.empty() && o) {
        size_t slash = p.find('/');
        std::string_view part = p.substr(0, slash);
        // Empty parts are skipped, so "/a//b/" finds the same as "a/b", and an empty path gives
        // this object. With duplicate names the first child is followed, without backtracking.
        if (!part.empty()) o = o->FindChild(part);
        if (slash == std::string_view::npos) break;
        p.remove_prefix(slash + 1);
    }
    return const_cast<SceneObject*>(o);
}

std::string SceneObject::path() const {
    if (!parent_) return isTemplate() ? "#templates" : name_;
    std::string base = parent_->path();
    return base + "/" + name_;
}

// --- activation -----------------------------------------------------------

bool SceneObject::parentActiveInHierarchy() const {
    // A root counts as having an active parent, except the template root, which keeps everything
    // below it inactive.
    if (!parent_) return this != scene_->templateRoot();
    return parent_->activeInHierarchy_;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActiveInHierarchy(parentActiveInHierarchy());
}

void SceneObject::RefreshActiveInHierarchy(bool parentActive) {
    const bool now = activeSelf_ && parentActive;
    // Children depend only on their own flag and this result, so an unchanged result ends the walk
    // here.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    NoteLayoutActivation();
    if (now) {
        // Indexing and re-reading the size let a hook add components meanwhile; the loop stops if
        // a hook deactivates the object.
        for (size_t i = 0; i < components_.size() && activeInHierarchy_; ++i) {
            Component& c = *components_[i];
            if (!c.awake_) {
                if (!scene_->wakingSuspended()) scene_->WakeComponent(c);
            } else if (c.enabled_) {
                scene_->EnableComponent(c);
            }
        }
    } else {
        for (size_t i = 0; i < components_.size(); ++i) {
            Component& c = *components_[i];
            scene_->DisableComponent(c);
            if (c.liveRoutines() > 0) c.StopAllRoutines();
        }
    }
    // A hook above may have flipped us again; children follow what holds now.
    for (size_t i = 0; i < children_.size(); ++i)
        children_[i]->RefreshActiveInHierarchy(activeInHierarchy_);
}

// --- layout watching ------------------------------------------------------

void SceneObject::NoteLayoutChange() const {
    if (layoutGroup_) scene_->MarkLayoutDirty(layoutGroup_);
}

void SceneObject::NoteLayoutOrderChange() const {
    if (layoutGroup_ || layoutOrderWatched_ || (parent_ && parent_->layoutGroup_))
        scene_->MarkAllLayoutsDirty();
}

void SceneObject::NoteLayoutActivation() const {
    // A child that was inactive was not laid out, so its parent speaks for it.
    if (layoutGroup_) {
        scene_->MarkLayoutDirty(layoutGroup_);
    } else if (parent_ && parent_->layoutGroup_) {
        scene_->MarkLayoutDirty(parent_->layoutGroup_);
    }
}

// --- transform ------------------------------------------------------------

void SceneObject::MarkWorldDirty() const {
    if (worldDirty_) return;  // invariant: below a dirty object everything is dirty
    worldDirty_ = true;
    // An object that is already dirty returned above, so a watcher has to read the transform again
    // before a further move can be reported.
    if (moveWatchers_ > 0 && !moveQueued_) {
        moveQueued_ = true;
        scene_->movedObjects_.emplace_back(const_cast<SceneObject*>(this));
    }
    for (auto& c : children_) c->MarkWorldDirty();
}

void SceneObject::UpdateWorld() const {
    if (!worldDirty_) return;
    // Parents are refreshed first, which keeps the rule that nothing below a dirty object is
    // clean.
    if (parent_) {
        parent_->UpdateWorld();
        worldRotation_ = parent_->worldRotation_ * localRotation_;
        worldScale_ = Scale(parent_->worldScale_, localScale_);
        // The local offset is scaled, then rotated, then moved: local x 1 under an unrotated
        // parent at x 10 with scale 2 lands at x 12.
        worldPosition_ = parent_->worldPosition_ +
                         parent_->worldRotation_ * Scale(parent_->worldScale_, localPosition_);
    } else {
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
        worldPosition_ = localPosition_;
    }
    worldDirty_ = false;
}

void SceneObject::SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    MarkWorldDirty();
    if (layoutGroup_) NoteLayoutChange();
}
void SceneObject::SetLocalRotation(Quat q) {
    localRotation_ = q.Normalized();
    MarkWorldDirty();
}
void SceneObject::SetLocalScale(Vec3 s) {
    localScale_ = s;
    MarkWorldDirty();
    if (layoutGroup_) NoteLayoutChange();
}

Vec3 SceneObject::position() const {
    UpdateWorld();
    return worldPosition_;
}
Quat SceneObject::rotation() const {
    UpdateWorld();
    return worldRotation_;
}
Vec3 SceneObject::lossyScale() const {
    UpdateWorld();
    return worldScale_;
}

void SceneObject::SetPosition(Vec3 p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void SceneObject::SetRotation(Quat q) {
    // World rotation is parent times local, so the parent's inverse must stand on the left;
    // quaternion products do not commute.
    SetLocalRotation(parent_ ? parent_->rotation().Inverse() * q : q);
}

Vec3 SceneObject::TransformPoint(Vec3 local) const {
    UpdateWorld();
    return worldPosition_ + worldRotation_ * Scale(worldScale_, local);
}

Vec3 SceneObject::InverseTransformPoint(Vec3 world) const {
    UpdateWorld();
    Vec3 v = worldRotation_.Inverse() * (world - worldPosition_);
    // A flattened axis has no inverse and gives 0 instead of infinity, so SetPosition under such a
    // parent puts the object at the parent's origin on that axis.
    auto inv = [](float s) { return std::fabs(s) > 1e-9f ? 1.0f / s : 0.0f; };
    return Scale(v, {inv(worldScale_.x), inv(worldScale_.y), inv(worldScale_.z)});
}

Mat4 SceneObject::worldMatrix() const {
    UpdateWorld();
    return Mat4::TRS(worldPosition_, worldRotation_, worldScale_);
}

void SceneObject::LookAt(Vec3 target) {
    Vec3 d = target - position();
    // Within about 1e-6 units of the target there is no usable direction, and the rotation stays
    // as it was.
    if (d.SquaredLength() > 1e-12f) SetRotation(Quat::LookRotation(d));
}

// --- components -----------------------------------------------------------

void* SceneObject::RecycledStorageFor(const std::type_info& type) {
    return scene_->TakeRecycledStorage(type);
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> component) {
    Component* c = component.get();
    // The back pointer and the list entry come before Register and WakeComponent, so a component
    // being woken can already reach its object and siblings. On an inactive object, waking waits
    // for RefreshActiveInHierarchy.
    c->object_ = this;
    components_.push_back(std::move(component));
    NoteLayoutChange();
    scene_->Register(c);
    if (activeInHierarchy_ && !scene_->wakingSuspended()) scene_->WakeComponent(*c);
    return c;
}

Component* SceneObject::GetComponentByTypeName(std::string_view typeName) const {
    for (auto& c : components_)
        if (c->typeName() == typeName) return c.get();
    return nullptr;
}

void SceneObject::SetVisual(std::unique_ptr<Visual> visual) {
    visual_ = std::move(visual);
}

}  // namespace tt

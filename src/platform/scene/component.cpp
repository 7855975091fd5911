/*
 * Links a component to its scene: apart from the destructor, calls reach the scene, engine and
 * routine scheduler through the owning object. Switching a component on or off stores the flag
 * first and tells the scene only when the component is awake under an active object. A copy starts
 * with default lifecycle state and no owner.
 */
#include "platform/scene/component.h"

#include "platform/routines/routine_scheduler.h"
#include "platform/scene/engine.h"
#include "platform/scene/reflection.h"
#include "platform/scene/scene.h"

namespace tt {

// Numbers follow the order in which static initialisers run, so they must not be saved or compared
// between builds.
uint32_t NextComponentTypeSlot() {
    static uint32_t last = 0;
    return ++last;
}

Component::Component(const Component& other)
    : RoutineOwner(other),
      type_(other.type_),
      engineKind_(other.engineKind_),
      enabled_(other.enabled_) {}

Component::~Component() {
    // Avoids engine(), which goes through object_: that is null on a component never attached.
    if (liveRoutines() > 0) {
        if (RoutineScheduler* s = RoutineScheduler::Current()) s->StopOwnedBy(this);
    }
}

Scene& Component::scene() const {
    return object_->scene();
}
Engine& Component::engine() const {
    return object_->scene().engine();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && awake_ && object_ && object_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (object_) object_->NoteLayoutChange();
    if (!awake_ || !object_ || !object_->activeInHierarchy()) return;
    if (enabled) {
        scene().EnableComponent(*this);
    } else {
        scene().DisableComponent(*this);
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return engine().routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle& handle) {
    engine().routines().Stop(handle);
}

void Component::StopAllRoutines() {
    if (liveRoutines() > 0) engine().routines().StopOwnedBy(this);
}

const TypeInfo* Component::type() const {
    // A failed lookup is not cached, so a type registered later is still found.
    if (!type_) type_ = FindTypeInfo(typeName());
    return type_;
}

void Component::RemapReferences(const CloneMap& map) {
    RemapAllReferences(*this, map);
}

}  // namespace tt

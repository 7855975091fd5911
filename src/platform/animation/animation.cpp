/*
 * Advances the registered animators in the order they were added, through handles tested before
 * each use. During a Step, Remove only empties an entry, and Step erases the empty ones once its
 * loop is done.
 */
#include "platform/animation/animation.h"

#include <algorithm>

#include "platform/animation/animator.h"

namespace tt {

void AnimationSystem::Add(Animator* animator) {
    if (!animator) return;
    Handle<Animator> h(animator);
    if (std::find(animators_.begin(), animators_.end(), h) != animators_.end()) return;
    animators_.push_back(h);
}

void AnimationSystem::Remove(Animator* animator) {
    if (!animator) return;
    Handle<Animator> h(animator);
    auto it = std::find(animators_.begin(), animators_.end(), h);
    if (it == animators_.end()) return;
    // Erasing now would shift later entries down: if animator 0 removed itself while advancing,
    // animator 1 would move to index 0 and miss this frame.
    if (stepping_) {
        it->reset();
        holes_ = true;
    } else {
        animators_.erase(it);
    }
}

void AnimationSystem::Step(float dt) {
    stepping_ = true;
    // Animators enabled by an event during the step start next frame.
    const size_t count = animators_.size();
    for (size_t i = 0; i < count; ++i)
        if (Animator* a = animators_[i].get()) a->Advance(dt);
    stepping_ = false;
    // The scan also finds handles that went empty without a Remove call, which holes_ doesn't
    // record.
    if (holes_ || std::any_of(animators_.begin(), animators_.end(),
                              [](const Handle<Animator>& h) { return !h; })) {
        std::erase_if(animators_, [](const Handle<Animator>& h) { return !h; });
        holes_ = false;
    }
}

size_t AnimationSystem::animatorCount() const {
    return static_cast<size_t>(std::count_if(animators_.begin(), animators_.end(),
                                             [](const Handle<Animator>& h) { return bool(h); }));
}

}  // namespace tt

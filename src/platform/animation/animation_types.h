// Registers the animation component types (AnimatorController, Animator) and
// the Animator's operations with the type registry.
#pragma once

namespace tt {

void RegisterAnimationTypes();

}  // namespace tt

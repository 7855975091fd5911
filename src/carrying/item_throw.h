// The throw shared by the transfer points: an item leaves the character's
// stack for good and flies, turning upright, to a receiving point. It is out
// of the carried lists from the moment it is thrown, so nothing else (a tile,
// another point, the character touching it mid-air) can claim it in flight.
#pragma once

#include "platform/base/math.h"
#include "platform/tweens/tween.h"

namespace tt {

class SceneObject;

// Takes `item` out of its stack (parentless, keeping its world pose), stops it
// following the stack, switches its volumes off, removes it from the ledger's
// woodResources / brickResources, turns it to (0, 0, 360) over 0.8 s and jumps
// it once, linearly, to `to`. The returned jump is where arrival steps go
// (OnComplete); it does not run when the item is gone before landing.
TweenHandle ThrowItem(SceneObject& item, Vec3 to, float power, float duration);

// Removes `item` from the ledger's carried lists (woodResources,
// brickResources); nothing when it is in neither.
void ForgetCarriedItem(const SceneObject& item);

}  // namespace tt

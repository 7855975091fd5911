// The feel every pressable game button shares: while a finger is down the
// button's face shrinks a little and its background darkens; on release both
// come back. Buttons keep their own rest scale and colours, since a level may
// give each its own.
#pragma once

#include "platform/base/math.h"

namespace tt {

class Image;
class SceneObject;
class TweenManager;

struct PressLook {
    SceneObject* face = nullptr;  // the part that shrinks; none leaves the size alone
    Vec3 restScale = Vec3::One();
    Image* background = nullptr;  // none leaves the colour alone
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.8f, 0.8f, 0.8f, 1};
};

void ShowPressed(TweenManager& tweens, const PressLook& look);
void ShowReleased(TweenManager& tweens, const PressLook& look);

}  // namespace tt

/*
 * Animates a button's face and background between rest and pressed. Both functions aim at values
 * derived from the PressLook, not from the current size or colour, so interrupted presses do not
 * add up.
 */
#include "platform/ui/press_feel.h"

#include "platform/scene/scene_object.h"
#include "platform/tweens/tween.h"
#include "platform/ui/ui_elements.h"

namespace tt {
namespace {

constexpr float kPressedShrink = 0.95f;
constexpr float kScaleSeconds = 0.15f;
constexpr float kDarkenSeconds = 0.2f;

}  // namespace

void ShowPressed(TweenManager& tweens, const PressLook& look) {
    if (look.face) tweens.Scale(*look.face, look.restScale * kPressedShrink, kScaleSeconds);
    if (Image* bg = look.background) {
        // A quick second press must not leave an older colour tween fighting this one.
        tweens.Kill(*bg, TweenProperty::Value);
        tweens.Color(*bg, &bg->color, look.pressedColor, kDarkenSeconds);
    }
}

void ShowReleased(TweenManager& tweens, const PressLook& look) {
    if (look.face) tweens.Scale(*look.face, look.restScale, kScaleSeconds);
    if (Image* bg = look.background) {
        // The colour below is set at once, so a darkening tween still running has to go first or
        // it would write over it.
        tweens.Kill(*bg, TweenProperty::Value);
        bg->color = look.normalColor;
    }
}

}  // namespace tt

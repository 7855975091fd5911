/*
 * Draws one random length per enabling and runs a scale shake and a swing side by side from it.
 */
#include "carrying/money_appear_effect.h"

#include "platform/base/random.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_object.h"
#include "platform/tweens/tween.h"

namespace tt {

void MoneyAppearEffect::OnEnable() {
    const float d = engine().random().Range(minDuration, maxDuration);
    SceneObject& money = object();
    TweenManager& tweens = engine().tweens();
    // With d = 0.4 the shake lasts 1.2 s, outlasting the 0.4 s swing.
    tweens.ShakeScale(money, 3 * d, {1, 1, 1}, 1, 1, true).SetEase(Ease::OutBounce);
    // Swings in from a quarter turn about its own up axis.
    const Vec3 rest = money.localEulerAngles();
    // The rest angles are read before this turn; read after it, the swing would end where it
    // starts.
    money.SetLocalRotation(money.localRotation() * Quat::AngleAxis(-90, Vec3::Up()));
    tweens.LocalRotate(money, rest, d).SetEase(Ease::OutBounce);
}

void MoneyAppearEffect::Reflect(FieldVisitor& v) {
    Field(v, "minDuration", minDuration);
    Field(v, "maxDuration", maxDuration);
}

}  // namespace tt

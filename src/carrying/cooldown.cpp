/*
 * Runs a timed fill each time the object is enabled: the display fades in, the filler image grows,
 * and the end event fires before the fade-out switches the object off. The `filling` flag tells
 * FinishFilling whether it is completing the fill or cancelling it.
 */
#include "carrying/cooldown.h"

#include "platform/scene/engine.h"
#include "platform/scene/scene_object.h"
#include "platform/tweens/tween.h"

namespace tt {

void Cooldown::Reflect(FieldVisitor& v) {
    Field(v, "fillingSeconds", fillingSeconds);
    Field(v, "fillerImg", fillerImg);
    Field(v, "fadeTime", fadeTime);
    Field(v, "canvasGroup", canvasGroup);
    Field(v, "OnStartFilling", OnStartFilling);
    Field(v, "OnCancelFilling", OnCancelFilling);
    Field(v, "OnEndFilling", OnEndFilling);
    Field(v, "filling", filling);
}

void Cooldown::OnEnable() {
    StartFilling();
}

void Cooldown::KillFillTween() {
    // A broken-off fill must not keep writing into the filler of the next one.
    if (Image* img = fillerImg.get()) engine().tweens().Kill(*img);
}

void Cooldown::StartFilling() {
    if (fillingHandle.isSet()) return;
    if (Image* img = fillerImg.get()) img->fillAmount = 0;
    fillingHandle = StartRoutine(FillRoutine());
}

Routine Cooldown::FillRoutine() {
    FadeIn();
    filling = true;
    OnStartFilling.Invoke();
    KillFillTween();
    // Linear, so the filler shows the share of time passed: with fillingSeconds at 2, it reads 0.5
    // after one second.
    if (Image* img = fillerImg.get())
        engine().tweens().Float(*img, &img->fillAmount, 1.0f, fillingSeconds).SetEase(Ease::Linear);
    co_await WaitSeconds(fillingSeconds);
    // Must be cleared before FinishFilling, which would otherwise take the cancel branch and raise
    // OnCancelFilling instead of OnEndFilling.
    filling = false;
    FinishFilling();
    FadeOut();
}

void Cooldown::FinishFilling() {
    if (!filling) {
        OnEndFilling.Invoke();
        return;
    }
    if (fillingHandle.isSet()) {
        StopRoutine(fillingHandle);
        fillingHandle.Clear();
    }
    KillFillTween();
    // Hidden before the event, so its listeners find the object already inactive.
    object().SetActive(false);
    OnCancelFilling.Invoke();
}

// Returns to the empty state at once, without a fade and without raising the end or cancel event.
void Cooldown::ResetCooldown() {
    fillingHandle.Clear();
    KillFillTween();
    if (Image* img = fillerImg.get()) img->fillAmount = 0;
    filling = false;
    object().SetActive(false);
}

void Cooldown::FadeIn() {
    CanvasGroup* group = canvasGroup.get();
    if (!group) return;
    TweenManager& tweens = engine().tweens();
    SceneObject& display = group->object();
    // An unfinished fade-out would otherwise keep driving the same scale and alpha against this
    // fade-in.
    tweens.Kill(display);
    display.SetLocalScale(Vec3::Zero());
    tweens.Scale(display, 1.0f, fadeTime);
    tweens.Kill(*group);
    group->alpha = 0;
    tweens.Float(*group, &group->alpha, 1.0f, fadeTime).SetEase(Ease::Linear);
}

void Cooldown::FadeOut() {
    CanvasGroup* group = canvasGroup.get();
    if (!group) {
        object().SetActive(false);
        return;
    }
    TweenManager& tweens = engine().tweens();
    SceneObject& display = group->object();
    tweens.Kill(display);
    tweens.Scale(display, 0.0f, fadeTime);
    tweens.Kill(*group);
    // The handle lets the completion step cope with the object being destroyed during the fade.
    Handle<SceneObject> self = &object();
    tweens.Float(*group, &group->alpha, 0.0f, fadeTime).SetEase(Ease::Linear).OnComplete([self] {
        if (SceneObject* o = self.get()) o->SetActive(false);
    });
}

}  // namespace tt

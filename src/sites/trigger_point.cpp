#include "sites/trigger_point.h"

#include <algorithm>

#include "guidance/tutorial_controller.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_object.h"
#include "platform/tweens/tween.h"

namespace tt {

void TriggerPoint::Reflect(FieldVisitor& v) {
    Field(v, "delayOnTriggerPreparing", delayOnTriggerPreparing);
    Field(v, "playerIndexList", playerIndexList);
    Field(v, "actionAfter_EnterOnTrigger", actionAfter_EnterOnTrigger);
    Field(v, "actionAfter_StopOnTrigger", actionAfter_StopOnTrigger);
    Field(v, "actionAfter_CancelPreparingTrigger", actionAfter_CancelPreparingTrigger);
    Field(v, "actionAfter_LeaveTrigger", actionAfter_LeaveTrigger);
    Field(v, "fillerImg", fillerImg);
}

bool TriggerPoint::Serves(int playerIndex) const {
    return std::find(playerIndexList.begin(), playerIndexList.end(), playerIndex) !=
           playerIndexList.end();
}

void TriggerPoint::TriggerEnter(int _playerIndex) {
    if (!Serves(_playerIndex) || startPreparingHandle.isSet()) return;
    actionAfter_EnterOnTrigger.Invoke();
    // Kept after the routine's first steps, so a pad without preparation time
    // counts as preparing until its carrier leaves.
    startPreparingHandle = StartRoutine(StartPreparingRoutine());
    // A pad hidden by its own lists forgets the preparation (see OnDisable).
    if (!isActiveAndEnabled()) startPreparingHandle.Clear();
}

Routine TriggerPoint::StartPreparingRoutine() {
    if (Image* img = fillerImg.get()) img->fillAmount = 0;
    if (delayOnTriggerPreparing > 0) {
        if (Image* img = fillerImg.get()) {
            TweenManager& tweens = engine().tweens();
            tweens.Kill(*img);
            tweens.Float(*img, &img->fillAmount, 1.0f, delayOnTriggerPreparing)
                .SetEase(Ease::Linear);
        }
        co_await WaitRealSeconds(delayOnTriggerPreparing);
        if (Image* img = fillerImg.get()) img->fillAmount = 0;
    }
    actionAfter_StopOnTrigger.Invoke();
    startPreparingHandle.Clear();
}

void TriggerPoint::TriggerExit(int _playerIndex) {
    if (!Serves(_playerIndex)) return;
    if (!startPreparingHandle.isSet()) {
        actionAfter_LeaveTrigger.Invoke();
        return;
    }
    StopRoutine(startPreparingHandle);
    startPreparingHandle.Clear();
    actionAfter_CancelPreparingTrigger.Invoke();
    if (Image* img = fillerImg.get()) {
        TweenManager& tweens = engine().tweens();
        tweens.Kill(*img);
        tweens.Float(*img, &img->fillAmount, 0.0f, 0.2f);
    }
}

void TriggerPoint::OnDisable() {
    // A hidden pad gets no exit call for the carrier on it, and a fresh entry
    // when it shows again; a preparation kept from before would block that
    // entry for good.
    if (!startPreparingHandle.isSet()) return;
    StopRoutine(startPreparingHandle);
    startPreparingHandle.Clear();
    if (Image* img = fillerImg.get()) {
        engine().tweens().Kill(*img);
        img->fillAmount = 0;
    }
}

void TriggerPoint::DestroyObj() {
    object().SetActive(false);
}

void TriggerPoint::ActivateObject(SceneObject* plot) {
    if (plot) plot->SetActive(true);
    for (int step : {2, 6, 10}) {
        TutorialController* tutorial = TutorialController::instance.get();
        if (!tutorial) break;
        tutorial->OnCompleteTutorialStep(step);
    }
}

}  // namespace tt

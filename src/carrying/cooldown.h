// A radial fill display with a fade in and out, used as an item's pick-up
// timer. Activating its object starts a fill; the start, the cancellation and
// the end of a fill run action lists bound in the level data.
//
// The stored fill handle is the only guard against double starts: after a
// completed fill it stays, so re-activating does nothing until ResetCooldown;
// a cancel clears it, so the next activation starts a fresh fill from 0.
#pragma once

#include "platform/base/handle.h"
#include "platform/routines/routine.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"
#include "platform/ui/ui_elements.h"

namespace tt {

class Cooldown : public ComponentOf<Cooldown> {
public:
    TT_COMPONENT(Cooldown);

    float fillingSeconds = 1;         // game seconds of a fill
    Handle<Image> fillerImg;          // the radial filler, fill amount 0..1
    float fadeTime = 0.2f;            // seconds of the fade and scale in and out
    Handle<CanvasGroup> canvasGroup;  // its alpha fades, its object's scale pops
    ActionList OnStartFilling;        // a fill starts
    ActionList OnCancelFilling;       // a fill is broken off
    ActionList OnEndFilling;          // a fill completes (or FinishFilling with none running)
    RoutineHandle fillingHandle;      // the started fill; cleared by a cancel or ResetCooldown
    bool filling = false;             // a fill runs

    void OnEnable() override;  // StartFilling
    void Reflect(FieldVisitor& v) override;

    void StartFilling();   // nothing while a fill handle is stored
    void FinishFilling();  // cancels a running fill, else runs OnEndFilling
    void ResetCooldown();  // forgets the fill, empties the filler, hides the display
    void FadeIn();         // the display grows and fades in over fadeTime
    void FadeOut();        // it shrinks and fades out, then its object hides

private:
    Routine FillRoutine();
    void KillFillTween();
};

}  // namespace tt

// A developer's frame counter: twice a second of real time it shows the rate
// of the last frame in game time, so it reads low while the game runs faster.
// It can also set the platform's target frame rate at start.
#pragma once

#include "platform/base/handle.h"
#include "platform/routines/routine.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"
#include "platform/ui/ui_elements.h"

namespace tt {

class FPSCounter : public ComponentOf<FPSCounter> {
public:
    TT_COMPONENT(FPSCounter);

    bool displayFPS = true;             // false: the counter hides its object at start
    Handle<Text> FPSDisplayTxt;         // shows "<rate> FPS"
    bool setFrameRateManually = false;  // apply targetFrameRate at start
    int targetFrameRate = 60;           // frames per second

    void Start() override;
    void Reflect(FieldVisitor& v) override;

private:
    Routine ShowRate();
};

}  // namespace tt

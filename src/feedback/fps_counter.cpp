/*
 * Start either hides the counter's object or starts ShowRate, an endless routine that refreshes
 * the label.
 */
#include "feedback/fps_counter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/scene/engine.h"
#include "platform/scene/scene_object.h"

namespace tt {

void FPSCounter::Reflect(FieldVisitor& v) {
    Field(v, "displayFPS", displayFPS);
    Field(v, "FPSDisplayTxt", FPSDisplayTxt);
    Field(v, "setFrameRateManually", setFrameRateManually);
    Field(v, "targetFrameRate", targetFrameRate);
}

void FPSCounter::Start() {
    if (!displayFPS) {
        // Returning here also leaves the target frame rate unset, even with setFrameRateManually
        // on.
        object().SetActive(false);
        return;
    }
    if (setFrameRateManually) engine().time().SetTargetFrameRate(targetFrameRate);
    StartRoutine(ShowRate());
}

Routine FPSCounter::ShowRate() {
    while (true) {
        co_await WaitRealSeconds(0.5f);
        const float frame = engine().time().deltaTime();
        // A paused game has no game-time frame length to divide by; keep the last reading.
        if (frame <= 0 || !FPSDisplayTxt) continue;
        // Rounds down: a 0.016 s frame gives 62.5 and shows 62. The cap keeps a tiny frame's rate
        // within long long.
        const double rate = std::trunc(std::min(1.0 / double(frame), 1e9));
        FPSDisplayTxt->SetText(std::to_string(static_cast<long long>(rate)) + " FPS");
    }
}

}  // namespace tt

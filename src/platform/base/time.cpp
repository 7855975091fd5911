/*
 * Advances the game clock and the real clock from one measured frame length, counting negative
 * lengths as zero.
 */
#include "platform/base/time.h"

#include <algorithm>

namespace tt {

void Time::SetTimeScale(float scale) {
    timeScale_ = std::max(0.0f, scale);
}
void Time::SetMaximumDeltaTime(float seconds) {
    maximumDeltaTime_ = std::max(1e-4f, seconds);
}

void Time::BeginFrame(float realDeltaSeconds) {
    float real = std::max(0.0f, realDeltaSeconds);
    unscaledDeltaTime_ = real;
    realtime_ += real;
    // The limit applies before the scale: with the default limit and a scale of 0.5, a 1 second
    // stall adds about 0.167 game seconds.
    deltaTime_ = std::min(real, maximumDeltaTime_) * timeScale_;
    time_ += deltaTime_;
    ++frameCount_;
}

}  // namespace tt

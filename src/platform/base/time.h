// Game time and real time. Game time is real frame time, clamped to the
// maximum step, times the time scale; real time ignores both.
#pragma once

#include <cstdint>

namespace tt {

class Time {
public:
    float deltaTime() const { return deltaTime_; }                  // game seconds this frame
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }  // real seconds this frame
    double time() const { return time_; }                           // game seconds since start
    double realtime() const { return realtime_; }                   // real seconds since start
    uint64_t frameCount() const { return frameCount_; }             // frames begun so far

    float timeScale() const { return timeScale_; }
    void SetTimeScale(float scale);  // negative values are treated as 0
    float maximumDeltaTime() const { return maximumDeltaTime_; }
    void SetMaximumDeltaTime(float seconds);
    int targetFrameRate() const { return targetFrameRate_; }  // -1: as fast as the platform goes
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

    void BeginFrame(float realDeltaSeconds);  // the engine calls this once per frame

private:
    float deltaTime_ = 0;
    float unscaledDeltaTime_ = 0;
    double time_ = 0;
    double realtime_ = 0;
    uint64_t frameCount_ = 0;
    float timeScale_ = 1;
    float maximumDeltaTime_ = 1.0f / 3.0f;
    int targetFrameRate_ = -1;
};

// A clock that the headless runner and the tests step by hand.
class FixedStepClock {
public:
    explicit FixedStepClock(float step = 1.0f / 60.0f) : step_(step) {}
    float step() const { return step_; }
    void SetStep(float step) { step_ = step; }

private:
    float step_;
};

}  // namespace tt

// Device services behind interfaces: vibration, audio, particle effects and
// the two SDKs. Each has a recording backend (tests, headless) that keeps
// what was asked of it.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tt {

class Vibration {
public:
    virtual ~Vibration() = default;
    virtual void Vibrate(int milliseconds) = 0;
};

class PublisherSdk {  // gameplay and tutorial progress for the publisher
public:
    virtual ~PublisherSdk() = default;
    virtual void GameplayStarted() = 0;
    virtual void TutorialStepStarted(int step) = 0;
    virtual void TutorialStepCompleted(int step) = 0;
    virtual void ProgressionEvent(const std::string& name, int value) = 0;
};

class AnalyticsSdk {
public:
    virtual ~AnalyticsSdk() = default;
    virtual void Initialize() = 0;
    virtual void Event(const std::string& name) = 0;
    virtual void Event(const std::string& name, float value) = 0;
};

// One call made to a device, as the recording backends keep it and the
// runner's "events" command shows it.
struct DeviceEvent {
    std::string device;  // "vibration", "publisher", "analytics", "audio", "particles"
    std::string call;    // "Vibrate", "ProgressionEvent", ...
    std::string name;    // event or clip name, when there is one
    double value = 0;    // milliseconds, step, value, ...
    bool hasValue = false;
};

class AudioDevice;      // platform/audio.h
class ParticleDevice;   // platform/particles.h

struct Devices {
    std::unique_ptr<Vibration> vibration;
    std::unique_ptr<PublisherSdk> publisher;
    std::unique_ptr<AnalyticsSdk> analytics;
    std::vector<DeviceEvent> events;  // what the recording backends were asked, in order
    ~Devices();
};

std::unique_ptr<Devices> MakeRecordingDevices();

}  // namespace tt

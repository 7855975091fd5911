// Device services behind interfaces: vibration, audio, particle effects and
// the two SDKs. Each has a recording backend (tests, headless) that keeps
// what was asked of it.
#pragma once

#include <functional>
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

class AudioDevice;     // platform/audio.h
class ParticleDevice;  // platform/particles.h

struct Devices {
    std::unique_ptr<Vibration> vibration;
    std::unique_ptr<PublisherSdk> publisher;
    std::unique_ptr<AnalyticsSdk> analytics;
    std::unique_ptr<AudioDevice> audio;
    std::unique_ptr<ParticleDevice> particles;
    std::vector<DeviceEvent> events;  // what the recording backends were asked, in order

    void Advance(float realSeconds);  // once per frame, by the engine: simulated playback runs
    ~Devices();
};

// Every device records into Devices::events; audio keeps simulated time.
std::unique_ptr<Devices> MakeRecordingDevices();

struct DesktopDeviceOptions {
    std::string dataDirectory;        // where the SDKs' events file goes
    std::function<bool(int)> rumble;  // gamepad rumble for N ms; false when no pad can rumble
    bool sound = true;                // try OpenAL; silence (with timed voices) otherwise
};

// The desktop backends: vibration as gamepad rumble (else a log line), both
// SDKs appending JSON lines to <dataDirectory>/events.jsonl, OpenAL audio
// where it was built in and a device opens. Nothing is recorded in events.
std::unique_ptr<Devices> MakeDesktopDevices(const DesktopDeviceOptions& options);

}  // namespace tt

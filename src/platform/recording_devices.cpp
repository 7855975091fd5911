#include "platform/devices.h"

namespace tt {
namespace {
class RecordingVibration final : public Vibration {
public:
    explicit RecordingVibration(std::vector<DeviceEvent>& log) : log_(log) {}
    void Vibrate(int ms) override { log_.push_back({"vibration", "Vibrate", "", double(ms), true}); }

private:
    std::vector<DeviceEvent>& log_;
};

class RecordingPublisher final : public PublisherSdk {
public:
    explicit RecordingPublisher(std::vector<DeviceEvent>& log) : log_(log) {}
    void GameplayStarted() override { log_.push_back({"publisher", "GameplayStarted"}); }
    void TutorialStepStarted(int s) override {
        log_.push_back({"publisher", "TutorialStepStarted", "", double(s), true});
    }
    void TutorialStepCompleted(int s) override {
        log_.push_back({"publisher", "TutorialStepCompleted", "", double(s), true});
    }
    void ProgressionEvent(const std::string& name, int v) override {
        log_.push_back({"publisher", "ProgressionEvent", name, double(v), true});
    }

private:
    std::vector<DeviceEvent>& log_;
};

class RecordingAnalytics final : public AnalyticsSdk {
public:
    explicit RecordingAnalytics(std::vector<DeviceEvent>& log) : log_(log) {}
    void Initialize() override { log_.push_back({"analytics", "Initialize"}); }
    void Event(const std::string& name) override { log_.push_back({"analytics", "Event", name}); }
    void Event(const std::string& name, float v) override {
        log_.push_back({"analytics", "Event", name, double(v), true});
    }

private:
    std::vector<DeviceEvent>& log_;
};
}  // namespace

Devices::~Devices() = default;

std::unique_ptr<Devices> MakeRecordingDevices() {
    // The recorders keep references to d->events, so the Devices object is made first and must
    // outlive them. Returning the unique_ptr moves only the pointer, so those references stay
    // valid.
    auto d = std::make_unique<Devices>();
    d->vibration = std::make_unique<RecordingVibration>(d->events);
    d->publisher = std::make_unique<RecordingPublisher>(d->events);
    d->analytics = std::make_unique<RecordingAnalytics>(d->events);
    return d;
}

}  // namespace tt

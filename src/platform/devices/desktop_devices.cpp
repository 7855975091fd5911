#include <string>

#include "platform/base/log.h"
#include "platform/devices/audio.h"
#include "platform/devices/devices.h"
#include "platform/devices/file_sdk.h"
#include "platform/devices/openal_audio.h"
#include "platform/devices/particles.h"

namespace tt {
namespace {

// Rumble through the window's gamepad hook when there is a pad that can;
// otherwise the buzz is only told in the log.
class DesktopVibration final : public Vibration {
public:
    explicit DesktopVibration(std::function<bool(int)> rumble) : rumble_(std::move(rumble)) {}
    void Vibrate(int milliseconds) override {
        if (rumble_ && rumble_(milliseconds)) return;
        log::Info("Vibrate " + std::to_string(milliseconds) + " ms (no gamepad rumble here)");
    }

private:
    std::function<bool(int)> rumble_;
};

}  // namespace

std::unique_ptr<Devices> MakeDesktopDevices(const DesktopDeviceOptions& options) {
    auto d = std::make_unique<Devices>();
    d->vibration = std::make_unique<DesktopVibration>(options.rumble);
    auto file = std::make_shared<JsonLinesFile>(EventsFilePath(options.dataDirectory));
    d->publisher = MakeFilePublisherSdk(file);
    d->analytics = MakeFileAnalyticsSdk(file);
    if (options.sound) d->audio = MakeOpenAlAudio();
    // Silent voices still last as long as their clips, so waiting on a sound works.
    if (!d->audio) d->audio = MakeRecordingAudio(nullptr);
    d->particles = MakeRecordingParticles(nullptr);
    return d;
}

}  // namespace tt

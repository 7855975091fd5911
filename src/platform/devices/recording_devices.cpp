/*
 * Stands in for real devices by writing calls down as events in one shared list, so their order
 * across devices is kept. MakeRecordingDevices builds the set and points its recorders at the list
 * inside the same Devices object. Audio does more than record: it simulates voices, which Play
 * starts and Advance moves on, so that IsPlaying and PlaybackTime give plausible answers without
 * sound.
 */
#include "platform/devices/devices.h"

#include <cmath>
#include <string>

#include "platform/devices/audio.h"
#include "platform/devices/particles.h"
#include "platform/scene/scene_object.h"

namespace tt {
namespace {
// A long headless game records a few calls a second for hours: past this many
// the oldest half goes, so the record stays bounded (readers ask for the last N).
constexpr size_t kMaxEvents = 20000;

// At 20000 events the oldest 10000 go before the new one is added, leaving 10001. Dropping half at
// a time makes the costly shift rare. Either step can invalidate references into the list.
void Append(std::vector<DeviceEvent>& log, DeviceEvent e) {
    if (log.size() >= kMaxEvents) log.erase(log.begin(), log.begin() + kMaxEvents / 2);
    log.push_back(std::move(e));
}

// Holds the list by reference, as the publisher and analytics recorders do, so the list must
// outlive it. The final true in an event marks its number as a real value, which tells a value of
// 0 from none.
class RecordingVibration final : public Vibration {
public:
    explicit RecordingVibration(std::vector<DeviceEvent>& log) : log_(log) {}
    void Vibrate(int ms) override { Append(log_, {"vibration", "Vibrate", "", double(ms), true}); }

private:
    std::vector<DeviceEvent>& log_;
};

class RecordingPublisher final : public PublisherSdk {
public:
    explicit RecordingPublisher(std::vector<DeviceEvent>& log) : log_(log) {}
    void GameplayStarted() override { Append(log_, {"publisher", "GameplayStarted"}); }
    void TutorialStepStarted(int s) override {
        Append(log_, {"publisher", "TutorialStepStarted", "", double(s), true});
    }
    void TutorialStepCompleted(int s) override {
        Append(log_, {"publisher", "TutorialStepCompleted", "", double(s), true});
    }
    void ProgressionEvent(const std::string& name, int v) override {
        Append(log_, {"publisher", "ProgressionEvent", name, double(v), true});
    }

private:
    std::vector<DeviceEvent>& log_;
};

class RecordingAnalytics final : public AnalyticsSdk {
public:
    explicit RecordingAnalytics(std::vector<DeviceEvent>& log) : log_(log) {}
    void Initialize() override { Append(log_, {"analytics", "Initialize"}); }
    void Event(const std::string& name) override { Append(log_, {"analytics", "Event", name}); }
    void Event(const std::string& name, float v) override {
        Append(log_, {"analytics", "Event", name, double(v), true});
    }

private:
    std::vector<DeviceEvent>& log_;
};

// Takes the list by pointer, and null is allowed: voices are then simulated but nothing is written
// down.
class RecordingAudio final : public AudioDevice {
public:
    explicit RecordingAudio(std::vector<DeviceEvent>* log) : log_(log) {}

    VoiceId Play(const AudioClip& clip, float volume, float pitch, bool loop) override {
        VoiceId id = next_++;
        // Skips 0 if the counter comes round to it, since 0 marks a free slot.
        if (next_ == 0) next_ = 1;
        Record("Play", clip.name, volume);
        // A clip without length is recorded and gets an id, but no voice: IsPlaying is false for
        // it straight away. This also keeps zero lengths out of the fmod in Advance.
        if (clip.length() > 0) {
            Voice& v = FreeVoice();
            v.id = id;
            v.clip.assign(clip.name);  // into the slot's old storage
            v.length = clip.length();
            v.pitch = pitch;
            v.loop = loop;
            v.time = 0;
        }
        return id;
    }
    // Only a voice still playing leaves a Stop event; an ended or unknown id is ignored.
    void Stop(VoiceId voice) override {
        Voice* v = Find(voice);
        if (!v) return;
        Record("Stop", v->clip, 0, false);
        v->id = 0;
    }
    bool IsPlaying(VoiceId voice) const override { return Find(voice) != nullptr; }
    float PlaybackTime(VoiceId voice) const override {
        const Voice* v = Find(voice);
        return v ? v->time : 0.0f;
    }
    // The volume goes into the record only; the simulated voice does not keep it.
    void SetVolume(VoiceId voice, float volume) override {
        if (const Voice* v = Find(voice)) Record("SetVolume", v->clip, volume);
    }
    // Pitch and loop changes are the reverse of volume: they alter how the voice runs on but leave
    // no event.
    void SetPitch(VoiceId voice, float pitch) override {
        if (Voice* v = Find(voice)) v->pitch = pitch;
    }
    void SetLoop(VoiceId voice, bool loop) override {
        if (Voice* v = Find(voice)) v->loop = loop;
    }
    // Moves voices through their clips at their own pitch: 0.25 real seconds at pitch 2 advance a
    // voice by 0.5.
    void Advance(float realSeconds) override {
        for (Voice& v : voices_) {
            if (v.id == 0) continue;
            v.time += realSeconds * v.pitch;
            if (v.time < v.length) continue;
            if (v.loop) {
                // Carries the overshoot into the next round: 1.75 in a clip of 1.5 seconds becomes
                // 0.25.
                v.time = std::fmod(v.time, v.length);
            } else {
                // Frees the slot without an event, so a sound that runs out can be told from one
                // that was stopped.
                v.id = 0;
            }
        }
    }

private:
    // A game plays a few dozen sounds at once at most: a flat list whose
    // ended slots (id 0) are reused, clip name storage and all, costs less
    // than a map and allocates nothing once it has held the most voices.
    struct Voice {
        VoiceId id = 0;
        std::string clip;
        float length = 0;
        float pitch = 1;
        bool loop = false;
        float time = 0;
    };
    Voice* Find(VoiceId id) {
        if (id == 0) return nullptr;  // never a voice, and the mark of a free slot
        for (Voice& v : voices_)
            if (v.id == id) return &v;
        return nullptr;
    }
    // Shares the search above; casting const away does no harm because that search changes
    // nothing.
    const Voice* Find(VoiceId id) const { return const_cast<RecordingAudio*>(this)->Find(id); }
    // The reference holds only until the list next grows, so Play fills the slot at once. The
    // caller must set a nonzero id, or the slot still counts as free.
    Voice& FreeVoice() {
        for (Voice& v : voices_)
            if (v.id == 0) return v;
        return voices_.emplace_back();
    }
    void Record(const char* call, const std::string& clip, float value, bool hasValue = true) {
        if (log_) Append(*log_, {"audio", call, clip, double(value), hasValue});
    }

    std::vector<DeviceEvent>* log_;
    std::vector<Voice> voices_;
    VoiceId next_ = 1;
};

class RecordingParticles final : public ParticleDevice {
public:
    explicit RecordingParticles(std::vector<DeviceEvent>* log) : log_(log) {}
    void Played(const ParticleEffect& e) override {
        if (log_) Append(*log_, {"particles", "Play", e.object().name()});
    }
    void Stopped(const ParticleEffect& e) override {
        if (log_) Append(*log_, {"particles", "Stop", e.object().name()});
    }

private:
    std::vector<DeviceEvent>* log_;
};
}  // namespace

// Defined here, where audio.h and particles.h are included and the device types are complete.
Devices::~Devices() = default;

void Devices::Advance(float realSeconds) {
    if (audio) audio->Advance(realSeconds);
}

std::unique_ptr<AudioDevice> MakeRecordingAudio(std::vector<DeviceEvent>* events) {
    return std::make_unique<RecordingAudio>(events);
}

std::unique_ptr<ParticleDevice> MakeRecordingParticles(std::vector<DeviceEvent>* events) {
    return std::make_unique<RecordingParticles>(events);
}

// The recorders keep the address of d->events. It stays valid when the returned pointer is moved,
// because the Devices object itself does not move, but no recorder may be used after that object
// is gone.
std::unique_ptr<Devices> MakeRecordingDevices() {
    auto d = std::make_unique<Devices>();
    d->vibration = std::make_unique<RecordingVibration>(d->events);
    d->publisher = std::make_unique<RecordingPublisher>(d->events);
    d->analytics = std::make_unique<RecordingAnalytics>(d->events);
    d->audio = MakeRecordingAudio(&d->events);
    d->particles = MakeRecordingParticles(&d->events);
    return d;
}

}  // namespace tt

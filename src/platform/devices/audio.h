// Audio: clips made by a small synthesiser, the AudioSource component that
// plays them, and the AudioDevice interface the backends implement (the
// recording one in platform/recording_devices.cpp, OpenAL in
// platform/openal_audio.h).
//
// Clips are named; level data names them on audio sources. The table holds
// a built-in set ("theme", "pop", "coin", "hammer", "build", "click",
// "whoosh", "error", "drop", "sell", "tick", "tile", "stage", "upgrade",
// "fanfare") and whatever is registered on top.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

struct DeviceEvent;

enum class Waveform { Sine, Square, Triangle, Noise };

// One tone of a clip: a wave with a pitch sweep and a linear attack and release.
struct SynthNote {
    Waveform wave = Waveform::Sine;
    float start = 0;         // seconds into the clip
    float duration = 0.1f;   // seconds at full level (attack included), before the release
    float frequency = 440;   // Hz at the start
    float endFrequency = 0;  // Hz at the end of the duration; 0: no sweep
    float volume = 0.5f;     // 0..1
    float attack = 0.005f;   // seconds
    float release = 0.05f;   // seconds after the duration
};

struct AudioClip {
    std::string name;
    std::vector<SynthNote> notes;
    float length() const;  // seconds, to the end of the last release
};

// The clip table (process-wide). Registering a name again replaces the clip.
void RegisterAudioClip(AudioClip clip);
const AudioClip* FindAudioClip(std::string_view name);  // owned by the table; null when unknown
std::vector<const AudioClip*> AllAudioClips();          // built-ins first, then registration order

// Mono samples in -1..1 at `sampleRate`, length() seconds long.
std::vector<float> SynthesizeClip(const AudioClip& clip, int sampleRate);

using VoiceId = uint32_t;  // one playing clip; 0 is never a voice

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual VoiceId Play(const AudioClip& clip, float volume, float pitch,
                         bool loop) = 0;   // 0: silent
    virtual void Stop(VoiceId voice) = 0;  // harmless on a finished voice
    virtual bool IsPlaying(VoiceId voice) const = 0;
    virtual float PlaybackTime(VoiceId voice) const = 0;  // seconds into the clip
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    virtual void SetPitch(VoiceId voice, float pitch) = 0;
    virtual void SetLoop(VoiceId voice, bool loop) = 0;
    // Lets simulated playback run for `realSeconds` (backends without a sound card).
    virtual void Advance(float realSeconds) { (void)realSeconds; }
};

// Plays nothing but keeps each voice playing for its clip length over pitch,
// in the real time that Advance hands it. Calls are appended to `events`
// ("audio"/"Play", "Stop", "SetVolume") when it is given.
std::unique_ptr<AudioDevice> MakeRecordingAudio(std::vector<DeviceEvent>* events);

// Plays a named clip on its object. Stops when disabled or deactivated,
// as a player would expect of a sound source that is switched off.
class AudioSource : public ComponentOf<AudioSource> {
public:
    TT_COMPONENT(AudioSource);

    std::string clip;  // clip name
    float volume = 1;  // 0..1
    float pitch = 1;   // 0.1..3; also the playback speed
    bool loop = false;
    bool playOnEnable = false;

    void Play();  // from the start, also when already playing
    void Stop();
    bool isPlaying() const;
    float time() const;        // seconds into the clip; 0 when silent
    float clipLength() const;  // seconds at pitch 1; 0 for an unknown clip
    void SetVolume(float v);   // these apply at once to a playing voice
    void SetPitch(float p);
    void SetLoop(bool l);

    void OnEnable() override;
    void LateUpdate() override;  // carries field changes made by hand to the voice
    void OnDisable() override;
    void Reflect(FieldVisitor& v) override;

private:
    AudioDevice* device() const;
    void Apply();

    // A copy (an instantiated template) is a source of its own that plays nothing yet.
    struct Voice {
        VoiceId id = 0;
        Voice() = default;
        Voice(const Voice&) {}
        Voice& operator=(const Voice&) { return *this; }
    };
    Voice voice_;
    float appliedVolume_ = 1;
    float appliedPitch_ = 1;
    bool appliedLoop_ = false;
};

}  // namespace tt

/*
 * Builds sound clips out of simple tones, keeps them in a table by name, renders them to samples
 * and plays them through the audio device. The built-in clips enter the table when it is first
 * used, and later registrations replace or extend them. A source looks its clip up by name at
 * Play, holds the voice id the device returns, and remembers the volume, pitch and loop flag it
 * last sent. Later changes to those fields reach the device through Apply, which sends only what
 * differs.
 */
#include "platform/devices/audio.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "platform/base/log.h"
#include "platform/devices/devices.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_object.h"

namespace tt {
namespace {

// Twelve notes double the frequency: 69 gives 440 Hz, 81 gives 880 and 60 about 261.6.
float Midi(int note) {
    return 440.0f * std::exp2((float(note) - 69.0f) / 12.0f);
}

// The attack is not a parameter, so notes made here keep SynthNote's default of 0.005 s.
SynthNote Tone(Waveform wave, float start, float duration, float frequency, float volume,
               float endFrequency = 0, float release = 0.05f) {
    SynthNote n;
    n.wave = wave;
    n.start = start;
    n.duration = duration;
    n.frequency = frequency;
    n.endFrequency = endFrequency;
    n.volume = volume;
    n.release = release;
    return n;
}

// An eight-second loop: a triangle lead in eighths over a sine bass.
AudioClip ThemeClip() {
    AudioClip c{"theme", {}};
    const int lead[32] = {72, 76, 79, 76, 77, 81, 84, 81, 79, 83, 86, 83, 84, 79, 76, 72,
                          72, 74, 76, 79, 81, 79, 77, 76, 74, 77, 79, 83, 84, 79, 72, 72};
    // The last lead note ends at 7.75 + 0.2 + 0.05 = 8 s and the last bass note at 6 + 1.9 + 0.1 =
    // 8 s. Changing either tail changes the clip's length and so where the loop restarts.
    for (int i = 0; i < 32; ++i)
        c.notes.push_back(Tone(Waveform::Triangle, i * 0.25f, 0.2f, Midi(lead[i]), 0.22f));
    const int bass[4] = {48, 53, 55, 48};
    for (int i = 0; i < 4; ++i)
        c.notes.push_back(Tone(Waveform::Sine, i * 2.0f, 1.9f, Midi(bass[i]), 0.3f, 0, 0.1f));
    return c;
}

std::vector<AudioClip> BuiltInClips() {
    std::vector<AudioClip> clips;
    clips.push_back(ThemeClip());
    // The pitch rises from 400 to 900 Hz; halfway through the 0.08 s it is at 650 Hz.
    clips.push_back({"pop", {Tone(Waveform::Sine, 0, 0.08f, 400, 0.6f, 900, 0.04f)}});
    clips.push_back({"coin",
                     {Tone(Waveform::Square, 0, 0.07f, Midi(83), 0.3f),
                      Tone(Waveform::Square, 0.07f, 0.15f, Midi(88), 0.3f, 0, 0.08f)}});
    // Noise tones pass frequency 0, since WaveSample does not use the phase for them.
    clips.push_back({"hammer",
                     {Tone(Waveform::Noise, 0, 0.04f, 0, 0.5f, 0, 0.08f),
                      Tone(Waveform::Sine, 0, 0.06f, 160, 0.6f, 80, 0.06f)}});
    clips.push_back({"build",
                     {Tone(Waveform::Triangle, 0, 0.1f, Midi(67), 0.4f),
                      Tone(Waveform::Triangle, 0.1f, 0.12f, Midi(74), 0.4f, 0, 0.08f)}});
    clips.push_back({"click", {Tone(Waveform::Square, 0, 0.02f, 1200, 0.25f, 0, 0.02f)}});
    clips.push_back({"whoosh", {Tone(Waveform::Noise, 0, 0.3f, 0, 0.3f, 0, 0.15f)}});
    clips.push_back({"error",
                     {Tone(Waveform::Square, 0, 0.12f, 220, 0.3f),
                      Tone(Waveform::Square, 0.15f, 0.2f, 180, 0.3f, 0, 0.08f)}});
    // Action sounds: short, distinct in pitch and colour, so that a burst of
    // one action stays readable over another.
    clips.push_back({"drop",
                     {Tone(Waveform::Sine, 0, 0.06f, 260, 0.7f, 110, 0.05f),
                      Tone(Waveform::Noise, 0, 0.02f, 0, 0.2f, 0, 0.03f)}});
    clips.push_back({"sell",
                     {Tone(Waveform::Triangle, 0, 0.05f, Midi(79), 0.4f, 0, 0.03f),
                      Tone(Waveform::Square, 0.05f, 0.06f, Midi(86), 0.25f, 0, 0.08f),
                      Tone(Waveform::Square, 0.11f, 0.08f, Midi(91), 0.2f, 0, 0.1f)}});
    clips.push_back({"tick", {Tone(Waveform::Square, 0, 0.025f, Midi(84), 0.25f, 0, 0.03f)}});
    clips.push_back({"tile",
                     {Tone(Waveform::Triangle, 0, 0.04f, 330, 0.6f, 200, 0.05f),
                      Tone(Waveform::Noise, 0, 0.015f, 0, 0.25f, 0, 0.02f)}});
    clips.push_back({"stage",
                     {Tone(Waveform::Triangle, 0, 0.09f, Midi(72), 0.4f),
                      Tone(Waveform::Triangle, 0.09f, 0.09f, Midi(76), 0.4f),
                      Tone(Waveform::Triangle, 0.18f, 0.2f, Midi(79), 0.4f, 0, 0.15f)}});
    clips.push_back({"upgrade",
                     {Tone(Waveform::Square, 0, 0.25f, Midi(67), 0.2f, Midi(79), 0.05f),
                      Tone(Waveform::Triangle, 0.25f, 0.2f, Midi(84), 0.45f, 0, 0.15f)}});
    AudioClip fanfare{"fanfare", {}};
    const int chord[4] = {60, 64, 67, 72};
    // Notes enter 0.09 s apart and are shortened by the same amount, so the chord is held together
    // until 0.5 s and has faded out at 0.8 s.
    for (int i = 0; i < 4; ++i)
        fanfare.notes.push_back(
            Tone(Waveform::Triangle, i * 0.09f, 0.5f - i * 0.09f, Midi(chord[i]), 0.3f, 0, 0.3f));
    fanfare.notes.push_back(Tone(Waveform::Square, 0.36f, 0.35f, Midi(84), 0.15f, 0, 0.3f));
    clips.push_back(std::move(fanfare));
    return clips;
}

struct ClipTable {
    std::deque<AudioClip> clips;  // deque: pointers stay valid as it grows
    ClipTable() {
        for (AudioClip& c : BuiltInClips()) clips.push_back(std::move(c));
    }
};

// Built on the first call, so code that registers clips during static initialisation does not
// depend on the order of source files.
ClipTable& Table() {
    static ClipTable t;
    return t;
}

// The phase counts cycles, and only its fraction matters. The noise state belongs to the caller
// and advances by one step per noise sample.
float WaveSample(Waveform wave, double phase, uint32_t& noise) {
    double p = phase - std::floor(phase);
    switch (wave) {
        case Waveform::Sine:
            return float(std::sin(2.0 * double(kPi) * p));
        case Waveform::Square:
            return p < 0.5 ? 1.0f : -1.0f;
        case Waveform::Triangle:
            return float(4.0 * std::fabs(p - 0.5) - 1.0);
        case Waveform::Noise:
            noise = noise * 1664525u + 1013904223u;
            // The top 24 bits, 0 to 2^24 - 1, are scaled to run from -1 to just below 1.
            return float(noise >> 8) / float(1u << 23) - 1.0f;
    }
    return 0;
}

}  // namespace

// Notes may overlap and need not be sorted, so the latest end is searched for. Negative durations
// and releases count as zero, as in SynthesizeClip, and a clip without notes has length 0.
float AudioClip::length() const {
    float end = 0;
    for (const SynthNote& n : notes)
        end = std::max(end, n.start + std::max(0.0f, n.duration) + std::max(0.0f, n.release));
    return end;
}

void RegisterAudioClip(AudioClip clip) {
    for (AudioClip& c : Table().clips)
        if (c.name == clip.name) {
            // Assigned in place: pointers handed out by FindAudioClip stay valid but now show the
            // new notes.
            c = std::move(clip);
            return;
        }
    Table().clips.push_back(std::move(clip));
}

const AudioClip* FindAudioClip(std::string_view name) {
    for (const AudioClip& c : Table().clips)
        if (c.name == name) return &c;
    return nullptr;
}

std::vector<const AudioClip*> AllAudioClips() {
    std::vector<const AudioClip*> all;
    for (const AudioClip& c : Table().clips) all.push_back(&c);
    return all;
}

std::vector<float> SynthesizeClip(const AudioClip& clip, int sampleRate) {
    if (sampleRate <= 0) return {};
    const size_t count = size_t(std::ceil(double(clip.length()) * sampleRate));
    std::vector<float> out(count, 0.0f);
    // A fixed start value makes the same clip give the same samples on each call; the state runs
    // on from one noise note to the next.
    uint32_t noise = 22222;
    for (const SynthNote& n : clip.notes) {
        const float duration = std::max(0.0f, n.duration);
        const float release = std::max(0.0f, n.release);
        const size_t first = size_t(std::max(0.0f, n.start) * float(sampleRate));
        // The bound by count keeps rounding, or a note moved up from a negative start, from
        // writing past the buffer.
        const size_t last =
            std::min(count, first + size_t((duration + release) * float(sampleRate)));
        double phase = 0;
        for (size_t i = first; i < last; ++i) {
            float t = float(i - first) / float(sampleRate);
            float env = 1;
            if (n.attack > 0 && t < n.attack) env = t / n.attack;
            // This comes after the attack and overrides it. With duration 0.1 and release 0.05, t
            // = 0.125 gives a level of 0.5.
            if (t > duration) env = release > 0 ? std::max(0.0f, 1 - (t - duration) / release) : 0;
            float sweep = duration > 0 ? std::min(t / duration, 1.0f) : 1.0f;
            float f = n.endFrequency > 0 ? Lerp(n.frequency, n.endFrequency, sweep) : n.frequency;
            out[i] += WaveSample(n.wave, phase, noise) * env * Clamp01(n.volume);
            // Adding up the phase keeps the wave continuous while the frequency sweeps; computing
            // it as f * t would bend the pitch wrongly.
            phase += double(f) / sampleRate;
        }
    }
    // Overlapping notes are summed and can exceed full scale, so the mix is clipped at the end.
    for (float& s : out) s = Clamp(s, -1.0f, 1.0f);
    return out;
}

// --- AudioSource ----------------------------------------------------------

AudioDevice* AudioSource::device() const {
    return engine().devices().audio.get();
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        log::Warning("Audio source on " + object().path() +
                     " cannot play while it is inactive or disabled.");
        return;
    }
    const AudioClip* c = FindAudioClip(clip);
    if (!c) {
        log::Warning("Audio clip '" + clip + "' not found (audio source on " + object().path() +
                     ").");
        return;
    }
    // Stopping only after both checks means that a Play that fails leaves the current voice
    // running.
    Stop();
    // These record what the device was given, so that Apply can tell later changes from values
    // already in force.
    appliedVolume_ = Clamp01(volume);
    appliedPitch_ = Clamp(pitch, 0.01f, 10.0f);
    appliedLoop_ = loop;
    if (AudioDevice* d = device())
        voice_.id = d->Play(*c, appliedVolume_, appliedPitch_, appliedLoop_);
}

void AudioSource::Stop() {
    // Id 0 means no voice, which makes a second Stop do nothing.
    if (voice_.id == 0) return;
    if (AudioDevice* d = device()) d->Stop(voice_.id);
    voice_.id = 0;
}

bool AudioSource::isPlaying() const {
    // The id outlives a clip that ran to its end, so the device has to be asked.
    AudioDevice* d = voice_.id ? device() : nullptr;
    return d && d->IsPlaying(voice_.id);
}

float AudioSource::time() const {
    AudioDevice* d = voice_.id ? device() : nullptr;
    return d ? d->PlaybackTime(voice_.id) : 0.0f;
}

float AudioSource::clipLength() const {
    const AudioClip* c = FindAudioClip(clip);
    return c ? c->length() : 0.0f;
}

void AudioSource::SetVolume(float v) {
    volume = v;
    Apply();
}

void AudioSource::SetPitch(float p) {
    pitch = p;
    Apply();
}

void AudioSource::SetLoop(bool l) {
    loop = l;
    Apply();
}

// Compares clamped values: raising the volume from 1 to 1.5 sends nothing. Without a voice the
// fields simply wait for the next Play.
void AudioSource::Apply() {
    AudioDevice* d = voice_.id ? device() : nullptr;
    if (!d) return;
    float v = Clamp01(volume), p = Clamp(pitch, 0.01f, 10.0f);
    if (v != appliedVolume_) d->SetVolume(voice_.id, appliedVolume_ = v);
    if (p != appliedPitch_) d->SetPitch(voice_.id, appliedPitch_ = p);
    if (loop != appliedLoop_) d->SetLoop(voice_.id, appliedLoop_ = loop);
}

void AudioSource::OnEnable() {
    // Play refuses an inactive source, so the component must already count as enabled when this
    // runs.
    if (playOnEnable) Play();
}

void AudioSource::LateUpdate() {
    Apply();
}

void AudioSource::OnDisable() {
    Stop();
}

// Only the settings are visited; the voice and the applied values are playback state.
void AudioSource::Reflect(FieldVisitor& v) {
    Field(v, "clip", clip);
    Field(v, "volume", volume);
    Field(v, "pitch", pitch);
    Field(v, "loop", loop);
    Field(v, "playOnEnable", playOnEnable);
}

}  // namespace tt

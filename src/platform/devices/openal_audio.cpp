/*
 * Plays synthesised clips through OpenAL; in a build without it, a stub factory logs one line and
 * returns null. The factory opens the default device and makes its context current, which the al
 * calls that follow rely on, then hands both to the audio object. Play finds or makes the clip's
 * buffer, attaches a new source to it and returns a voice id, by which the other calls look the
 * source up. Sources that have run out stay in the voice table until a later Play, a Stop or the
 * destructor removes them.
 */
#include "platform/devices/openal_audio.h"

#include "platform/base/log.h"

#ifdef THUMBTOWN_HAVE_OPENAL
#include <al.h>
#include <alc.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>
#endif

namespace tt {

#ifndef THUMBTOWN_HAVE_OPENAL

bool OpenAlBuiltIn() {
    return false;
}

std::unique_ptr<AudioDevice> MakeOpenAlAudio() {
    log::Info("Audio: this build has no OpenAL; sounds are silent.");
    return nullptr;
}

#else

namespace {

constexpr int kSampleRate = 44100;
constexpr size_t kMaxVoices = 64;  // OpenAL Soft's default source limit is 256; leave room

class OpenAlAudio final : public AudioDevice {
public:
    OpenAlAudio(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {
        // Needs the context to be current already, since loading buffers makes al calls.
        for (const AudioClip* c : AllAudioClips()) BufferFor(*c);
    }

    // Tears down in order of dependence: sources before the buffers they use, then the context,
    // which must not be current when it is destroyed, and the device last.
    ~OpenAlAudio() override {
        for (auto& [id, source] : voices_) {
            alSourceStop(source);
            alDeleteSources(1, &source);
        }
        for (auto& [name, buffer] : buffers_) alDeleteBuffers(1, &buffer.id);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    // Returns 0, which is no voice's id, when the clip gives no buffer, the voice table is full or
    // OpenAL has no source to give.
    VoiceId Play(const AudioClip& clip, float volume, float pitch, bool loop) override {
        ALuint buffer = BufferFor(clip);
        if (!buffer) return 0;
        // Ended voices are cleared before the count, so only sources that have not stopped use up
        // the limit.
        Reclaim();
        if (voices_.size() >= kMaxVoices) {
            // The flag is not reset, so a crowded game logs this once per device, not once per
            // skipped sound.
            if (!warnedFull_)
                log::Warning("Audio: too many sounds at once; " + clip.name + " is skipped.");
            warnedFull_ = true;
            return 0;
        }
        // Reading the error also clears it, so the check below sees only what alGenSources did.
        alGetError();
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) return 0;
        alSourcei(source, AL_BUFFER, ALint(buffer));
        alSourcef(source, AL_GAIN, volume);
        alSourcef(source, AL_PITCH, pitch);
        alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        alSourcePlay(source);
        VoiceId id = next_++;
        voices_[id] = source;
        return id;
    }

    void Stop(VoiceId voice) override {
        auto it = voices_.find(voice);
        if (it == voices_.end()) return;
        alSourceStop(it->second);
        alDeleteSources(1, &it->second);
        voices_.erase(it);
    }

    // Being in the table is not enough: a sound that has run out is still listed, so the source
    // itself is asked.
    bool IsPlaying(VoiceId voice) const override {
        auto it = voices_.find(voice);
        if (it == voices_.end()) return false;
        ALint state = AL_STOPPED;
        alGetSourcei(it->second, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }

    // The offset is a position in the clip: it starts over with each loop, and at pitch 2 it moves
    // two seconds per real second.
    float PlaybackTime(VoiceId voice) const override {
        auto it = voices_.find(voice);
        if (it == voices_.end()) return 0;
        ALfloat seconds = 0;
        alGetSourcef(it->second, AL_SEC_OFFSET, &seconds);
        return seconds;
    }

    void SetVolume(VoiceId voice, float volume) override {
        if (auto it = voices_.find(voice); it != voices_.end())
            alSourcef(it->second, AL_GAIN, volume);
    }
    void SetPitch(VoiceId voice, float pitch) override {
        if (auto it = voices_.find(voice); it != voices_.end())
            alSourcef(it->second, AL_PITCH, pitch);
    }
    void SetLoop(VoiceId voice, bool loop) override {
        if (auto it = voices_.find(voice); it != voices_.end())
            alSourcei(it->second, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    }

private:
    struct Buffer {
        ALuint id = 0;
        size_t notes = 0;  // a re-registered clip with other notes is made again
        float length = 0;
    };

    // Reuses the buffer kept under the clip's name while note count and length both match;
    // otherwise synthesises the clip. A result of 0 means there is nothing to play.
    ALuint BufferFor(const AudioClip& clip) {
        auto it = buffers_.find(clip.name);
        if (it != buffers_.end() && it->second.notes == clip.notes.size() &&
            it->second.length == clip.length())
            return it->second.id;
        std::vector<float> samples = SynthesizeClip(clip, kSampleRate);
        if (samples.empty()) return 0;
        std::vector<int16_t> pcm(samples.size());
        // Scales to 16 bits and cuts off the fraction, so 1.0 becomes 32767 and 0.5 becomes 16383.
        // Samples have to lie within -1 to 1 to fit.
        std::transform(samples.begin(), samples.end(), pcm.begin(),
                       [](float s) { return int16_t(s * 32767.0f); });
        alGetError();
        ALuint id = 0;
        alGenBuffers(1, &id);
        alBufferData(id, AL_FORMAT_MONO16, pcm.data(), ALsizei(pcm.size() * sizeof(int16_t)),
                     kSampleRate);
        // One check covers both creating and filling the buffer. On failure the table is left as
        // it was, so a later Play tries again.
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &id);
            log::Warning("Audio: clip " + clip.name + " could not be loaded.");
            return 0;
        }
        if (it != buffers_.end()) {
            // Voices still on the old buffer keep it alive in OpenAL until they stop.
            alDeleteBuffers(1, &it->second.id);
        }
        buffers_[clip.name] = {id, clip.notes.size(), clip.length()};
        return id;
    }

    // Looping voices do not stop by themselves, so they stay here until Stop or SetLoop ends them.
    void Reclaim() {
        for (auto it = voices_.begin(); it != voices_.end();) {
            ALint state = AL_STOPPED;
            alGetSourcei(it->second, AL_SOURCE_STATE, &state);
            if (state == AL_STOPPED) {
                alDeleteSources(1, &it->second);
                it = voices_.erase(it);
            } else {
                ++it;
            }
        }
    }

    ALCdevice* device_;
    ALCcontext* context_;
    std::unordered_map<std::string, Buffer> buffers_;
    std::unordered_map<VoiceId, ALuint> voices_;
    VoiceId next_ = 1;
    bool warnedFull_ = false;
};

}  // namespace

bool OpenAlBuiltIn() {
    return true;
}

std::unique_ptr<AudioDevice> MakeOpenAlAudio() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        log::Info("Audio: no sound device could be opened; sounds are silent.");
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    // The context must be current before the constructor runs; on failure whatever was opened is
    // released here, as no object owns it yet.
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        log::Info("Audio: the sound device would not start; sounds are silent.");
        return nullptr;
    }
    return std::make_unique<OpenAlAudio>(device, context);
}

#endif

}  // namespace tt

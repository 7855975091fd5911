#include "feedback/audio_manager.h"

#include "core/game_manager.h"
#include "platform/base/log.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"

namespace tt {

namespace {
const std::vector<std::string> kPlayModeNames = {"Once", "Overwrite", "Wait", "Duplicate"};

// Plays `source` once the play in progress has ended (at the earliest next frame).
Routine PlayAfterCurrent(Handle<AudioSource> source) {
    co_await WaitWhile([source] { return source && source->isPlaying(); });
    if (source) source->Play();
}

// Removes a duplicate's temporary object once its one play has ended.
Routine RemoveWhenSilent(Handle<AudioSource> source) {
    co_await WaitWhile([source] { return source && source->isPlaying(); });
    if (source) source->scene().Destroy(&source->object());
}

void CopySettings(const Sound& sound, AudioSource& source, float volume) {
    source.clip = sound.clip;
    source.volume = volume;
    source.pitch = sound.pitch;
    source.loop = sound.loop;
    source.playOnEnable = false;
}
}  // namespace

void Sound::Reflect(FieldVisitor& v) {
    EnumField(v, "soundPlayMode", soundPlayMode, kPlayModeNames);
    Field(v, "name", name);
    Field(v, "clip", clip);
    Field(v, "volume", volume);
    Field(v, "pitch", pitch);
    Field(v, "loop", loop);
}

void AudioManager::Reflect(FieldVisitor& v) {
    Field(v, "musicName", musicName);
    Field(v, "SoundMuted", SoundMuted);
    Field(v, "MusicMuted", MusicMuted);
    Field(v, "sounds", sounds);
}

Sound* AudioManager::FindSound(std::string_view soundName) {
    for (Sound& s : sounds)
        if (s.name == soundName) return &s;
    log::Warning("Sound " + std::string(soundName) + " not found!");
    return nullptr;
}

void AudioManager::SetupSources() {
    GameManager* owner = GameManager::instance.get();
    if (!owner) {
        log::Warning("AudioManager: no GameManager to carry the audio sources");
        return;
    }
    for (Sound& s : sounds) {
        if (!FindAudioClip(s.clip))
            log::Warning("Sound " + s.name + ": unknown audio clip \"" + s.clip + "\"");
        AudioSource* source =
            s.source ? s.source.get() : owner->object().AddComponent<AudioSource>();
        CopySettings(s, *source, s.volume);
        s.source = source;
    }
    PlayAudio(musicName);
}

void AudioManager::PlayAudio(const std::string& soundName) {
    Sound* s = FindSound(soundName);
    if (!s) return;
    if (!s->source) {
        log::Warning("Sound " + soundName + " asked for before the sources were set up");
        return;
    }
    switch (s->soundPlayMode) {
        case SoundPlayMode::Once:
            if (s->onceDone) return;
            s->onceDone = true;
            s->source->Play();
            break;
        case SoundPlayMode::Overwrite:
            s->source->Play();
            break;
        case SoundPlayMode::Wait:
            if (GameManager* owner = GameManager::instance.get())
                owner->StartRoutine(PlayAfterCurrent(s->source));
            break;
        case SoundPlayMode::Duplicate: {
            GameManager* owner = GameManager::instance.get();
            if (!owner) return;
            // A muted sound stays muted on its duplicates too.
            const bool muted = s->name == musicName ? MusicMuted : SoundMuted;
            SceneObject* temp =
                owner->scene().CreateObject(s->name + " (duplicate)", &owner->object());
            auto* source = temp->AddComponent<AudioSource>();
            CopySettings(*s, *source, muted ? 0.0f : s->volume);
            source->Play();
            owner->StartRoutine(RemoveWhenSilent(source));
            break;
        }
    }
}

void AudioManager::StopAudio(const std::string& soundName) {
    Sound* s = FindSound(soundName);
    if (s && s->source) s->source->Stop();
}

void AudioManager::ToggleMusic() {
    Sound* music = FindSound(musicName);
    if (!music) return;  // the warning is enough: a level without music plays on
    if (MusicMuted) {
        if (music->source) music->source->SetVolume(music->volume);
        MusicMuted = false;
    } else {
        if (music->source) music->source->SetVolume(0);
        MusicMuted = true;
    }
}

void AudioManager::ToggleSounds() {
    for (Sound& s : sounds) {
        if (s.name == musicName || !s.source) continue;
        s.source->SetVolume(SoundMuted ? s.volume : 0.0f);
    }
    SoundMuted = !SoundMuted;
}

}  // namespace tt

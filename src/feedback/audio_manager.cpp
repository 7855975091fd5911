/*
 * Turns play requests by name into calls on AudioSource components. SetupSources comes first: it
 * gives each listed sound a source on GameManager's object and starts the music; before that
 * PlayAudio only warns. A request then finds its Sound, works out a pitch and branches on the play
 * mode, where Wait and Duplicate leave the rest to routines run by GameManager. Mute flags and the
 * player's volumes meet in EffectiveVolume, so a change to either must be stored before volumes
 * are worked out again.
 */
#include "feedback/audio_manager.h"

#include <algorithm>

#include "core/game_manager.h"
#include "platform/base/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"

namespace tt {

namespace {
// One name for each SoundPlayMode value, in the enum's order from 0 to 3.
const std::vector<std::string> kPlayModeNames = {"Once", "Overwrite", "Wait", "Duplicate"};

// Plays `source` once the play in progress has ended (at the earliest next frame).
Routine PlayAfterCurrent(Handle<AudioSource> source) {
    // The handle is captured by value because the condition is tested again after PlayAudio has
    // returned. An empty handle ends the wait, so a source that has gone cannot hold the routine.
    co_await WaitWhile([source] { return source && source->isPlaying(); });
    if (source) source->Play();
}

// Removes a duplicate's temporary object once its one play has ended.
Routine RemoveWhenSilent(Handle<AudioSource> source) {
    co_await WaitWhile([source] { return source && source->isPlaying(); });
    // Destroys the whole object, not just the source, since PlayAudio made it for this one play.
    if (source) source->scene().Destroy(&source->object());
}

// The volume is passed in because sound.volume is only the level's share, before muting and the
// player's scale.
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
    Field(v, "maxVoices", maxVoices);
}

void AudioManager::Reflect(FieldVisitor& v) {
    Field(v, "musicName", musicName);
    Field(v, "SoundMuted", SoundMuted);
    Field(v, "MusicMuted", MusicMuted);
    Field(v, "sounds", sounds);
}

// The first match wins, so a later entry with the same name is out of reach. The pointer leads
// into the sounds vector and must not be kept while entries are added or removed.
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
        // A source from an earlier call is reused, so a second setup refreshes its settings
        // instead of adding another component.
        AudioSource* source =
            s.source ? s.source.get() : owner->object().AddComponent<AudioSource>();
        CopySettings(s, *source, EffectiveVolume(s));
        s.source = source;
    }
    // Comes after the loop because PlayAudio needs the music's source to exist.
    PlayAudio(musicName);
}

void AudioManager::PlayAudio(const std::string& soundName) {
    PlayAudio(soundName, 1.0f);
}

void AudioManager::PlayAudio(const std::string& soundName, float pitchScale) {
    Sound* s = FindSound(soundName);
    if (!s) return;
    if (!s->source) {
        log::Warning("Sound " + soundName + " asked for before the sources were set up");
        return;
    }
    // The product is held to 0.1..3: a pitch of 1.5 scaled by 2.5 gives 3.75 and plays at 3.
    const float pitch = std::clamp(s->pitch * pitchScale, 0.1f, 3.0f);
    // Duplicate leaves the shared source alone; its temporary source gets the pitch further down.
    if (s->soundPlayMode != SoundPlayMode::Duplicate) s->source->pitch = pitch;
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
            // Two plays begun in one frame are the same wave in step: the second
            // adds nothing to hear but twice the loudness.
            const uint64_t frame = owner->engine().time().frameCount();
            // The starting value UINT64_MAX matches no real frame, so the first request passes.
            if (s->lastDuplicateFrame == frame) return;
            // Ended and destroyed plays are dropped before counting, so the limit sees only what
            // still sounds. With maxVoices 3 and three sounding, a fourth request is discarded,
            // not queued.
            std::erase_if(s->voices,
                          [](const Handle<AudioSource>& v) { return !v || !v->isPlaying(); });
            if (s->maxVoices > 0 && int(s->voices.size()) >= s->maxVoices) return;
            s->lastDuplicateFrame = frame;
            // A muted sound stays muted on its duplicates too.
            if (s->duplicateName.empty()) s->duplicateName = s->name + " (duplicate)";
            SceneObject* temp = owner->scene().CreateObject(s->duplicateName, &owner->object());
            auto* source = temp->AddComponent<AudioSource>();
            CopySettings(*s, *source, EffectiveVolume(*s));
            // Must follow CopySettings, which writes the sound's unscaled pitch.
            source->pitch = pitch;
            source->Play();
            s->voices.emplace_back(source);
            owner->StartRoutine(RemoveWhenSilent(source));
            break;
        }
    }
}

// Searches the list itself because FindSound would warn about a missing name.
void AudioManager::PlayIfListed(const std::string& soundName, float pitchScale) {
    for (const Sound& s : sounds)
        if (s.name == soundName) {
            // A level loaded without its manager started (a bare test scene) has no sources.
            if (s.source) PlayAudio(soundName, pitchScale);
            return;
        }
}

// Stops the sound's own source; plays that Duplicate mode put on temporary sources are not
// touched.
void AudioManager::StopAudio(const std::string& soundName) {
    Sound* s = FindSound(soundName);
    if (s && s->source) s->source->Stop();
}

void AudioManager::ToggleMusic() {
    Sound* music = FindSound(musicName);
    if (!music) return;  // the warning is enough: a level without music plays on
    if (MusicMuted) {
        // Cleared before the volume is worked out, as EffectiveVolume returns 0 while the flag is
        // set. Only the volume changes here; the source is neither stopped nor restarted.
        MusicMuted = false;
        if (music->source) music->source->SetVolume(EffectiveVolume(*music));
    } else {
        if (music->source) music->source->SetVolume(0);
        MusicMuted = true;
    }
}

void AudioManager::ToggleSounds() {
    SoundMuted = !SoundMuted;
    for (Sound& s : sounds) {
        // The music is skipped because it follows MusicMuted alone.
        if (s.name == musicName || !s.source) continue;
        s.source->SetVolume(EffectiveVolume(s));
    }
}

// A sound at level volume 0.8 with the player's scale at 0.5 plays at 0.4; the mute flag of its
// group overrides both.
float AudioManager::EffectiveVolume(const Sound& sound) const {
    const bool music = sound.name == musicName;
    if (music ? MusicMuted : SoundMuted) return 0;
    return sound.volume * (music ? musicVolumeScale : soundVolumeScale);
}

// The scales are kept even while muted or before any source exists; ToggleMusic, ToggleSounds and
// SetupSources pick them up later through EffectiveVolume.
void AudioManager::SetVolumeScales(float music, float sound) {
    musicVolumeScale = std::clamp(music, 0.0f, 1.0f);
    soundVolumeScale = std::clamp(sound, 0.0f, 1.0f);
    for (Sound& s : sounds)
        if (s.source) s.source->SetVolume(EffectiveVolume(s));
}

}  // namespace tt

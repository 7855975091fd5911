// Named sounds: the level lists them, game code asks for them by name, and
// each play request is handled by the sound's play mode. The music is one of
// the sounds, named by musicName. Held by GameManager, whose object carries
// the audio sources and runs the waiting routines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/handle.h"
#include "platform/devices/audio.h"
#include "platform/scene/reflection.h"

namespace tt {

// How a play request is handled when the sound may already be playing.
enum class SoundPlayMode : int {
    Once = 0,       // plays the first time it is asked for in a run, never again
    Overwrite = 1,  // plays from the start, cutting off a play in progress
    Wait = 2,       // plays once the play in progress has ended
    Duplicate = 3,  // plays on a temporary source of its own, over any play in progress
};

struct Sound {
    SoundPlayMode soundPlayMode = SoundPlayMode::Overwrite;
    std::string name;  // lookup name
    std::string clip;  // audio clip name
    float volume = 1;  // 0..1
    float pitch = 1;   // 0.1..3
    bool loop = false;
    Handle<AudioSource> source;  // the sound's own player, made by SetupSources
    bool onceDone = false;       // played once already (Once); lives for one run
    std::string duplicateName;   // the name of its Duplicate plays' objects, made once
    // Duplicate: how many of its plays may sound at once (0: no limit). A burst
    // of the same short clip sums past full scale and the device clips it.
    int maxVoices = 0;
    std::vector<Handle<AudioSource>> voices;   // its Duplicate plays still sounding
    uint64_t lastDuplicateFrame = UINT64_MAX;  // the frame its latest Duplicate play began

    void Reflect(FieldVisitor& v);
};

struct AudioManager {
    std::string musicName = "theme";  // the sound that is the background music
    bool SoundMuted = false;          // every sound but the music is silenced
    bool MusicMuted = false;
    std::vector<Sound> sounds;
    float musicVolumeScale = 1;  // the player's music volume, 0..1 (not level data)
    float soundVolumeScale = 1;  // the player's sound volume, 0..1 (not level data)

    void SetupSources();  // one source per sound on GameManager's object, then the music
    void PlayAudio(const std::string& soundName);                    // by the sound's play mode
    void PlayAudio(const std::string& soundName, float pitchScale);  // ... at a changed pitch
    // An action's sound: as PlayAudio, but a level that lists no such sound
    // (a test level, a level without action sounds) stays silent without a warning.
    void PlayIfListed(const std::string& soundName, float pitchScale = 1.0f);
    void StopAudio(const std::string& soundName);
    void ToggleMusic();                               // mutes or restores the music
    void ToggleSounds();                              // mutes or restores every other sound
    void SetVolumeScales(float music, float sound);   // the player's volumes, applied at once
    float EffectiveVolume(const Sound& sound) const;  // level volume x player volume, 0 when muted

    Sound* FindSound(
        std::string_view soundName);  // first with that name; null, with a warning, when none

    void Reflect(FieldVisitor& v);
};

}  // namespace tt

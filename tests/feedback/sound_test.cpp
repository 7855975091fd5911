/*
 * Checks the play modes of named sounds and the two mute switches. The fixture registers a clip of
 * known length, Start() puts the given sounds into a game manager and steps once, and the tests
 * then ask for sounds and step frames. Results are read from the recorded "Play" events and from
 * the audio sources themselves. At 60 frames a second the clip lasts 30 frames, so a wait of 40 is
 * past its end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_types.h"
#include "core/game_manager.h"
#include "feedback/audio_manager.h"
#include "level/registry.h"
#include "platform/base/log.h"
#include "platform/devices/audio.h"
#include "platform/devices/devices.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"

namespace tt {
namespace {

// Half a second long, so a play's end falls on a known frame.
constexpr const char* kClip = "test_half_second";

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterPlatformTypes();
        RegisterGameTypes();
        SynthNote note;
        note.duration = 0.5f;
        // Without attack and release the note adds no time of its own, and the clip is exactly as
        // long as its duration.
        note.release = 0;
        note.attack = 0;
        RegisterAudioClip({kClip, {note}});
        log::Clear();
    }

    // A GameManager whose Start sets up `sounds`; the music is "music".
    AudioManager& Start(std::vector<Sound> sounds) {
        SceneObject* o = engine.scene().CreateObject("GameManager");
        gm = o->AddComponent<GameManager>();
        gm->audioManager.musicName = "music";
        gm->audioManager.sounds = std::move(sounds);
        engine.Step();
        return gm->audioManager;
    }

    static Sound Named(std::string name, SoundPlayMode mode, float volume = 0.8f) {
        Sound s;
        s.name = std::move(name);
        s.clip = kClip;
        s.soundPlayMode = mode;
        s.volume = volume;
        return s;
    }

    // The pointers lead into the engine's own event list, so use them before the next step or play
    // and call Plays() again afterwards.
    std::vector<const DeviceEvent*> Plays() {
        std::vector<const DeviceEvent*> out;
        for (const DeviceEvent& e : engine.devices().events)
            if (e.device == "audio" && e.call == "Play") out.push_back(&e);
        return out;
    }

    // Counts the child objects that carry a source. The sounds' regular sources sit on the
    // GameManager object itself and are not included.
    size_t Duplicates() const {
        size_t n = 0;
        for (const auto& child : gm->object().children())
            if (child->GetComponent<AudioSource>()) ++n;
        return n;
    }

    Engine engine;
    GameManager* gm = nullptr;
};

TEST_F(SoundTest, set_up_gives_each_sound_a_silent_source_and_starts_the_music) {
    Sound music = Named("music", SoundPlayMode::Overwrite, 0.4f);
    music.loop = true;
    AudioManager& audio = Start({Named("a", SoundPlayMode::Overwrite), music});
    ASSERT_TRUE(audio.sounds[0].source);
    ASSERT_TRUE(audio.sounds[1].source);
    EXPECT_EQ(&audio.sounds[0].source->object(), &gm->object());
    EXPECT_FALSE(audio.sounds[0].source->isPlaying());
    EXPECT_TRUE(audio.sounds[1].source->isPlaying());
    EXPECT_TRUE(audio.sounds[1].source->loop);
    ASSERT_EQ(Plays().size(), 1u);
    // The recorded value is the volume at which the play started, here the music's own 0.4.
    EXPECT_FLOAT_EQ(Plays()[0]->value, 0.4f);
    EXPECT_EQ(log::CountAtLeast(LogLevel::Warning), 0u);
}

TEST_F(SoundTest, a_once_sound_asked_for_twice_plays_once_and_again_in_the_next_run) {
    for (int run = 0; run < 2; ++run) {
        // A new engine for each run shows that the memory of having played ends with the run. If
        // it were kept for the whole process, the second run would count 0 plays.
        Engine next;  // a fresh start of the game
        SceneObject* o = next.scene().CreateObject("GameManager");
        auto* manager = o->AddComponent<GameManager>();
        manager->audioManager.musicName = "music";
        manager->audioManager.sounds = {Named("once", SoundPlayMode::Once)};
        next.Step();
        manager->audioManager.PlayAudio("once");
        // The clip has ended by now, so the second request is refused because the sound has played
        // once, not because it is still sounding.
        next.StepFrames(40);
        manager->audioManager.PlayAudio("once");
        next.StepFrames(2);
        size_t plays = 0;
        for (const DeviceEvent& e : next.devices().events) plays += e.call == "Play";
        EXPECT_EQ(plays, 1u) << "run " << run;
    }
}

TEST_F(SoundTest, an_overwrite_sound_restarts_while_playing) {
    AudioManager& audio = Start({Named("hit", SoundPlayMode::Overwrite)});
    audio.PlayAudio("hit");
    engine.StepFrames(12);
    AudioSource& source = *audio.sounds[0].source;
    // 12 frames are 0.2 s, well into the clip, so a time of 0 after the second request can only
    // come from a restart.
    EXPECT_GT(source.time(), 0.15f);
    audio.PlayAudio("hit");
    EXPECT_EQ(source.time(), 0.0f);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(Plays().size(), 2u);
}

TEST_F(SoundTest, a_wait_sound_plays_next_frame_when_silent_and_right_after_its_end_when_busy) {
    AudioManager& audio = Start({Named("build", SoundPlayMode::Wait)});
    audio.PlayAudio("build");
    // A waiting sound does not start inside PlayAudio(), even when it is silent. The play comes
    // with the next frame.
    EXPECT_EQ(Plays().size(), 0u);
    engine.Step();
    ASSERT_EQ(Plays().size(), 1u);

    audio.PlayAudio("build");  // asked for while it plays
    AudioSource& source = *audio.sounds[0].source;
    int frames = 0;
    // The limit of 60 frames ends the loop if the second play never comes, and the ASSERT after it
    // then reports that.
    while (Plays().size() == 1 && frames < 60) {
        EXPECT_TRUE(source.isPlaying()) << "silent for a frame before the waiting play";
        engine.Step();
        ++frames;
    }
    ASSERT_EQ(Plays().size(), 2u);
    // The first play lasts half a second; the second starts in the frame it ends.
    EXPECT_NEAR(frames / 60.0f, 0.5f, 1.5f / 60.0f);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_LT(source.time(), 1.0f / 60.0f);
}

TEST_F(SoundTest, duplicate_plays_sound_together_and_their_temporary_sources_go_afterwards) {
    AudioManager& audio = Start({Named("pop", SoundPlayMode::Duplicate)});
    audio.PlayAudio("pop");
    engine.StepFrames(6);
    audio.PlayAudio("pop");
    // No step lies between the request and this check, so a duplicate gets its object and starts
    // playing inside PlayAudio().
    EXPECT_EQ(Duplicates(), 2u);
    EXPECT_EQ(Plays().size(), 2u);
    EXPECT_FALSE(audio.sounds[0].source->isPlaying());  // the sound's own source stays silent
    for (const auto& child : gm->object().children()) {
        auto* source = child->GetComponent<AudioSource>();
        EXPECT_TRUE(source->isPlaying());
        EXPECT_FLOAT_EQ(source->volume, 0.8f);
    }
    // The later copy has 30 frames to play, so both are over and their child objects must be gone.
    engine.StepFrames(40);
    EXPECT_EQ(Duplicates(), 0u);
}

TEST_F(SoundTest,
       duplicates_asked_for_in_one_frame_start_one_play_and_max_voices_bounds_those_sounding) {
    Sound pop = Named("pop", SoundPlayMode::Duplicate);
    // Two separate limits apply: one new play per sound in a frame, and at most maxVoices playing
    // together.
    pop.maxVoices = 2;
    AudioManager& audio = Start({pop, Named("free", SoundPlayMode::Duplicate)});
    audio.PlayAudio("pop");
    audio.PlayAudio("pop");  // the same wave in step with the first: only louder
    EXPECT_EQ(Plays().size(), 1u);
    engine.Step();
    audio.PlayAudio("pop");
    engine.Step();
    audio.PlayAudio("pop");  // two sound already
    EXPECT_EQ(Plays().size(), 2u);
    engine.StepFrames(40);  // both have ended: room again
    audio.PlayAudio("pop");
    EXPECT_EQ(Plays().size(), 3u);
    for (int frame = 0; frame < 5; ++frame) {  // no bound by default
        audio.PlayAudio("free");
        engine.Step();
    }
    // Three plays of "pop" and five of "free" make 8. The five start one frame apart and overlap,
    // so a default limit below five would show here.
    EXPECT_EQ(Plays().size(), 8u);
}

TEST_F(SoundTest, toggling_sounds_twice_restores_each_volume_and_leaves_the_music_alone) {
    AudioManager& audio = Start({Named("a", SoundPlayMode::Overwrite, 0.3f),
                                 Named("b", SoundPlayMode::Overwrite, 0.7f),
                                 Named("music", SoundPlayMode::Overwrite, 0.5f)});
    audio.ToggleSounds();
    EXPECT_TRUE(audio.SoundMuted);
    // Muting sets the source volume to 0, and the entry named as the music is passed over. Three
    // different volumes show that each source gets its own back, not a common value.
    EXPECT_EQ(audio.sounds[0].source->volume, 0.0f);
    EXPECT_EQ(audio.sounds[1].source->volume, 0.0f);
    EXPECT_FLOAT_EQ(audio.sounds[2].source->volume, 0.5f);
    audio.ToggleSounds();
    EXPECT_FALSE(audio.SoundMuted);
    EXPECT_FLOAT_EQ(audio.sounds[0].source->volume, 0.3f);
    EXPECT_FLOAT_EQ(audio.sounds[1].source->volume, 0.7f);
    EXPECT_FLOAT_EQ(audio.sounds[2].source->volume, 0.5f);
}

TEST_F(SoundTest, toggling_the_music_mutes_it_and_brings_back_its_own_volume) {
    AudioManager& audio = Start({Named("a", SoundPlayMode::Overwrite, 0.3f),
                                 Named("music", SoundPlayMode::Overwrite, 0.5f)});
    audio.ToggleMusic();
    EXPECT_TRUE(audio.MusicMuted);
    EXPECT_EQ(audio.sounds[1].source->volume, 0.0f);
    EXPECT_FLOAT_EQ(audio.sounds[0].source->volume, 0.3f);
    audio.ToggleMusic();
    EXPECT_FALSE(audio.MusicMuted);
    // The volume returns to the 0.5 given for this sound, not to 1.
    EXPECT_FLOAT_EQ(audio.sounds[1].source->volume, 0.5f);
}

TEST_F(SoundTest, a_duplicate_of_a_muted_sound_is_silent_too) {
    AudioManager& audio = Start({Named("pop", SoundPlayMode::Duplicate)});
    audio.ToggleSounds();
    audio.PlayAudio("pop");
    // A muted duplicate still starts and is recorded as a play. Only its volume is 0, taken over
    // from the muted sound.
    ASSERT_EQ(Plays().size(), 1u);
    EXPECT_EQ(Plays()[0]->value, 0.0f);
}

TEST_F(SoundTest, toggling_music_that_has_no_sound_warns_and_changes_nothing) {
    AudioManager& audio = Start({Named("a", SoundPlayMode::Overwrite, 0.3f)});
    // Cleared after Start(), so only the toggle's own warning is counted.
    log::Clear();
    audio.ToggleMusic();
    EXPECT_FALSE(audio.MusicMuted);
    EXPECT_FLOAT_EQ(audio.sounds[0].source->volume, 0.3f);
    ASSERT_EQ(log::Lines().size(), 1u);
    EXPECT_EQ(log::Lines()[0].text, "Sound music not found!");
}

}  // namespace
}  // namespace tt

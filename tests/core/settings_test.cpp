/*
 * Checks that player settings take effect at once, are written to a save file, and come back when
 * a new engine opens the same file. The fixture builds a small scene with a game manager, two
 * sounds, a settings component and an on-screen joystick, then steps one frame so the components
 * start. Tests change values through the setters or write them straight to the store, call
 * Restart() to simulate a new launch, and read the effect on the audio, haptic, joystick, UI and
 * camera objects. Restart() refills the scene pointers, so a pointer copied before it must not be
 * used after it.
 */
#include "core/settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/game_types.h"
#include "camera/orbicam_controller.h"
#include "core/game_manager.h"
#include "core/save_system_manager.h"
#include "level/registry.h"
#include "platform/base/log.h"
#include "platform/camera/camera_noise.h"
#include "platform/camera/virtual_camera.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/store/sqlite_store.h"
#include "platform/ui/input.h"
#include "platform/ui/joystick.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_elements.h"
#include "support/test_folder.h"

namespace tt {
namespace {

// A game on a real save file; Restart() builds a fresh engine on the same file.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Types are registered before Restart() because that call already creates components. The
        // log is cleared here and not in Restart(), so a test's warning count also covers its
        // later restarts.
        RegisterPlatformTypes();
        RegisterGameTypes();
        log::Clear();
        dir_ = testsupport::FreshTestFolder("settings_test");
        Restart();
    }
    void TearDown() override {
        // The engine goes first because it holds the open store on the save file inside this
        // folder.
        engine_.reset();
        std::filesystem::remove_all(dir_);
    }

    void Restart() {
        // The old engine is destroyed before the new one is made, so two stores never have the
        // save file open at the same time.
        engine_.reset();
        engine_ = std::make_unique<Engine>();
        StoreOpenResult opened = OpenSqliteStore((dir_ / "save.sqlite").string());
        // ASSERT leaves only this function, not the test that called it, and needs a function
        // returning void.
        ASSERT_TRUE(opened.error.empty()) << opened.error;
        engine_->SetStore(std::move(opened.store));
        Scene& scene = engine_->scene();
        // Waking is held back while the scene is put together, so the sounds, volumes and joystick
        // fields set below are in place before the components wake.
        scene.SuspendWaking();
        SceneObject* gmObject = scene.CreateObject("GameManager");
        gm_ = gmObject->AddComponent<GameManager>();
        Sound music;
        music.name = "theme";
        music.clip = "theme";
        music.volume = 0.5f;
        Sound pop;
        pop.name = "pop";
        pop.clip = "pop";
        pop.volume = 0.8f;
        // Tests use these positions: sounds[0] is the music at 0.5 and sounds[1] the effect at
        // 0.8. "theme" is also the name the audio manager looks for when no music name is set.
        gm_->audioManager.sounds = {music, pop};
        settings_ = scene.CreateObject("Settings")->AddComponent<Settings>();
        BuildJoystick(scene);
        scene.ResumeWaking();
        // The first frame applies the stored settings, so tests can check the results right after
        // Restart().
        engine_->Step();
    }

    // A screen-space canvas of 1000 x 1000 units on a 1000 x 1000 pixel screen,
    // whose lower half catches joystick drags.
    void BuildJoystick(Scene& scene) {
        SceneObject* canvas = scene.CreateObject("Canvas");
        Canvas* c = canvas->AddComponent<Canvas>();
        c->referenceResolution = {1000, 1000};
        SceneObject* area = scene.CreateObject("Joystick", canvas);
        UiRect* rect = area->AddComponent<UiRect>();
        // Anchors count y upwards, so 0 to 0.5 is the lower half of the canvas. Pointer positions
        // count y downwards, which makes that area pixel rows 500 to 1000, and the tests press at
        // 800 or 850.
        rect->anchorMin = {0, 0};
        rect->anchorMax = {1, 0.5f};
        rect->size = {0, 0};
        joystick_ = area->AddComponent<Joystick>();
        // With one unit per pixel, a drag of 100 pixels gives a full axis of 1. A dead zone of 0
        // lets the smallest drags through.
        joystick_->handleRange = 100;
        joystick_->deadZone = 0;
        engine_->input().SetScreenSize({1000, 1000});
    }

    // Presses at `from` (screen pixels, y down), moves to `to`, and returns the axes.
    Vec2 Drag(Vec2 from, Vec2 to) {
        Input& input = engine_->input();
        input.SetPointer(from, true);
        // Each pointer change gets a frame of its own, so the joystick sees a press, then a move,
        // then a release.
        engine_->Step();
        input.SetPointer(to, true);
        engine_->Step();
        // Read before the release, while the drag still holds the stick. The release frame below
        // then lets the next Drag() begin with a new press.
        const Vec2 axes = input.joystickAxes();
        input.SetPointer(to, false);
        engine_->Step();
        return axes;
    }

    std::filesystem::path dir_;
    std::unique_ptr<Engine> engine_;
    // These three point into the scene owned by engine_ and are set again by each Restart().
    GameManager* gm_ = nullptr;
    Settings* settings_ = nullptr;
    Joystick* joystick_ = nullptr;
};

TEST_F(SettingsTest, every_setting_survives_a_restart_and_is_applied_at_once) {
    struct Case {
        const char* what;
        std::function<void(Settings&)> set;
        std::function<bool(const Settings&)> holds;
    };
    // The lambdas take the component as an argument instead of capturing it, so the same table can
    // set values on the first Settings object and check them on the one built after the restart.
    const Case cases[] = {
        {"music volume", [](Settings& s) { s.SetMusicVolume(0.3f); },
         [](const Settings& s) { return std::fabs(s.musicVolume - 0.3f) < 1e-6f; }},
        {"sound volume", [](Settings& s) { s.SetSoundVolume(0.6f); },
         [](const Settings& s) { return std::fabs(s.soundVolume - 0.6f) < 1e-6f; }},
        {"vibration gap", [](Settings& s) { s.SetVibrationGapSeconds(0.25f); },
         [](const Settings& s) { return std::fabs(s.vibrationGapSeconds - 0.25f) < 1e-6f; }},
        {"joystick side", [](Settings& s) { s.SetJoystickSide(2); },
         [](const Settings& s) { return s.joystickSide == JoystickSide::Right; }},
        {"dead zone", [](Settings& s) { s.SetJoystickDeadZone(0.3f); },
         [](const Settings& s) { return std::fabs(s.joystickDeadZone - 0.3f) < 1e-6f; }},
        {"sensitivity", [](Settings& s) { s.SetJoystickSensitivity(1.5f); },
         [](const Settings& s) { return std::fabs(s.joystickSensitivity - 1.5f) < 1e-6f; }},
        {"fixed joystick", [](Settings& s) { s.SetJoystickFloating(false); },
         [](const Settings& s) { return !s.joystickFloating; }},
        {"reduce motion", [](Settings& s) { s.SetReduceMotion(true); },
         [](const Settings& s) { return s.reduceMotion; }},
        {"battery saver", [](Settings& s) { s.SetBatterySaver(true); },
         [](const Settings& s) { return s.batterySaver; }},
        {"text size", [](Settings& s) { s.SetTextSize(1.3f); },
         [](const Settings& s) { return std::fabs(s.textSize - 1.3f) < 1e-6f; }},
        {"developer mode", [](Settings& s) { s.SetDeveloperMode(true); },
         [](const Settings& s) { return s.developerMode; }},
    };
    for (const Case& c : cases) c.set(*settings_);
    EXPECT_FLOAT_EQ(gm_->audioManager.musicVolumeScale, 0.3f) << "applied at once";
    // The effect's own volume is multiplied by the player's sound volume: 0.8 * 0.6 = 0.48. The
    // music volume of 0.3 plays no part in it.
    EXPECT_FLOAT_EQ(gm_->audioManager.sounds[1].source->volume, 0.8f * 0.6f);
    EXPECT_FLOAT_EQ(joystick_->sensitivity, 1.5f);
    EXPECT_FLOAT_EQ(engine_->ui().textScale, 1.3f);

    Restart();
    for (const Case& c : cases) EXPECT_TRUE(c.holds(*settings_)) << c.what;
    EXPECT_FLOAT_EQ(gm_->audioManager.sounds[0].source->volume, 0.5f * 0.3f)
        << "the music plays at the player's volume from the first frame";
    EXPECT_FLOAT_EQ(gm_->hapticManager.minGapSeconds, 0.25f);
    EXPECT_EQ(joystick_->side, 2);
    EXPECT_FALSE(joystick_->floating);
    // None of the stored values may count as out of range when they are loaded.
    EXPECT_EQ(log::CountAtLeast(LogLevel::Warning), 0u);
}

TEST_F(SettingsTest, a_stored_value_out_of_range_is_repaired_with_one_warning) {
    SaveSystemManager::SaveField("settingsMusicVolume", 7.0f);
    // NaN is false in every ordered comparison with a bound, so it is a separate case from a
    // number that is merely too large.
    SaveSystemManager::SaveField("settingsTextSize", std::nanf(""));
    SaveSystemManager::SaveField("settingsJoystickSide", 9);
    Restart();
    // 7 is brought down to 1, NaN becomes 1, and the unknown side 9 becomes Anywhere. That makes
    // three repairs and three warnings, one for each field.
    EXPECT_FLOAT_EQ(settings_->musicVolume, 1);
    EXPECT_FLOAT_EQ(settings_->textSize, 1);
    EXPECT_EQ(settings_->joystickSide, JoystickSide::Anywhere);
    EXPECT_EQ(log::CountAtLeast(LogLevel::Warning), 3u);
    // The fallback is 0, so reading 1 proves that the repaired value was written back and not just
    // corrected in memory.
    EXPECT_FLOAT_EQ(SaveSystemManager::LoadField("settingsMusicVolume", 0.0f), 1)
        << "saved repaired";
}

TEST_F(SettingsTest, joystick_settings_change_the_axes_a_drag_produces) {
    // 50 pixels right of the press is half of the 100-unit handle range.
    EXPECT_NEAR(Drag({300, 800}, {350, 800}).x, 0.5f, 1e-3f);

    settings_->SetJoystickSensitivity(2);
    // 0.5 * 2 = 1. Sensitivity goes back to 1 afterwards so that the next checks start from the
    // plain 0.5 again.
    EXPECT_NEAR(Drag({300, 800}, {350, 800}).x, 1.0f, 1e-3f) << "twice as sensitive";
    settings_->SetJoystickSensitivity(1);

    settings_->SetJoystickDeadZone(0.4f);
    // 30 of 100 units is 0.3, which is below the dead zone of 0.4, so the axis reads 0.
    EXPECT_NEAR(Drag({300, 800}, {330, 800}).x, 0.0f, 1e-3f) << "inside the dead zone";
    settings_->SetJoystickDeadZone(0);

    settings_->SetJoystickSide(1);  // left half only
    EXPECT_NEAR(Drag({700, 800}, {750, 800}).x, 0.0f, 1e-3f) << "a drag on the right half";
    EXPECT_NEAR(Drag({300, 800}, {350, 800}).x, 0.5f, 1e-3f);
    settings_->SetJoystickSide(0);

    // The fixed base sits at (0.5, 0.3) of the lower half: pixel (500, 850).
    settings_->SetJoystickFloating(false);
    // Press and move are the same point, so a floating stick would read 0. The fixed base is 50
    // pixels to the left, and 50 / 100 gives 0.5.
    const Vec2 fixed = Drag({550, 850}, {550, 850});
    EXPECT_NEAR(fixed.x, 0.5f, 1e-3f) << "measured from the fixed base, not from the press";
}

TEST_F(SettingsTest, reduce_motion_keeps_the_shot_but_stops_the_camera_shake) {
    Scene& scene = engine_->scene();
    SceneObject* camObject = scene.CreateObject("ShotCam");
    auto* profile = camObject->AddComponent<CameraNoiseProfile>();
    auto* cam = camObject->AddComponent<VirtualCamera>();
    cam->noise.profile = profile;
    auto* orbicam = scene.CreateObject("Orbicam")->AddComponent<OrbicamController>();
    engine_->Step();

    orbicam->StartShake(cam, 2.5f, 0);
    EXPECT_FLOAT_EQ(cam->noise.amplitudeGain, 2.5f);
    engine_->StepFrames(70);
    settings_->SetReduceMotion(true);
    orbicam->StartShake(cam, 2.5f, 0);
    // The same call that gave 2.5 before now sets the gain to 0, so the setting is looked at when
    // a shake starts.
    EXPECT_FLOAT_EQ(cam->noise.amplitudeGain, 0.0f);
    // Only the part above 1 shrinks: 0.3 * 0.35 = 0.105, which gives 1.105. The function is static
    // and still follows the setting changed above.
    EXPECT_FLOAT_EQ(Settings::MotionScaled(1.3f), 1.105f) << "a punch shrinks to about a third";
}

}  // namespace
}  // namespace tt

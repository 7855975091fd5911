#include "app/desktop/desktop_app.h"

#include <GLFW/glfw3.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <thread>

#include "app/bot/bot_run.h"
#include "app/desktop/demo_scene.h"
#include "app/desktop/desktop_input.h"
#include "app/desktop/event_script.h"
#include "app/desktop/frame_stats.h"
#include "app/desktop/rasteriser_threads.h"
#include "app/desktop/window.h"
#include "app/frontend/dynamic_resolution.h"
#include "app/frontend/game_frame.h"
#include "app/frontend/pause_menu.h"
#include "app/game_types.h"
#include "core/settings.h"
#include "feedback/ui_controller.h"
#include "level/level_list.h"
#include "level/level_loader.h"
#include "level/registry.h"
#include "platform/base/data_dir.h"
#include "platform/base/log.h"
#include "platform/devices/devices.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/store/sqlite_store.h"
#include "platform/store/store.h"
#include "platform/ui/input.h"
#include "platform/ui/ui.h"
#include "render/gl.h"
#include "render/renderer.h"
#include "render/shadow_cache.h"

namespace tt::desktop {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};
// Shader compilation and first uploads, and the frames before the still
// casters join the kept shadow map: until then every frame draws them all,
// which a player sees once, at the start.
constexpr int kBenchWarmUpFrames = render::ShadowCache::kStillFrames + 10;
constexpr double kFrameBudgetMs = 1000.0 / 60;
constexpr float kMinDynamicScale = 0.5f;

// CPU time of the whole process (every rasteriser thread), in milliseconds:
// steadier than wall time on a busy machine.
double ProcessCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct FontLoad {
    render::Font font;
    std::string error;  // every font tried, when none loaded
    double ms = 0;
};

// The first of kFonts that loads; runs beside the window's opening.
FontLoad LoadFirstFont() {
    FontLoad result;
    const Clock::time_point start = Clock::now();
    for (const char* path : kFonts) {
        std::string error;
        if (result.font.Load(path, &error)) {
            result.error.clear();
            break;
        }
        result.error += (result.error.empty() ? "" : "; ") + error;
    }
    result.ms = Milliseconds(Clock::now() - start);
    return result;
}

// The driver's own name for what draws ("llvmpipe (LLVM 15.0.6, 256 bits)").
std::string GlRendererName() {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return name ? name : "renderer unnamed";
}

int Fail(int code, const std::string& text) {
    std::fprintf(stderr, "thumbtown: %s\n", text.c_str());
    return code;
}

std::string DefaultLevelList() {
    return std::string(THUMBTOWN_ASSET_DIR) + "/levels/levels.json";
}

// Loads what the options ask for; the error text when nothing playable loaded.
std::string LoadLevels(Engine& engine, const DesktopOptions& o) {
    if (o.demoObjects > 0) {
        BuildDemoScene(engine.scene(), o.demoObjects);
        return {};
    }
    const bool listGiven = !o.levelList.empty();
    const std::string listPath = listGiven ? o.levelList : DefaultLevelList();
    std::error_code ec;
    if (listGiven || o.levelFile.empty() || std::filesystem::exists(listPath, ec)) {
        LevelList list = LoadLevelList(listPath);
        if (!list.ok) {
            if (o.levelFile.empty()) return list.error;
            log::Warning(list.error);  // the one level still plays, without hand-overs
        } else {
            engine.SetLevelLoader(MakeLevelLoader(list));
        }
        if (o.levelFile.empty()) {
            // Level 0 is the splash, which hands over to the game.
            if (!list.ok || list.files.empty()) return listPath + ": the list names no levels";
            if (!engine.LoadLevelNow(0)) return list.files[0] + ": the level did not load";
            return {};
        }
    }
    LevelLoadResult loaded = LoadLevelFile(engine, o.levelFile);
    return loaded.ok ? std::string() : loaded.error;
}

class App {
public:
    App(const DesktopOptions& o, StartupTimes& startup)
        : options_(o), startup_(startup), input_(engine_.input(), pause_) {}

    int Run();

private:
    void Draw(int width, int height);
    void DrawOverlays(int width, int height);
    void PlayScript(int frame);
    bool Screenshot(const std::string& path);
    void HandlePause();

    DesktopOptions options_;
    StartupTimes& startup_;
    Engine engine_;
    Window window_;
    render::Renderer renderer_;
    render::UiPainter painter_;
    frontend::PauseMenu pause_;
    DesktopInput input_;
    std::vector<ScriptEvent> script_;
    size_t scriptNext_ = 0;
    std::vector<std::string> pendingShots_;
    std::filesystem::path scratch_;  // removed at the end when set
    bool quit_ = false;
    bool screenshotFailed_ = false;
    double lastFrameMs_ = 0;
    // The same dynamic resolution as the browser page: decided on a window of
    // frames, so the scene's target is not remade every frame.
    DynamicResolution dynamic_{{.budgetMs = kFrameBudgetMs, .floor = kMinDynamicScale}};
    std::unique_ptr<bot::Autopilot> bot_;  // --bot: plays through the same inputs
};

void App::Draw(int width, int height) {
    frontend::DrawGameFrame(
        engine_, renderer_, painter_, pause_, width, height,
        [&](render::UiPainter&) { DrawOverlays(width, height); }, options_.flushScene);
}

// The F3 frame-time overlay and the autopilot's activity, over the HUD.
void App::DrawOverlays(int width, int height) {
    if (input_.overlayShown()) {
        const render::RenderStats& st = renderer_.stats();
        char text[256];
        std::snprintf(text, sizeof text,
                      "%.2f ms   %dx%d\nvisuals %d (culled %d), triangles %d\n"
                      "shadow casters %d, triangles %d\ndraw calls %d",
                      lastFrameMs_, width, height, st.instances, st.culled, st.triangles,
                      st.shadowCasters, st.shadowTriangles, st.drawCalls);
        render::TextStyle style;
        style.size = 18;
        style.outline = 2;
        style.verticalAnchor = 1;
        painter_.DrawText(text, {8, static_cast<float>(height) - 8}, style);
    }
    if (bot_) {
        render::TextStyle style;
        style.size = 20;
        style.outline = 2;
        style.align = render::TextAlign::Right;  // bottom right, where the HUD has nothing
        style.verticalAnchor = 1;
        painter_.DrawText("bot: " + bot_->activity(),
                          {static_cast<float>(width) - 8, static_cast<float>(height) - 8}, style);
    }
}

void App::PlayScript(int frame) {
    while (scriptNext_ < script_.size() && script_[scriptNext_].frame <= frame) {
        const ScriptEvent& e = script_[scriptNext_++];
        switch (e.kind) {
            case ScriptEvent::Kind::Move:
                window_.InjectCursor(e.x, e.y);
                break;
            case ScriptEvent::Kind::Press:
                window_.InjectMouseButton(e.code, true);
                break;
            case ScriptEvent::Kind::Release:
                window_.InjectMouseButton(e.code, false);
                break;
            case ScriptEvent::Kind::KeyDown:
                window_.InjectKey(e.code, true);
                break;
            case ScriptEvent::Kind::KeyUp:
                window_.InjectKey(e.code, false);
                break;
            case ScriptEvent::Kind::Resize:
                window_.Resize(static_cast<int>(e.x), static_cast<int>(e.y));
                break;
            case ScriptEvent::Kind::Screenshot:
                pendingShots_.push_back(e.path);
                break;
        }
    }
}

bool App::Screenshot(const std::string& path) {
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    std::string error;
    if (!renderer_.ReadPixels(rgb, w, h) || !render::WritePng(path, rgb, w, h, &error)) {
        std::fprintf(stderr, "thumbtown: %s\n",
                     error.empty() ? "cannot read the frame back" : error.c_str());
        screenshotFailed_ = true;
        return false;
    }
    std::printf("screenshot: %s (%dx%d)\n", path.c_str(), w, h);
    return true;
}

void App::HandlePause() {
    if (frontend::ApplyPauseAction(engine_, pause_, input_.TakePauseAction())) {
        std::printf("quit: chosen in the pause menu\n");
        quit_ = true;
    }
}

int App::Run() {
    startup_.Mark("options and engine");
    Settings::developerModeForced = options_.dev;
    RegisterPlatformTypes();
    RegisterGameTypes();
    startup_.Mark("type registry");

    if (!options_.script.empty()) {
        ScriptLoadResult loaded = LoadEventScript(options_.script);
        if (!loaded.error.empty()) return Fail(2, loaded.error);
        script_ = std::move(loaded.events);
    }
    // The SDKs' events file goes beside the save; a run that keeps nothing
    // writes it to a scratch folder that goes away at the end.
    DesktopDeviceOptions devices;
    devices.sound = !options_.mute;
    if (options_.memoryStore) {
        scratch_ = std::filesystem::temp_directory_path() /
                   ("thumbtown-" + std::to_string(static_cast<long>(getpid())));
        devices.dataDirectory = scratch_.string();
    } else if (!options_.saveFile.empty()) {
        devices.dataDirectory = std::filesystem::absolute(options_.saveFile).parent_path().string();
    } else {
        devices.dataDirectory = DataDirectory();
    }
    // GLFW 3.3 has no rumble, so vibration falls back to its log line.
    engine_.SetDevices(MakeDesktopDevices(devices));

    if (!options_.memoryStore) {
        const std::string path = options_.saveFile.empty() ? DefaultSavePath() : options_.saveFile;
        StoreOpenResult opened = OpenSqliteStore(path);
        // A save that cannot be opened is reported and left untouched; play goes on in memory.
        if (!opened.error.empty()) log::Error(opened.error);
        engine_.SetStore(std::move(opened.store));
    }
    startup_.Mark("devices and store");

    const bool checking = options_.frames > 0 || options_.benchFrames > 0;
    // The atlas and the level are CPU work that needs neither the window nor
    // the GL context (the scene is plain data until the first frame draws it),
    // while opening the window mostly loads the driver's libraries and waits
    // on the X server: the three overlap. Nothing else touches the engine,
    // the store or the log until the level is waited for.
    Window::PrepareEnvironment();
    std::future<FontLoad> fontLoad = std::async(std::launch::async, LoadFirstFont);
    struct LevelLoad {
        std::string error;
        double ms = 0;
    };
    std::future<LevelLoad> levelLoad = std::async(std::launch::async, [this] {
        const Clock::time_point start = Clock::now();
        LevelLoad result{LoadLevels(engine_, options_)};
        result.ms = Milliseconds(Clock::now() - start);
        return result;
    });
    // Every way out below waits for the level first: it works on the engine.
    auto failAfterLevel = [&](int code, const std::string& text) {
        if (levelLoad.valid()) levelLoad.wait();
        return Fail(code, text);
    };
    const ContextApi api = options_.context == "glx"   ? ContextApi::Glx
                           : options_.context == "egl" ? ContextApi::Egl
                                                       : ContextApi::Auto;
    std::string error;
    if (!window_.Open(options_.width, options_.height, "Thumbtown", options_.vsync && !checking,
                      api, &error))
        return failAfterLevel(1, error);
    startup_.Mark("window and context");
    startup_.Add("window system", window_.systemStartMs());
    window_.SetListener(&input_);
    FontLoad font = fontLoad.get();
    startup_.Mark("font atlas, waited for");
    startup_.Add("font atlas, beside the window", font.ms);
    const LevelLoad level = levelLoad.get();
    startup_.Mark("level, waited for");
    startup_.Add("level, beside the window", level.ms);
    // Printed after the level so the two threads never write the log at once.
    const std::string contextLine =
        "window: OpenGL ES through " + window_.contextApi() + " (" + GlRendererName() + ")" +
        (window_.fallbackReason().empty() ? ""
                                          : "; first choice failed: " + window_.fallbackReason());
    log::Info(contextLine);
    std::printf("%s\n", contextLine.c_str());
    if (!level.error.empty()) return Fail(2, level.error);
    if (!font.font.IsLoaded()) return Fail(1, "the renderer did not start: " + font.error);
    if (!renderer_.Load(std::move(font.font), &error))
        return Fail(1, "the renderer did not start: " + error);
    startup_.Mark("renderer");
    const render::LoadTimes& loadTimes = renderer_.loadTimes();
    startup_.Add("shaders", loadTimes.shadersMs);
    startup_.Add("meshes", loadTimes.meshesMs);
    startup_.Add("textures and buffers", loadTimes.uploadMs);
    // The driver's threads exist once the renderer has drawn nothing yet but
    // compiled its shaders; a GPU driver has none of these.
    if (const std::string spread =
            options_.spreadThreads ? SpreadSoftwareRasteriserThreads() : std::string();
        !spread.empty()) {
        log::Info("window: " + spread);
        std::printf("window: %s\n", spread.c_str());
    }
    renderer_.settings().shadows = options_.shadows;
    renderer_.settings().timePasses = options_.benchPasses;
    renderer_.settings().renderScale = options_.renderScale;

    if (options_.bot) {
        bot_ = std::make_unique<bot::Autopilot>(engine_);
        bot_->SetListener([](const bot::Milestone& m) {
            std::printf("bot: %s\n", bot::FormatMilestone(m).c_str());
            std::fflush(stdout);
        });
    }

    bool firstFrame = true;
    double drawMs = 0;  // of the frame being made
    engine_.SetRenderCallback([this, &drawMs] {
        int w = 0, h = 0;
        window_.FramebufferSize(w, h);
        const Clock::time_point start = Clock::now();
        Draw(w, h);
        drawMs = Milliseconds(Clock::now() - start);
    });
    // The frame log waits for the rasteriser before the swap, to tell its
    // work from the copy to the screen; the frame's total stays about the same.
    // Each frame's start is on the system's monotonic clock, to line up with a
    // scheduler trace (perf record -k CLOCK_MONOTONIC).
    std::FILE* frameLog = nullptr;
    if (!options_.frameLog.empty()) {
        frameLog = std::fopen(options_.frameLog.c_str(), "w");
        if (!frameLog) return Fail(2, options_.frameLog + ": cannot write the frame log");
        std::fprintf(frameLog,
                     "frame,start_ms,total_ms,events_ms,game_ms,draw_ms,finish_ms,present_ms,"
                     "shadow_redrawn,others_ms\n");
    }
    CoreSharing sharing;  // read only for the frame log: a few small files a frame
    std::vector<FrameParts> frameParts;

    const int benchFrames = options_.benchFrames;
    const int totalFrames = benchFrames > 0 ? benchFrames + kBenchWarmUpFrames : options_.frames;
    std::vector<double> frameMs;
    std::vector<double> passMs[6];
    double cpuAtStart = 0;
    Clock::time_point last = Clock::now();
    const Clock::time_point runStart = last;
    int framesRun = 0;
    for (int frame = 1; !quit_ && !engine_.quitRequested() && !window_.closeRequested(); ++frame) {
        const Clock::time_point start = Clock::now();
        window_.PollEvents();
        PlayScript(frame);
        int w = 0, h = 0;
        window_.FramebufferSize(w, h);
        input_.SetScreenSize(w, h);
        input_.PollGamepad(window_.ReadGamepad());
        if (UIController* ui = UIController::instance.get(); ui && ui->TakePauseRequest())
            input_.OpenPause();  // the HUD's pause button
        HandlePause();
        if (quit_) break;

        FrameParts parts;
        const Clock::time_point stepStart = Clock::now();
        parts.events = Milliseconds(stepStart - start);
        drawMs = 0;
        if (pause_.isOpen()) {
            Draw(w, h);  // the world holds still behind the menu
        } else {
            const float realDelta = checking
                                        ? engine_.fixedStep()
                                        : static_cast<float>(Milliseconds(start - last) / 1000.0);
            if (bot_) bot_->Tick();
            engine_.Step(realDelta);
        }
        parts.draw = drawMs;
        parts.game = Milliseconds(Clock::now() - stepStart) - drawMs;
        last = start;
        for (const std::string& path : pendingShots_) Screenshot(path);
        pendingShots_.clear();
        const bool lastFrame = totalFrames > 0 && frame >= totalFrames;
        if (lastFrame && !options_.screenshot.empty()) Screenshot(options_.screenshot);
        if (firstFrame) startup_.Mark("first frame");
        Clock::time_point swapStart = Clock::now();
        if (frameLog) {
            glFinish();
            const Clock::time_point finished = Clock::now();
            parts.finish = Milliseconds(finished - swapStart);
            swapStart = finished;
        }
        window_.SwapBuffers();
        parts.present = Milliseconds(Clock::now() - swapStart);
        if (firstFrame) {
            startup_.Add("drawing", parts.draw);
            startup_.Mark("first swap");
            if (options_.startupTimes) std::fputs(startup_.Format().c_str(), stdout);
            firstFrame = false;
        }

        const double ms = Milliseconds(Clock::now() - start);
        if (frameLog) parts.others = sharing.OthersMsSinceLast();
        lastFrameMs_ = ms;
        if (options_.dynamicResolution && dynamic_.AddFrame(ms))
            renderer_.settings().renderScale = dynamic_.scale();
        if (benchFrames > 0 && frame == kBenchWarmUpFrames) cpuAtStart = ProcessCpuMs();
        if (benchFrames > 0 && frame > kBenchWarmUpFrames) {
            frameMs.push_back(ms);
            const render::RenderStats& st = renderer_.stats();
            const float pass[] = {st.gatherMs, st.shadowMs,  st.opaqueMs,
                                  st.waterMs,  st.blendedMs, st.uiMs};
            for (int k = 0; k < 6; ++k) passMs[k].push_back(pass[k]);
            parts.total = ms;
            // A frame that reuses the kept map draws only the moving casters,
            // fewer than the kept ones in a town that mostly stands still; one
            // that redraws it draws every caster, the kept ones among them.
            parts.shadowRedrawn = st.shadowCasters > 0 && st.shadowCasters >= st.keptCasters;
            frameParts.push_back(parts);
            if (frameLog)
                std::fprintf(frameLog, "%d,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%d,%.3f\n",
                             frame - kBenchWarmUpFrames, Milliseconds(start.time_since_epoch()),
                             parts.total, parts.events, parts.game, parts.draw, parts.finish,
                             parts.present, parts.shadowRedrawn ? 1 : 0, parts.others);
        }
        if (lastFrame) break;
        ++framesRun;
        if (options_.runSeconds > 0 &&
            Milliseconds(Clock::now() - runStart) >= options_.runSeconds * 1000.0) {
            std::printf("run: %d frames in %d s: %.1f frames per second\n", framesRun,
                        options_.runSeconds, framesRun / static_cast<double>(options_.runSeconds));
            break;
        }
        // A target frame rate set by the game holds when the display does not pace us.
        int target = engine_.time().targetFrameRate();
        // Battery saver: half the frames while nothing moves (the player stands still
        // or a menu is open); full rate again with the first drag.
        const bool idle = pause_.isOpen() || (engine_.input().joystickAxes().Length() < 1e-3f &&
                                              !engine_.input().pointerDown());
        if (Settings::BatterySaver() && idle) target = target > 0 ? std::min(target, 30) : 30;
        if (!checking && target > 0) {
            auto frameEnd = start + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(1.0 / target));
            std::this_thread::sleep_until(frameEnd);
        }
    }

    if (benchFrames > 0) {
        FrameSummary s = SummariseFrames(frameMs);
        const render::RenderStats& stats = renderer_.stats();
        int w = 0, h = 0;
        window_.FramebufferSize(w, h);
        std::printf(
            "bench: %d frames at %dx%d: median %.2f ms, p95 %.2f ms, p99 %.2f ms, %.1f fps "
            "(median), "
            "%.1f fps "
            "(mean); %zu objects, %d visuals drawn (%d triangles), %d shadow casters drawn (%d "
            "triangles) and %d kept, "
            "%d draw calls\n",
            s.frames, w, h, s.medianMs, s.p95Ms, s.p99Ms, s.medianFps, s.meanFps,
            engine_.scene().objectCount(), stats.instances, stats.triangles, stats.shadowCasters,
            stats.shadowTriangles, stats.keptCasters, stats.drawCalls);
        if (options_.dynamicResolution || options_.renderScale < 1)
            std::printf("bench render scale: %.2f at the end\n", renderer_.settings().renderScale);
        std::printf(
            "bench cpu: %.2f ms of processor time per frame (all threads), after %d "
            "warm-up frames\n",
            s.frames > 0 ? (ProcessCpuMs() - cpuAtStart) / s.frames : 0.0, kBenchWarmUpFrames);
        {
            std::printf("bench frame parts (median ms):");
            for (int k = 0; k < kFramePartCount; ++k) {
                std::vector<double> part;
                for (const FrameParts& f : frameParts) part.push_back(FramePart(f, k));
                std::printf(" %s %.2f", FramePartName(k), SummariseFrames(part).medianMs);
            }
            std::printf("%s\n", frameLog ? "" : " (finish is inside present: no --frame-log)");
            std::printf("bench slow frames (the slowest 5%%, %s\n",
                        FormatSlowFrames(FindSlowFrames(frameParts, 0.05)).c_str());
        }
        if (options_.benchPasses) {
            const char* names[] = {"gather", "shadow map", "opaque", "sea", "blended", "ui"};
            std::printf("bench passes (median ms):");
            for (int k = 0; k < 6; ++k)
                std::printf(" %s %.2f", names[k], SummariseFrames(passMs[k]).medianMs);
            std::printf("\n");
        }
        if (const MemoryBreakdown m = ReadOwnMemory(); m.known) {
            const render::GpuMemory gpu = renderer_.gpuMemory();
            constexpr double kMb = 1024.0 * 1024.0;
            std::printf(
                "bench memory: %.1f MB resident: GL driver's libraries %.1f, program and other "
                "libraries %.1f, heap and anonymous %.1f (the game's and the driver's; the "
                "renderer's textures %.1f, meshes %.2f, stream buffers %.2f)\n",
                m.total, m.driverCode, m.otherCode, m.data, gpu.textures / kMb, gpu.meshes / kMb,
                gpu.streams / kMb);
        }
    }
    bool frameLogFailed = false;
    if (frameLog && std::fclose(frameLog) != 0) {
        std::fprintf(stderr, "thumbtown: %s: the frame log could not be written whole\n",
                     options_.frameLog.c_str());
        frameLogFailed = true;
    }
    const Clock::time_point teardown = Clock::now();
    engine_.SetRenderCallback(nullptr);
    engine_.scene().DestroyAll();
    renderer_.Unload();
    window_.Close();
    engine_.SetDevices(MakeRecordingDevices());  // closes the events file and the sound device
    if (!scratch_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(scratch_, ec);
    }
    if (options_.startupTimes)
        std::printf("startup: %-28s %7.1f ms\n", "teardown", Milliseconds(Clock::now() - teardown));
    std::fflush(stdout);
    return screenshotFailed_ || frameLogFailed ? 1 : 0;
}

}  // namespace

int RunDesktop(const DesktopOptions& options, StartupTimes& startup) {
    App app(options, startup);
    return app.Run();
}

}  // namespace tt::desktop

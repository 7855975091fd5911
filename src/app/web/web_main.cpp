// thumbtown in the browser: WebGL 2 on the page's canvas, the frame loop on
// the browser's animation frames, touch, mouse and keys from the page, the
// save in IndexedDB, sound through Web Audio once the player first touches.
#include <GLES3/gl3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/bot/guide_follower.h"
#include "app/bot/world_view.h"
#include "app/frontend/dynamic_resolution.h"
#include "app/frontend/game_frame.h"
#include "app/frontend/pause_menu.h"
#include "app/game_types.h"
#include "app/web/quality_tier.h"
#include "app/web/saved_position.h"
#include "app/web/touch_tracker.h"
#include "core/settings.h"
#include "feedback/ui_controller.h"
#include "level/level_list.h"
#include "level/registry.h"
#include "platform/base/log.h"
#include "platform/devices/devices.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_object.h"
#include "platform/store/browser_store.h"
#include "platform/ui/input.h"
#include "platform/ui/ui.h"
#include "player/player_chooser.h"
#include "player/player_controller.h"
#include "render/renderer.h"
#include "render/ui_painter.h"

// clang-format off
EM_JS(void, tt_page_notice, (const char* text), {
    if (Module.ttNotice) Module.ttNotice(UTF8ToString(text)); else console.error(UTF8ToString(text));
});
EM_JS(void, tt_page_fatal, (const char* text), {
    if (Module.ttFatal) Module.ttFatal(UTF8ToString(text)); else console.error(UTF8ToString(text));
});
EM_JS(void, tt_page_first_frame, (), { if (Module.ttFirstFrame) Module.ttFirstFrame(); });
EM_JS(int, tt_page_vibrate, (int ms), {
    if (!navigator.vibrate) return 0;
    try { navigator.vibrate(ms); } catch (e) { return 0; }
    return 1;
});
// Browsers keep Web Audio suspended until the player does something; a touch
// that ends counts as that, a touch that starts does not.
EM_JS(void, tt_page_resume_audio, (), {
    if (typeof AL === 'undefined' || !AL.contexts) return;
    for (const id in AL.contexts) {
        const c = AL.contexts[id];
        if (c && c.audioCtx && c.audioCtx.state === 'suspended') c.audioCtx.resume();
    }
});
EM_JS(int, tt_page_bench, (), { return Module.ttBench ? 1 : 0; });
// One frame's times for the benchmark: the whole frame, the drawing calls,
// and the wait for the drawing to finish.
EM_JS(void, tt_page_frame_ms, (double ms, double drawMs, double waitMs), {
    (Module.ttFrameMs = Module.ttFrameMs || []).push(ms);
    (Module.ttFrameParts = Module.ttFrameParts || []).push({drawMs, waitMs});
});
// A number from the page's address (?shadows=0, ?pixelratio=1), or `fallback`.
EM_JS(double, tt_page_query_number, (const char* name, double fallback), {
    const value = new URLSearchParams(location.search).get(UTF8ToString(name));
    const n = value === null ? NaN : Number(value);
    return Number.isFinite(n) ? n : fallback;
});
// Text from the page's address (?tier=lite), or null; the caller frees it.
EM_JS(char*, tt_page_query_text, (const char* name), {
    const value = new URLSearchParams(location.search).get(UTF8ToString(name));
    if (value === null) return 0;
    const size = lengthBytesUTF8(value) + 1;
    const text = _malloc(size);
    stringToUTF8(value, text, size);
    return text;
});
// What draws the canvas, as the browser names it ("ANGLE (..., SwiftShader
// driver)" for Chromium's software rasteriser); the caller frees it.
EM_JS(char*, tt_page_renderer, (), {
    let value = "";
    try {
        const ext = GLctx.getExtension('WEBGL_debug_renderer_info');
        value = String(GLctx.getParameter(ext ? ext.UNMASKED_RENDERER_WEBGL : GLctx.RENDERER) || "");
    } catch (e) {
    }
    const size = lengthBytesUTF8(value) + 1;
    const text = _malloc(size);
    stringToUTF8(value, text, size);
    return text;
});
// clang-format on

namespace tt::web {
namespace {

constexpr const char* kCanvas = "#canvas";
constexpr const char* kFont = "/fonts/DejaVuSans-Bold.ttf";
constexpr const char* kLevelList = "/levels/levels.json";
// The frames after these tell whether the GPU keeps up with the full picture.
constexpr int kSettleFrames = 30;

// Text the page handed over with malloc.
std::optional<std::string> TakePageText(char* text) {
    if (!text) return std::nullopt;
    std::string out = text;
    std::free(text);
    return out;
}
// Where the character stands is saved while it walks, at most this often.
constexpr double kPositionSaveSeconds = 0.5;

class WebApp {
public:
    bool Start();
    void Frame();
    std::string StateJson();

private:
    void FitCanvas();
    void ApplyTier(Tier tier, std::string reason);
    void WatchFrame(double intervalMs);
    void Draw(int width, int height);
    void SetPointer(PointerState p);
    void KeepPosition();
    void OpenPause();

    static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* self);
    static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* self);
    static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* self);

    Engine engine_;
    render::Renderer renderer_;
    render::UiPainter painter_;
    TouchTracker touch_;
    frontend::PauseMenu pause_;
    bool pausePressed_ = false;  // a press on the open menu, not yet released
    Vec2 lastPointer_;
    bot::WorldSight sight_;
    bot::GuideFollower guide_;
    int width_ = 0, height_ = 0;
    double pixelRatio_ = 1;
    double lastTime_ = 0;
    bool firstFrame_ = true;
    bool mouseDown_ = false;
    bool positionRestored_ = false;
    Vec3 savedPosition_;
    double positionSavedAt_ = 0;
    bool bench_ = false;
    double lastFrameMs_ = 0;
    double drawMs_ = 0;
    TierLook tier_;
    std::string tierReason_;
    std::string rendererName_;
    bool tierForced_ = false;
    std::vector<double> trialMs_;
    DynamicResolution dynamic_;
    bool dynamicOn_ = true;
    std::optional<double> fixedScale_;        // ?renderscale=S: no dynamic resolution
    std::optional<double> askedPixelRatio_;   // ?pixelratio=N
    std::optional<int> askedShadowMap_;       // ?shadowmap=N
    std::optional<int> askedSeaCells_;        // ?seacells=N
    std::optional<float> askedShadowRadius_;  // ?shadowradius=M
    int frames_ = 0;
};

void WebApp::FitCanvas() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    const double maxRatio = askedPixelRatio_.value_or(tier_.maxPixelRatio);
    pixelRatio_ = std::min(std::max(emscripten_get_device_pixel_ratio(), 1.0), maxRatio);
    // The HUD is drawn at the canvas's density, the scene at most at the tier's.
    const double ceiling = std::min(1.0, tier_.maxScenePixelRatio / pixelRatio_);
    renderer_.settings().renderScale = static_cast<float>(std::clamp(
        fixedScale_.value_or(ceiling * (dynamicOn_ ? dynamic_.scale() : 1.0)), 0.25, 1.0));
    const int w = std::max(1, static_cast<int>(std::lround(cssW * pixelRatio_)));
    const int h = std::max(1, static_cast<int>(std::lround(cssH * pixelRatio_)));
    if (w != width_ || h != height_) {
        emscripten_set_canvas_element_size(kCanvas, w, h);
        width_ = w;
        height_ = h;
    }
    engine_.input().SetScreenSize({static_cast<float>(width_), static_cast<float>(height_)});
}

void WebApp::ApplyTier(Tier tier, std::string reason) {
    tier_ = LookOf(tier);
    tierReason_ = std::move(reason);
    render::RenderSettings& look = renderer_.settings();
    look.shadowMapSize = askedShadowMap_.value_or(tier_.shadowMapSize);
    look.waterCells = askedSeaCells_.value_or(tier_.waterCells);
    look.shadowRadius = askedShadowRadius_.value_or(tier_.shadowRadius);
    log::Info(std::string("Picture: ") + NameOf(tier) + " (" + tierReason_ + "); renderer \"" +
              rendererName_ + "\"");
    FitCanvas();
}

// Feeds dynamic resolution, and moves a GPU that cannot keep up with the full
// picture in its first frames to the lite one.
void WebApp::WatchFrame(double intervalMs) {
    if (++frames_ <= kSettleFrames) return;  // shaders compile, the level settles
    if (!tierForced_ && tier_.tier == Tier::Full &&
        static_cast<int>(trialMs_.size()) < kTrialFrames) {
        trialMs_.push_back(intervalMs);
        if (std::optional<std::string> why = SlowFirstFrames(trialMs_)) {
            ApplyTier(Tier::Lite, std::move(*why));
            return;
        }
    }
    if (dynamicOn_ && !fixedScale_ && dynamic_.AddFrame(intervalMs)) FitCanvas();
}

void WebApp::SetPointer(PointerState p) {
    lastPointer_ = p.position;
    if (!pause_.isOpen()) {
        engine_.input().SetPointer(p.position, p.down);
        return;
    }
    // While the menu is open the game gets no touches; the menu acts on release.
    if (p.down && !pausePressed_) pause_.PointerDown(p.position, width_, height_);
    // A page has nothing to quit to: Quit (never shown) just closes the menu.
    if (!p.down && pausePressed_ &&
        frontend::ApplyPauseAction(engine_, pause_, pause_.PointerUp(p.position, width_, height_)))
        pause_.Close();
    pausePressed_ = p.down;
}

void WebApp::OpenPause() {
    engine_.input().SetPointer(lastPointer_, false);  // let go of the joystick first
    pausePressed_ = false;
    pause_.Open();
}

EM_BOOL WebApp::OnTouch(int type, const EmscriptenTouchEvent* e, void* data) {
    auto* self = static_cast<WebApp*>(data);
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        const Vec2 at{static_cast<float>(t.targetX * self->pixelRatio_),
                      static_cast<float>(t.targetY * self->pixelRatio_)};
        std::optional<PointerState> p;
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART)
            p = self->touch_.Start(t.identifier, at);
        else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE)
            p = self->touch_.Move(t.identifier, at);
        else
            p = self->touch_.End(t.identifier, at);
        if (p) self->SetPointer(*p);
    }
    if (type == EMSCRIPTEN_EVENT_TOUCHEND) tt_page_resume_audio();
    return EM_TRUE;  // no scrolling, zooming or mouse events made up from the touch
}

EM_BOOL WebApp::OnMouse(int type, const EmscriptenMouseEvent* e, void* data) {
    auto* self = static_cast<WebApp*>(data);
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    if (self->touch_.tracking()) return EM_TRUE;
    const Vec2 at{static_cast<float>(e->targetX * self->pixelRatio_),
                  static_cast<float>(e->targetY * self->pixelRatio_)};
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) self->mouseDown_ = true;
    if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
        self->mouseDown_ = false;
        tt_page_resume_audio();
    }
    self->SetPointer({at, self->mouseDown_});
    return EM_TRUE;
}

// The key's name as the engine knows it, from the layout-independent code.
std::string KeyName(const EmscriptenKeyboardEvent& e) {
    const std::string code = e.code;
    if (code.size() == 4 && code.rfind("Key", 0) == 0) return code.substr(3);
    if (code.size() == 6 && code.rfind("Digit", 0) == 0) return code.substr(5);
    if (code == "ShiftLeft") return "LeftShift";
    if (code == "ShiftRight") return "RightShift";
    if (code == "ControlLeft") return "LeftControl";
    if (code == "ControlRight") return "RightControl";
    return code;  // "Space", "Escape", "ArrowUp", "F3", ...
}

EM_BOOL WebApp::OnKey(int type, const EmscriptenKeyboardEvent* e, void* data) {
    auto* self = static_cast<WebApp*>(data);
    if (type == EMSCRIPTEN_EVENT_KEYDOWN) tt_page_resume_audio();
    const std::string name = KeyName(*e);
    if (name == "Escape" && type == EMSCRIPTEN_EVENT_KEYDOWN && !e->repeat) {
        if (self->pause_.isOpen())
            self->pause_.Close();
        else
            self->OpenPause();
        return EM_TRUE;
    }
    const bool known =
        e->repeat ? !Input::CanonicalKeyName(name).empty()
                  : self->engine_.input().SetKeyHeld(name, type == EMSCRIPTEN_EVENT_KEYDOWN);
    // The browser keeps its own keys: reload, close, zoom (with Ctrl, Alt or
    // Meta) and the function keys; only the keys that play stop scrolling.
    const bool functionKey =
        name.size() > 1 && name[0] == 'F' && std::isdigit(static_cast<unsigned char>(name[1]));
    const bool shortcut = e->ctrlKey || e->altKey || e->metaKey;
    return known && !functionKey && !shortcut ? EM_TRUE : EM_FALSE;
}

bool WebApp::Start() {
    RegisterPlatformTypes();
    RegisterGameTypes();
    bench_ = tt_page_bench() != 0;
    // Developer settings in the address, to try what a slow phone can afford.
    auto asked = [](const char* name, double lo, double hi) -> std::optional<double> {
        const double v = tt_page_query_number(name, NAN);
        if (std::isnan(v)) return std::nullopt;
        return std::clamp(v, lo, hi);
    };
    askedPixelRatio_ = asked("pixelratio", 0.5, 4.0);
    fixedScale_ = asked("renderscale", 0.25, 1.0);
    dynamicOn_ = tt_page_query_number("dynres", 1) != 0;
    if (auto v = asked("shadowmap", 256, 4096)) askedShadowMap_ = static_cast<int>(*v);
    if (auto v = asked("seacells", 8, 64)) askedSeaCells_ = static_cast<int>(*v);
    if (auto v = asked("shadowradius", 8, 60)) askedShadowRadius_ = static_cast<float>(*v);

    BrowserStoreOpen opened = OpenBrowserStore();
    if (!opened.error.empty()) log::Error("Save: " + opened.error);  // the page shows it too
    if (opened.damaged > 0) {
        const std::string text = std::to_string(opened.damaged) +
                                 " saved values had a shape this game never writes and were "
                                 "left out";
        log::Warning("Save: " + text);
        tt_page_notice(text.c_str());
    }
    engine_.SetStore(std::move(opened.store));

    DesktopDeviceOptions devices;
    devices.dataDirectory = "/tmp";  // the SDKs' events file, in page memory
    devices.rumble = [](int ms) { return tt_page_vibrate(ms) != 0; };
    engine_.SetDevices(MakeDesktopDevices(devices));

    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.antialias = EM_FALSE;
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context(kCanvas, &attrs);
    if (context <= 0) {
        tt_page_fatal("This browser cannot draw the game: it offers no WebGL 2.");
        return false;
    }
    emscripten_webgl_make_context_current(context);
    rendererName_ = TakePageText(tt_page_renderer()).value_or("");
    const std::optional<std::string> forced = TakePageText(tt_page_query_text("tier"));
    tierForced_ = forced && (*forced == "full" || *forced == "lite");
    TierChoice choice = ChooseTier(rendererName_, forced);
    ApplyTier(choice.tier, std::move(choice.reason));

    std::string error;
    if (!renderer_.Load(kFont, &error)) {
        tt_page_fatal(("The renderer did not start: " + error).c_str());
        return false;
    }
    LevelList list = LoadLevelList(kLevelList);
    if (!list.ok || list.files.empty()) {
        tt_page_fatal(("The game's data did not load: " + list.error).c_str());
        return false;
    }
    engine_.SetLevelLoader(MakeLevelLoader(list));
    if (!engine_.LoadLevelNow(0)) {
        tt_page_fatal((list.files[0] + ": the level did not load").c_str());
        return false;
    }
    engine_.SetRenderCallback([this] {
        const double start = emscripten_get_now();
        Draw(width_, height_);
        drawMs_ = emscripten_get_now() - start;
    });
    render::RenderSettings& look = renderer_.settings();
    look.shadows = tt_page_query_number("shadows", look.shadows ? 1 : 0) != 0;
    look.water = tt_page_query_number("water", look.water ? 1 : 0) != 0;

    pause_.ShowQuit(false);
    emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, OnTouch);
    emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback(kCanvas, this, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, OnMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, OnKey);
    lastTime_ = emscripten_get_now();
    return true;
}

void WebApp::Draw(int width, int height) {
    frontend::DrawGameFrame(engine_, renderer_, painter_, pause_, width, height);
}

// The game itself does not keep where the character stands; the page does,
// so that a reload puts it back where the player left it.
void WebApp::KeepPosition() {
    PlayerController* pc = PlayerController::instance.get();
    PlayerChooser* chooser = PlayerChooser::instance.get();
    if (!pc || !chooser || !chooser->characterChosen) return;
    KeyValueStore& store = engine_.store();
    if (!positionRestored_) {
        positionRestored_ = true;
        if (std::optional<Vec3> saved = LoadSavedPosition(store, pc->object().position())) {
            savedPosition_ = *saved;
            pc->KickPlayer(savedPosition_);
        } else {
            savedPosition_ = pc->object().position();
        }
        positionSavedAt_ = engine_.time().realtime();
        return;
    }
    const double now = engine_.time().realtime();
    if (now - positionSavedAt_ < kPositionSaveSeconds) return;
    const Vec3 at = pc->object().position();
    const Vec3 d = at - savedPosition_;
    if (d.x * d.x + d.y * d.y + d.z * d.z < 1e-4f) return;
    SavePosition(at);
    savedPosition_ = at;
    positionSavedAt_ = now;
}

void WebApp::Frame() {
    const double start = emscripten_get_now();
    FitCanvas();
    const double intervalMs = start - lastTime_;
    const float delta = static_cast<float>(std::clamp(intervalMs / 1000.0, 0.0, 0.1));
    lastTime_ = start;
    if (UIController* ui = UIController::instance.get(); ui && ui->TakePauseRequest()) OpenPause();
    if (pause_.isOpen()) {
        Draw(width_, height_);  // the world holds still behind the menu
    } else {
        engine_.Step(bench_ ? engine_.fixedStep() : delta);
        KeepPosition();
    }
    double waitMs = 0;
    if (bench_) {
        // Reading a pixel waits until the browser has drawn the frame, so
        // the time measured includes the drawing, not just handing it over.
        const double waitStart = emscripten_get_now();
        unsigned char pixel[4];
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        waitMs = emscripten_get_now() - waitStart;
    }
    lastFrameMs_ = emscripten_get_now() - start;
    if (bench_) tt_page_frame_ms(lastFrameMs_, drawMs_, waitMs);
    // The display paces the frames and the drawing runs beside the next one,
    // so the gap between frames tells what the player sees; a benchmark frame
    // waits for its picture, so its own time does.
    WatchFrame(bench_ ? lastFrameMs_ : intervalMs);
    if (firstFrame_) {
        firstFrame_ = false;
        tt_page_first_frame();
    }
}

std::string WebApp::StateJson() {
    nlohmann::json out;
    bot::WorldView view = sight_.Look(engine_);
    out["frame"] = engine_.time().frameCount();
    out["level"] = engine_.currentLevel();
    out["inGame"] = view.inGame;
    out["choosing"] = view.choosing;
    out["player"] = {view.player.x, view.player.y, view.player.z};
    // While the guide leads, the game walks the character; then it waits for a touch.
    const bot::GuideLook guide = guide_.Look(engine_);
    out["guideLeads"] = guide.leads;
    out["touchDue"] = guide.touchDue;
    out["savedPlayer"] = {savedPosition_.x, savedPosition_.y, savedPosition_.z};
    out["frameMs"] = lastFrameMs_;
    out["size"] = {width_, height_};
    out["pixelRatio"] = pixelRatio_;
    const render::RenderSettings& look = renderer_.settings();
    out["tier"] = {{"name", NameOf(tier_.tier)},      {"reason", tierReason_},
                   {"renderer", rendererName_},       {"renderScale", look.renderScale},
                   {"shadowMap", look.shadowMapSize}, {"shadowRadius", look.shadowRadius},
                   {"seaCells", look.waterCells}};
    const render::RenderStats& drawn = renderer_.stats();
    out["drawn"] = {{"drawCalls", drawn.drawCalls},
                    {"visuals", drawn.instances},
                    {"triangles", drawn.triangles},
                    {"shadowCasters", drawn.shadowCasters},
                    {"shadowTriangles", drawn.shadowTriangles},
                    {"particles", drawn.particles}};
    if (renderer_.settings().timePasses)
        out["passMs"] = {{"gather", drawn.gatherMs},   {"shadowMap", drawn.shadowMs},
                         {"opaque", drawn.opaqueMs},   {"sea", drawn.waterMs},
                         {"blended", drawn.blendedMs}, {"hud", drawn.uiMs}};
    out["store"] = engine_.store().backendName();
    out["saved"] = engine_.store().IsWritten("");
    out["notSaving"] = engine_.store().NotSavingReason();
    if (PlayerChooser* chooser = PlayerChooser::instance.get()) {
        out["characterChosen"] = chooser->characterChosen;
        out["characterIndex"] = chooser->characterIndex;
    }
    // Where a tap would press each character button, in CSS pixels of the canvas.
    nlohmann::json buttons = nlohmann::json::array();
    for (const auto& handle : view.characterButtons) {
        const SceneObject* button = handle.get();
        const UiNode* node = button ? engine_.ui().NodeOf(*button) : nullptr;
        if (!node || !button->activeInHierarchy()) {
            buttons.push_back(nullptr);
            continue;
        }
        const Vec2 c = node->screenRect.center();
        buttons.push_back({c.x / pixelRatio_, c.y / pixelRatio_});
    }
    out["characterButtons"] = buttons;
    return out.dump();
}

WebApp* gApp = nullptr;

}  // namespace
}  // namespace tt::web

extern "C" EMSCRIPTEN_KEEPALIVE const char* tt_web_state() {
    static std::string text;
    text = tt::web::gApp ? tt::web::gApp->StateJson() : "{}";
    return text.c_str();
}

int main() {
    static tt::web::WebApp app;
    if (!app.Start()) return 1;
    tt::web::gApp = &app;
    emscripten_set_main_loop_arg([](void* a) { static_cast<tt::web::WebApp*>(a)->Frame(); }, &app,
                                 0, EM_TRUE);
    return 0;
}

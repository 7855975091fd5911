/*
 * Opens a GLFW window with an OpenGL ES context, trying several ways to make one until a way
 * works, and passes input on to a listener. GLFW calls the static callbacks while events are
 * polled; they find their Window through the user pointer, and injected events enter by the same
 * callbacks. Swapping and vsync go to glx_ while it is active and to GLFW otherwise.
 * PrepareEnvironment has to run before Open, because Open starts the window system.
 */
#include "app/desktop/window.h"

#include <GLFW/glfw3.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace tt::desktop {
namespace {

// Global because GLFW's error callback carries no user pointer; Open reads it to explain a failed
// attempt.
std::string gLastGlfwError;

void ErrorCallback(int code, const char* text) {
    gLastGlfwError = "GLFW error " + std::to_string(code) + ": " + (text ? text : "");
}

}  // namespace

void Window::PrepareEnvironment() {
    // The game reads no typed text, so the X input method need not parse the
    // locale's table of compose sequences, thousands of lines and most of the
    // window system's start-up; a table the player names is still used.
    setenv("XCOMPOSEFILE", "/dev/null", 0);
}

// Tries each context choice in turn and keeps the first that gives both a window and a context. On
// failure everything started here is shut down again, and error, which may be null, receives the
// reasons for all attempts.
bool Window::Open(int width, int height, const char* title, bool vsync, ContextApi api,
                  std::string* error) {
    glfwSetErrorCallback(ErrorCallback);
    const auto start = std::chrono::steady_clock::now();
    const bool started = glfwInit();
    systemStartMs_ =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!started) {
        if (error) *error = "cannot start the window system (" + gLastGlfwError + ")";
        return false;
    }
    glfwStarted_ = true;
    // Our own GLX context first (see window.h and glx_context.h), EGL after
    // it, and GLFW's GLX last, for a display where ours finds no
    // configuration it likes.
    enum class Way { OwnGlx, GlfwEgl, GlfwGlx };
    struct Choice {
        Way way;
        const char* name;
    };
    std::vector<Choice> choices;
    // Auto tries all three in this order, Glx tries its own context and then GLFW's, and Egl has
    // the single EGL entry.
    if (api != ContextApi::Egl) choices.push_back({Way::OwnGlx, "GLX"});
    if (api != ContextApi::Glx) choices.push_back({Way::GlfwEgl, "EGL"});
    if (api != ContextApi::Egl) choices.push_back({Way::GlfwGlx, "GLX through GLFW"});
    contextApi_.clear();
    fallbackReason_.clear();
    std::string failures;
    for (const Choice& choice : choices) {
        // Hints persist between glfwCreateWindow calls, so without this reset an attempt would
        // inherit those of the one before.
        glfwDefaultWindowHints();
        glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
        if (choice.way == Way::OwnGlx) {
            // GLFW must leave the window without a context, since glx_ makes its own for it.
            glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
        } else {
            glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
            glfwWindowHint(GLFW_CONTEXT_CREATION_API, choice.way == Way::GlfwEgl
                                                          ? GLFW_EGL_CONTEXT_API
                                                          : GLFW_NATIVE_CONTEXT_API);
            glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
            glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
            glfwWindowHint(GLFW_DEPTH_BITS, 24);
        }
        gLastGlfwError.clear();
        window_ = glfwCreateWindow(width, height, title, nullptr, nullptr);
        // Copied before glx_.Create runs, which may put its own reason here; "no context" stands
        // when neither reports one.
        std::string why = gLastGlfwError.empty() ? "no context" : gLastGlfwError;
        if (window_ && choice.way == Way::OwnGlx && !glx_.Create(window_, &why)) {
            glfwDestroyWindow(window_);
            window_ = nullptr;
        }
        if (window_) {
            contextApi_ = choice.name;
            fallbackReason_ = failures;
            break;
        }
        // Reasons add up as "GLX: ...; EGL: ...". If a later choice works, they become
        // fallbackReason_.
        failures += (failures.empty() ? "" : "; ") + std::string(choice.name) + ": " + why;
    }
    if (!window_) {
        if (error) *error = "cannot open an OpenGL ES 3 window (" + failures + ")";
        // Ends GLFW as well, so a later Open starts from the beginning.
        Close();
        return false;
    }
    // A context has to be current before SetVsync, because glfwSwapInterval acts on the current
    // one.
    if (!glx_.active()) glfwMakeContextCurrent(window_);
    SetVsync(vsync);
    // Set ahead of the callbacks, which look up their Window here and drop the event if they find
    // null.
    glfwSetWindowUserPointer(window_, this);
    glfwSetCursorPosCallback(window_, CursorCallback);
    glfwSetMouseButtonCallback(window_, MouseButtonCallback);
    glfwSetKeyCallback(window_, KeyCallback);
    return true;
}

// The context goes before the window it was made for, and GLFW ends last. Each step leaves its
// state cleared, so the destructor may call this again after an explicit Close.
void Window::Close() {
    glx_.Destroy();
    if (window_) glfwDestroyWindow(window_);
    window_ = nullptr;
    if (glfwStarted_) glfwTerminate();
    glfwStarted_ = false;
}

bool Window::closeRequested() const {
    return window_ && glfwWindowShouldClose(window_);
}
void Window::PollEvents() {
    glfwPollEvents();
}
void Window::SwapBuffers() {
    if (glx_.active())
        glx_.SwapBuffers();
    else if (window_)
        glfwSwapBuffers(window_);
}
void Window::SetVsync(bool on) {
    if (glx_.active())
        glx_.SetSwapInterval(on ? 1 : 0);
    else if (window_)
        glfwSwapInterval(on ? 1 : 0);
}

void Window::Resize(int width, int height) {
    if (!window_) return;
    glfwSetWindowSize(window_, width, height);
    // X servers apply the change asynchronously; give it a moment to land.
    for (int i = 0; i < 100; ++i) {
        int w = 0, h = 0;
        glfwPollEvents();
        glfwGetFramebufferSize(window_, &w, &h);
        if (w == width && h == height) return;
        // Sleeps until an event arrives or 10 ms pass, so 100 rounds bound the whole wait to about
        // a second.
        glfwWaitEventsTimeout(0.01);
    }
}

void Window::FramebufferSize(int& width, int& height) const {
    width = height = 0;
    if (window_) glfwGetFramebufferSize(window_, &width, &height);
}

GamepadState Window::ReadGamepad() const {
    GamepadState state;
    // The first joystick with a gamepad mapping wins; others are ignored. With none, the state
    // keeps its defaults and present stays false.
    for (int jid = GLFW_JOYSTICK_1; jid <= GLFW_JOYSTICK_LAST; ++jid) {
        GLFWgamepadstate pad;
        if (!glfwJoystickIsGamepad(jid) || !glfwGetGamepadState(jid, &pad)) continue;
        state.present = true;
        // GLFW's stick axis grows downwards, so y is negated to make up positive.
        state.leftStick = {pad.axes[GLFW_GAMEPAD_AXIS_LEFT_X], -pad.axes[GLFW_GAMEPAD_AXIS_LEFT_Y]};
        state.start = pad.buttons[GLFW_GAMEPAD_BUTTON_START] == GLFW_PRESS;
        break;
    }
    return state;
}

void Window::CursorCallback(GLFWwindow* w, double x, double y) {
    auto* self = static_cast<Window*>(glfwGetWindowUserPointer(w));
    if (!self || !self->listener_) return;
    // Window coordinates to framebuffer pixels (they differ on high-density screens).
    int ww = 0, wh = 0, fw = 0, fh = 0;
    glfwGetWindowSize(w, &ww, &wh);
    glfwGetFramebufferSize(w, &fw, &fh);
    // A 640-wide window with a 1280-wide framebuffer gives 2, so x = 100 becomes pixel 200. A zero
    // window size falls back to 1 instead of dividing by zero.
    double sx = ww > 0 ? static_cast<double>(fw) / ww : 1.0;
    double sy = wh > 0 ? static_cast<double>(fh) / wh : 1.0;
    self->listener_->OnPointerMove({static_cast<float>(x * sx), static_cast<float>(y * sy)});
}

void Window::MouseButtonCallback(GLFWwindow* w, int button, int action, int /*mods*/) {
    auto* self = static_cast<Window*>(glfwGetWindowUserPointer(w));
    if (!self || !self->listener_ || action == GLFW_REPEAT) return;
    // Left is 0, right is 1, and the middle and all further buttons share 2.
    int index = button == GLFW_MOUSE_BUTTON_LEFT ? 0 : button == GLFW_MOUSE_BUTTON_RIGHT ? 1 : 2;
    self->listener_->OnPointerButton(index, action == GLFW_PRESS);
}

void Window::KeyCallback(GLFWwindow* w, int key, int /*scancode*/, int action, int /*mods*/) {
    auto* self = static_cast<Window*>(glfwGetWindowUserPointer(w));
    if (!self || !self->listener_ || action == GLFW_REPEAT) return;
    self->listener_->OnKey(key, action == GLFW_PRESS);
}

void Window::InjectCursor(double x, double y) {
    if (window_) CursorCallback(window_, x, y);
}
void Window::InjectMouseButton(int glfwButton, bool pressed) {
    if (window_) MouseButtonCallback(window_, glfwButton, pressed ? GLFW_PRESS : GLFW_RELEASE, 0);
}
void Window::InjectKey(int glfwKey, bool pressed) {
    if (window_) KeyCallback(window_, glfwKey, 0, pressed ? GLFW_PRESS : GLFW_RELEASE, 0);
}

// Single letters and digits match in either case, as GLFW numbers them in ASCII order: "w" gives
// GLFW_KEY_A + 22. Longer names must match the table exactly, so "space" gives -1.
int KeyFromName(const std::string& name) {
    if (name.size() == 1) {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        if (c >= 'A' && c <= 'Z') return GLFW_KEY_A + (c - 'A');
        if (c >= '0' && c <= '9') return GLFW_KEY_0 + (c - '0');
    }
    struct Named {
        const char* name;
        int key;
    };
    static const Named kNames[] = {
        {"Space", GLFW_KEY_SPACE}, {"Escape", GLFW_KEY_ESCAPE}, {"Enter", GLFW_KEY_ENTER},
        {"Left", GLFW_KEY_LEFT},   {"Right", GLFW_KEY_RIGHT},   {"Up", GLFW_KEY_UP},
        {"Down", GLFW_KEY_DOWN},   {"Tab", GLFW_KEY_TAB},       {"F3", GLFW_KEY_F3},
    };
    for (const Named& n : kNames)
        if (name == n.name) return n.key;
    return -1;
}

}  // namespace tt::desktop

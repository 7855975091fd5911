// The game window: a GLFW window with an OpenGL ES 3 context. Window-system
// events reach the listener through one path, which the event script uses too.
#pragma once

#include <string>

#include "app/desktop/glx_context.h"
#include "platform/base/math.h"

struct GLFWwindow;

namespace tt::desktop {

// Pointer positions are framebuffer pixels, origin top left.
class WindowListener {
public:
    virtual ~WindowListener() = default;
    virtual void OnPointerMove(Vec2 position) = 0;
    virtual void OnPointerButton(int button, bool pressed) = 0;  // 0: primary
    virtual void OnKey(int glfwKey, bool pressed) = 0;
};

// How the OpenGL ES context is made. GLX goes first: Mesa's software
// rasteriser hands a finished frame to the X server through shared memory
// there, while its EGL sends the whole frame down the server's socket (at
// 1280x720 some 3 ms of the X server's time and 3 of ours a frame). On a GPU
// both present directly, and a driver without GLX's ES profile (or a remote
// display) fails the first try, so EGL follows.
enum class ContextApi { Auto, Glx, Egl };

struct GamepadState {
    bool present = false;
    Vec2 leftStick;      // x right, y up, -1..1
    bool start = false;  // the pause button
};

class Window {
public:
    Window() = default;
    ~Window() { Close(); }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Sets what the window system reads from the environment as it starts.
    // Call it before any other thread runs: the environment may not change
    // while another thread reads it.
    static void PrepareEnvironment();
    bool Open(int width, int height, const char* title, bool vsync, ContextApi api,
              std::string* error);
    double systemStartMs() const { return systemStartMs_; }  // of the last Open: window system
    // What the last Open used ("GLX", "EGL") and, when the first choice failed, why.
    const std::string& contextApi() const { return contextApi_; }
    const std::string& fallbackReason() const { return fallbackReason_; }
    void Close();
    bool IsOpen() const { return window_ != nullptr; }
    bool closeRequested() const;
    void SetListener(WindowListener* listener) { listener_ = listener; }

    void PollEvents();
    void SwapBuffers();
    void FramebufferSize(int& width, int& height) const;
    GamepadState ReadGamepad() const;
    void SetVsync(bool on);
    void Resize(int width, int height);  // waits until the window system has done it

    // Synthetic events, in window coordinates, through the same callbacks the
    // window system calls.
    void InjectCursor(double x, double y);
    void InjectMouseButton(int glfwButton, bool pressed);
    void InjectKey(int glfwKey, bool pressed);

private:
    static void CursorCallback(GLFWwindow* w, double x, double y);
    static void MouseButtonCallback(GLFWwindow* w, int button, int action, int mods);
    static void KeyCallback(GLFWwindow* w, int key, int scancode, int action, int mods);

    GLFWwindow* window_ = nullptr;
    GlxContext glx_;  // when the context was made through it
    WindowListener* listener_ = nullptr;
    bool glfwStarted_ = false;
    double systemStartMs_ = 0;
    std::string contextApi_;
    std::string fallbackReason_;
};

// GLFW key code for a name used in scripts ("Space", "Escape", "W", "Left"); -1 if unknown.
int KeyFromName(const std::string& name);

}  // namespace tt::desktop

// An OpenGL ES 3 context made through GLX on a window GLFW opened without
// one. GLFW's own GLX path asks the driver for every one of its framebuffer
// configurations attribute by attribute (Mesa offers some 840 under Xvfb and
// looks each one up in a list), which cost 20-40 ms of start-up; here the
// driver's own chooser picks from the few that fit the window's visual.
#pragma once

#include <string>

struct GLFWwindow;

namespace tt::desktop {

class GlxContext {
public:
    GlxContext() = default;
    ~GlxContext() { Destroy(); }
    GlxContext(const GlxContext&) = delete;
    GlxContext& operator=(const GlxContext&) = delete;

    // Makes the context current on `window`, which has no context of its own
    // (GLFW_NO_API); false with the reason in `error` where GLX, its ES
    // profile or a configuration for the window's visual is missing.
    bool Create(GLFWwindow* window, std::string* error);
    void Destroy();  // before the window goes
    bool active() const { return context_ != nullptr; }

    void SwapBuffers();
    void SetSwapInterval(int interval);

private:
    void* display_ = nullptr;  // Display*
    unsigned long drawable_ = 0;
    void* context_ = nullptr;  // GLXContext
};

}  // namespace tt::desktop

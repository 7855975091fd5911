/*
 * Makes an OpenGL ES 3 context through GLX on an existing window, swaps its buffers and sets its
 * swap interval. LoadApi fills one table of function pointers per process, and the GlxContext
 * methods reach GLX and Xlib through it. Create checks the extensions, picks a configuration for
 * the window's visual, makes the context under a temporary X error handler and stores the handles
 * only once the context is current. A non-null context_ therefore marks a context that Create
 * finished, and the other methods do nothing without one.
 */
#include "app/desktop/glx_context.h"

#include <GL/glx.h>
#include <dlfcn.h>

#include <cstring>

namespace tt::desktop {
namespace {

// GLX and the few Xlib calls it needs, looked up at run time as GLFW itself
// does: the game links neither library, and a machine without GLX still
// opens the window through EGL.
struct Api {
    bool loaded = false;
    std::string missing;  // what could not be found, when not loaded

    Display* (*getX11Display)() = nullptr;
    Window (*getX11Window)(GLFWwindow*) = nullptr;

    XErrorHandler (*setErrorHandler)(XErrorHandler) = nullptr;
    int (*sync)(Display*, Bool) = nullptr;
    int (*free)(void*) = nullptr;
    int (*defaultScreen)(Display*) = nullptr;
    Visual* (*defaultVisual)(Display*, int) = nullptr;
    VisualID (*visualId)(Visual*) = nullptr;

    const char* (*queryExtensionsString)(Display*, int) = nullptr;
    GLXFBConfig* (*chooseFBConfig)(Display*, int, const int*, int*) = nullptr;
    int (*getFBConfigAttrib)(Display*, GLXFBConfig, int, int*) = nullptr;
    void* (*getProcAddress)(const GLubyte*) = nullptr;
    Bool (*makeCurrent)(Display*, GLXDrawable, GLXContext) = nullptr;
    void (*swapBuffers)(Display*, GLXDrawable) = nullptr;
    void (*destroyContext)(Display*, GLXContext) = nullptr;
};

// A symbol that is not found leaves `out` null and adds its name to `missing`, so one pass gathers
// every absent name, as in "XSync, XFree". LoadApi judges by that list, not by the return value.
template <class F>
bool Find(void* library, const char* name, F& out, std::string& missing) {
    out = reinterpret_cast<F>(dlsym(library, name));
    if (!out) missing += (missing.empty() ? "" : ", ") + std::string(name);
    return out != nullptr;
}

// The lambda runs on the first call only, so a failed lookup is remembered too and not tried
// again. The library handles are never closed, which keeps the pointers valid until the process
// ends.
const Api& LoadApi() {
    static Api api = [] {
        Api a;
        // Present only in a GLFW built for X11; the window is on X then.
        Find(RTLD_DEFAULT, "glfwGetX11Display", a.getX11Display, a.missing);
        Find(RTLD_DEFAULT, "glfwGetX11Window", a.getX11Window, a.missing);
        void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
        void* glx = nullptr;
        for (const char* name : {"libGLX.so.0", "libGL.so.1", "libGL.so"})
            if ((glx = dlopen(name, RTLD_LAZY | RTLD_GLOBAL))) break;
        // Stops before any lookup through a null handle: glibc treats one as RTLD_DEFAULT and
        // would search the whole process instead of the library.
        if (!x11 || !glx) {
            a.missing += std::string(a.missing.empty() ? "" : ", ") + (x11 ? "" : "libX11 ") +
                         (glx ? "" : "libGLX");
            return a;
        }
        Find(x11, "XSetErrorHandler", a.setErrorHandler, a.missing);
        Find(x11, "XSync", a.sync, a.missing);
        Find(x11, "XFree", a.free, a.missing);
        Find(x11, "XDefaultScreen", a.defaultScreen, a.missing);
        Find(x11, "XDefaultVisual", a.defaultVisual, a.missing);
        Find(x11, "XVisualIDFromVisual", a.visualId, a.missing);
        Find(glx, "glXQueryExtensionsString", a.queryExtensionsString, a.missing);
        Find(glx, "glXChooseFBConfig", a.chooseFBConfig, a.missing);
        Find(glx, "glXGetFBConfigAttrib", a.getFBConfigAttrib, a.missing);
        Find(glx, "glXGetProcAddressARB", a.getProcAddress, a.missing);
        Find(glx, "glXMakeCurrent", a.makeCurrent, a.missing);
        Find(glx, "glXSwapBuffers", a.swapBuffers, a.missing);
        Find(glx, "glXDestroyContext", a.destroyContext, a.missing);
        // One missing name is enough to refuse the table, so code that has checked `loaded` can
        // call any pointer without testing it.
        a.loaded = a.missing.empty();
        return a;
    }();
    return api;
}

// Matches whole names in a space-separated list; a null list gives false. Looking for
// "GLX_EXT_swap_control" in "GLX_EXT_swap_control_tear GLX_EXT_swap_control", the first hit is
// followed by '_' and is passed over; the search goes on 20 characters later and accepts the
// second hit, which has a space before it and the end after it.
bool HasExtension(const char* list, const char* name) {
    const size_t length = std::strlen(name);
    for (const char* at = list; at && (at = std::strstr(at, name)); at += length)
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0')) return true;
    return false;
}

// X protocol errors during context creation (a refused version or profile)
// would otherwise end the process through Xlib's default handler.
int gXErrorCode = 0;
int RecordXError(Display*, XErrorEvent* event) {
    gXErrorCode = event->error_code;
    return 0;
}

}  // namespace

bool GlxContext::Create(GLFWwindow* window, std::string* error) {
    // A repeated call replaces the old context, and if the new attempt fails the object is left
    // with none.
    Destroy();
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    const Api& api = LoadApi();
    if (!api.loaded) return fail("GLX not found (" + api.missing + ")");
    Display* display = api.getX11Display();
    const Window drawable = api.getX11Window(window);
    if (!display || !drawable) return fail("the window is not on an X display");
    const int screen = api.defaultScreen(display);
    const char* extensions = api.queryExtensionsString(display, screen);
    // The extension list is asked first because glXGetProcAddressARB may return a non-null pointer
    // even for a function the driver does not support.
    if (!HasExtension(extensions, "GLX_ARB_create_context") ||
        (!HasExtension(extensions, "GLX_EXT_create_context_es2_profile") &&
         !HasExtension(extensions, "GLX_EXT_create_context_es_profile")))
        return fail("GLX offers no OpenGL ES contexts");
    using CreateContextAttribs =
        GLXContext (*)(Display*, GLXFBConfig, GLXContext, Bool, const int*);
    auto createContext = reinterpret_cast<CreateContextAttribs>(
        api.getProcAddress(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
    if (!createContext) return fail("GLX has no glXCreateContextAttribsARB");

    // GLFW opened a window without a context on the screen's default visual;
    // the configuration has to draw to that visual.
    const VisualID visual = api.visualId(api.defaultVisual(display, screen));
    // Pairs of attribute and value, ended by None. The sizes are minimums and samples are not
    // mentioned, so deeper or multisampled configurations can come back too; the loop below sorts
    // them out.
    const int wanted[] = {GLX_X_RENDERABLE,
                          True,
                          GLX_DRAWABLE_TYPE,
                          GLX_WINDOW_BIT,
                          GLX_RENDER_TYPE,
                          GLX_RGBA_BIT,
                          GLX_DOUBLEBUFFER,
                          True,
                          GLX_RED_SIZE,
                          8,
                          GLX_GREEN_SIZE,
                          8,
                          GLX_BLUE_SIZE,
                          8,
                          GLX_DEPTH_SIZE,
                          24,
                          GLX_STENCIL_SIZE,
                          8,
                          None};
    int count = 0;
    GLXFBConfig* configs = api.chooseFBConfig(display, screen, wanted, &count);
    GLXFBConfig chosen = nullptr;
    bool exact = false;
    // The first configuration on the window's visual is kept as a fallback, and an exact one
    // replaces it and ends the loop. With 24/8 bits and 4 samples first and 24/8 with 0 samples
    // next, the second is chosen.
    for (int i = 0; configs && i < count && !exact; ++i) {
        int id = 0, depth = 0, stencil = 0, samples = 0;
        api.getFBConfigAttrib(display, configs[i], GLX_VISUAL_ID, &id);
        if (static_cast<VisualID>(id) != visual) continue;
        api.getFBConfigAttrib(display, configs[i], GLX_DEPTH_SIZE, &depth);
        api.getFBConfigAttrib(display, configs[i], GLX_STENCIL_SIZE, &stencil);
        api.getFBConfigAttrib(display, configs[i], GLX_SAMPLES, &samples);
        // What GLFW asks for: 24 depth bits, 8 stencil, no multisampling.
        exact = depth == 24 && stencil == 8 && samples == 0;
        if (exact || !chosen) chosen = configs[i];
    }
    // Frees only the array Xlib allocated; `chosen` is a handle copied out of it and stays valid.
    if (configs) api.free(configs);
    if (!chosen) return fail("no GLX configuration draws to the window's visual");

    // Despite its name, the ES2 profile bit also covers version 3.0 when the version attributes
    // ask for it.
    const int attributes[] = {GLX_CONTEXT_MAJOR_VERSION_ARB,
                              3,
                              GLX_CONTEXT_MINOR_VERSION_ARB,
                              0,
                              GLX_CONTEXT_PROFILE_MASK_ARB,
                              GLX_CONTEXT_ES2_PROFILE_BIT_EXT,
                              None};
    gXErrorCode = 0;
    // X errors arrive asynchronously. This sync delivers those of earlier requests to the handler
    // already in place, so they are not mistaken for a failure of the context.
    api.sync(display, False);
    XErrorHandler previous = api.setErrorHandler(RecordXError);
    GLXContext context = createContext(display, chosen, nullptr, True, attributes);
    // Waits for the server's answer while RecordXError is still installed; without it a refusal
    // could arrive after the old handler is back and end the process.
    api.sync(display, False);
    api.setErrorHandler(previous);
    if (!context || gXErrorCode != 0)
        return fail("GLX refused an OpenGL ES 3 context (X error " + std::to_string(gXErrorCode) +
                    ")");
    if (!api.makeCurrent(display, drawable, context)) {
        api.destroyContext(display, context);
        return fail("the GLX context could not be made current");
    }
    display_ = display;
    drawable_ = drawable;
    context_ = context;
    return true;
}

void GlxContext::Destroy() {
    if (!context_) return;
    const Api& api = LoadApi();
    auto* display = static_cast<Display*>(display_);
    // Releases the context from this thread first, since GLX puts off destroying a context for as
    // long as it is current. The display is GLFW's and is not closed here.
    api.makeCurrent(display, None, nullptr);
    api.destroyContext(display, static_cast<GLXContext>(context_));
    context_ = nullptr;
    display_ = nullptr;
    drawable_ = 0;
}

void GlxContext::SwapBuffers() {
    if (context_) LoadApi().swapBuffers(static_cast<Display*>(display_), drawable_);
}

void GlxContext::SetSwapInterval(int interval) {
    if (!context_) return;
    const Api& api = LoadApi();
    auto* display = static_cast<Display*>(display_);
    const char* extensions = api.queryExtensionsString(display, api.defaultScreen(display));
    // The EXT function names the display and drawable, while the MESA one acts on the current
    // context, so that branch needs this context to be current. With neither extension the
    // interval stays as it was.
    if (HasExtension(extensions, "GLX_EXT_swap_control")) {
        using SwapIntervalExt = void (*)(Display*, GLXDrawable, int);
        if (auto f = reinterpret_cast<SwapIntervalExt>(
                api.getProcAddress(reinterpret_cast<const GLubyte*>("glXSwapIntervalEXT"))))
            f(display, drawable_, interval);
    } else if (HasExtension(extensions, "GLX_MESA_swap_control")) {
        using SwapIntervalMesa = int (*)(unsigned);
        if (auto f = reinterpret_cast<SwapIntervalMesa>(
                api.getProcAddress(reinterpret_cast<const GLubyte*>("glXSwapIntervalMESA"))))
            f(static_cast<unsigned>(interval));
    }
}

}  // namespace tt::desktop

// The renderer: draws what the scene holds (every active object's visual, seen
// from the main camera, lit by one directional light with soft shadows, over a
// sea and under a sky), then the frame's 2D pass. Needs a current OpenGL ES 3
// context; it never opens windows or reads input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/camera/camera_view.h"
#include "render/font.h"
#include "render/ui_painter.h"

namespace tt {
class Scene;
}

namespace tt::render {

struct RenderSettings {
    Color skyColor{0.56f, 0.80f, 0.96f};
    Color fogColor{0.66f, 0.85f, 0.97f};  // the horizon colour distant things fade into
    Color waterColor{0.13f, 0.55f, 0.80f};
    Color lightColor{0.88f, 0.83f, 0.74f};
    Color skyAmbient{0.38f, 0.42f, 0.50f};     // light on faces turned up
    Color groundAmbient{0.27f, 0.25f, 0.23f};  // light on faces turned down
    Vec3 lightDirection{0.35f, -1.0f, 0.55f};  // the way the light travels
    bool water = true;
    float waterLevel = -0.3f;  // height of the sea plane
    int waterCells = 64;       // of the sea's grid a side (8-64); its waves are shaded per vertex
    bool shadows = true;
    int shadowMapSize = 1024;
    float shadowRadius = 26;            // metres around the camera's focus that get shadows
    float fogStart = 90, fogEnd = 300;  // metres from the camera
    bool timePasses = false;            // fill the pass times in RenderStats (stalls the GPU)
    // The 3D scene is drawn at this fraction of the window's resolution and
    // stretched to it; the HUD is always drawn at full resolution. 1: off.
    float renderScale = 1;
};

// Where Renderer::Load spent its time, in milliseconds.
struct LoadTimes {
    double fontMs = 0;     // reading the font and building its atlas
    double shadersMs = 0;  // compiling and linking every program
    double meshesMs = 0;   // building and uploading the shape meshes and the sea grid
    double uploadMs = 0;   // the atlas texture and the 2D pass's buffers
};

struct RenderStats {
    int drawCalls = 0;
    int instances = 0;        // visuals drawn in the main pass
    int culled = 0;           // visuals outside the view
    int shadowCasters = 0;    // visuals drawn into the shadow map this frame
    int keptCasters = 0;      // still ones shown from the map kept between frames
    int triangles = 0;        // in the main pass
    int seaCellsHidden = 0;   // of the sea's grid, left out for lying inside an island
    int shadowTriangles = 0;  // in the shadow map
    int particles = 0;        // particle discs drawn
    // Pass times in milliseconds, when RenderSettings::timePasses is on.
    float gatherMs = 0, shadowMs = 0, opaqueMs = 0, waterMs = 0, uiMs = 0;
    float blendedMs = 0;  // see-through visuals and particles
};

// Bytes of the textures and buffers the renderer has handed to the driver.
struct GpuMemory {
    size_t textures = 0;  // shadow maps, the font atlas, the scaled scene's target
    size_t meshes = 0;    // vertex and index buffers of the shape meshes and the sea
    size_t streams = 0;   // the per-frame instance and HUD buffers at their largest
};

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Compiles the shaders, uploads the meshes, bakes the font; `error` says what failed.
    bool Load(const std::string& fontPath, std::string* error);
    // The same with a font already loaded (it can be baked on another thread
    // while the window opens); takes it over.
    bool Load(Font font, std::string* error);
    void Unload();
    RenderSettings& settings();
    const Font& font() const;

    void BeginFrame(int width, int height);  // sets the viewport and clears to the sky
    void DrawScene(const Scene& scene, const CameraView& camera, float timeSeconds);
    void DrawUi(const UiPainter& painter);  // over everything, in painter order

    // Where a world point lands on screen in the view last drawn, and how many
    // pixels one metre there spans; false when it is nearer than the near
    // plane or behind the camera (see ProjectToScreen).
    bool WorldToScreen(Vec3 world, Vec2& screen, float& pixelsPerMetre) const;

    // The current framebuffer as RGB rows, top row first.
    bool ReadPixels(std::vector<uint8_t>& rgb, int& width, int& height) const;
    const RenderStats& stats() const;
    const LoadTimes& loadTimes() const;  // of the last Load
    GpuMemory gpuMemory() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Writes RGB rows (top first) as a PNG; the file appears whole or not at all.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height,
              std::string* error);

}  // namespace tt::render

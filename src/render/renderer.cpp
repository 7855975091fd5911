/*
 * Draws a frame: shadow map, opaque visuals, sea, transparent visuals and particles, then the UI
 * on top. BeginFrame comes first, as it sets the sizes, clears the targets and resets the
 * statistics; DrawScene and DrawUi follow, and ReadPixels copies the window afterwards. DrawScene
 * gathers and culls the visuals, sorts them into sections of one shared instance buffer, and its
 * passes then draw those sections by offset. What outlives a frame is held in Impl, including the
 * meshes, kept by draw key, and a shadow map of the casters that hold still.
 */
#include "render/renderer.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <map>

#include "platform/scene/scene.h"
#include "render/gl.h"
#include "render/mesh_builder.h"
#include "render/particle_pass.h"
#include "render/scene_gather.h"
#include "render/shader.h"
#include "render/shaders.h"
#include "render/shadow_cache.h"

namespace tt::render {
namespace {

// A mesh on the GPU; zero handles mean there is none. Copies share the handles, so only one of
// them may be given to Release.
struct GpuMesh {
    GLuint vao = 0, vertexBuffer = 0, indexBuffer = 0;
    GLsizei indexCount = 0;
    size_t bytes = 0;
};

// Instance attributes 2-9 point at `first` in the instance buffer.
void PointInstances(GLuint instanceBuffer, size_t first) {
    // OpenGL ES 3.0 has no base instance for instanced draws, so the pointers are moved instead.
    // The mesh's vertex array must be bound, since it is what records them.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const auto stride = static_cast<GLsizei>(sizeof(Instance));
    const size_t base = first * sizeof(Instance);
    for (int i = 0; i < 8; ++i) {
        // Each attribute is four floats, 16 bytes, so an Instance has to begin with eight such
        // groups. With first = 10, attribute 4 (i = 2) starts at 10 * sizeof(Instance) + 32.
        glVertexAttribPointer(static_cast<GLuint>(2 + i), 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + static_cast<size_t>(i) * 16));
    }
}

GpuMesh Upload(const MeshData& data, GLuint instanceBuffer) {
    GpuMesh mesh;
    glGenVertexArrays(1, &mesh.vao);
    // Bound before any buffer, because the attribute pointers and the index buffer binding below
    // are recorded in it.
    glBindVertexArray(mesh.vao);
    glGenBuffers(1, &mesh.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(sizeof(Vec3)));
    glGenBuffers(1, &mesh.indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indexBuffer);
    // Indices are uint16_t, hence two bytes each here and GL_UNSIGNED_SHORT in the draw calls.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * 2),
                 data.indices.data(), GL_STATIC_DRAW);
    mesh.indexCount = static_cast<GLsizei>(data.indices.size());
    mesh.bytes = data.vertices.size() * sizeof(MeshVertex) + data.indices.size() * 2;
    // Zero means the mesh is not instanced, as with the sea, and attributes 2 to 9 stay off.
    if (instanceBuffer) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        for (int i = 0; i < 8; ++i) {
            glEnableVertexAttribArray(static_cast<GLuint>(2 + i));
            glVertexAttribDivisor(static_cast<GLuint>(2 + i), 1);
        }
        PointInstances(instanceBuffer, 0);
    }
    // Unbound before anything else binds an index buffer, which would otherwise replace the one
    // recorded in this mesh.
    glBindVertexArray(0);
    return mesh;
}

void Release(GpuMesh& mesh) {
    if (mesh.vao) glDeleteVertexArrays(1, &mesh.vao);
    if (mesh.vertexBuffer) glDeleteBuffers(1, &mesh.vertexBuffer);
    if (mesh.indexBuffer) glDeleteBuffers(1, &mesh.indexBuffer);
    // Clears the handles and counts, so releasing the same mesh twice does nothing.
    mesh = {};
}

// Wall time between calls with the GPU drained, when asked for; costs a
// pipeline stall, so it is off unless a benchmark wants the split.
class PassTimer {
public:
    explicit PassTimer(bool on) : on_(on) {
        // Work queued before the timer started is finished first and so is not charged to the
        // first lap.
        if (on_) glFinish();
        last_ = std::chrono::steady_clock::now();
    }
    float Lap() {
        if (!on_) return 0;
        // Waits for the GPU, so a lap covers the drawing itself and not only the time to issue it.
        glFinish();
        auto now = std::chrono::steady_clock::now();
        float ms = std::chrono::duration<float, std::milli>(now - last_).count();
        last_ = now;
        return ms;
    }

private:
    bool on_;
    std::chrono::steady_clock::time_point last_;
};

void SetColor(GLint location, Color c) {
    glUniform3f(location, c.r, c.g, c.b);
}
void SetVec(GLint location, Vec3 v) {
    glUniform3f(location, v.x, v.y, v.z);
}

}  // namespace

// The renderer's whole state. A zero handle or size means the object does not exist. The vectors
// are members so that their capacity is reused from frame to frame.
struct Renderer::Impl {
    RenderSettings settings;
    RenderStats stats;
    LoadTimes loadTimes;
    Font font;
    ShaderProgram lit, seeThrough, depth, water, uiSolid, uiText;
    ParticlePass particles;
    // Shared by the shape meshes. It must exist before MeshFor runs, because Upload writes it into
    // each vertex array.
    GLuint instanceBuffer = 0;
    // A std::map keeps references valid when entries are added, which lets MeshFor hand out a
    // reference.
    std::map<int, GpuMesh> meshes;  // by draw key
    std::map<int, int> triangles;   // by draw key
    GpuMesh waterMesh;
    int waterCells = 0;                                 // of waterMesh
    std::vector<uint16_t> seaIndices, seaIndicesDrawn;  // this frame's and those in waterMesh
    GLuint shadowTexture = 0, shadowFramebuffer = 0;
    int shadowSize = 0;
    // One texel, all lit: bound while shadows are off.
    GLuint litTexture = 0, litFramebuffer = 0;
    int litSize = 0;
    // The still casters' map, kept between frames (see ShadowCache).
    GLuint keptTexture = 0, keptFramebuffer = 0;
    int keptSize = 0;
    ShadowCache shadowCache;
    ShadowPatches shadowPatches;           // where the frame's map differs from the kept one
    // A caster that reaches into two areas is listed once for each.
    std::vector<DrawItem*> redrawCasters;  // still casters of each area redrawn, in turn
    // Entry i tells how many casters in a row belong to area i.
    std::vector<size_t> redrawCounts;
    GLuint atlasTexture = 0;
    GLuint uiVao = 0, uiBuffer = 0;
    int width = 0, height = 0;
    // The scene's target when drawn at a lower resolution (0: the window).
    GLuint sceneFramebuffer = 0, sceneColor = 0, sceneDepth = 0;
    int sceneWidth = 0, sceneHeight = 0;  // of the target in use this frame
    // Size of the scaled target as allocated, which may outlive the frames that use it.
    int targetWidth = 0, targetHeight = 0;
    // The framebuffer DrawScene returns to after the shadow pass; 0 is the window.
    GLuint target = 0;
    bool scenePending = false;  // drawn into the scaled target, not yet stretched
    Mat4 viewProjection, projection;
    float nearPlane = 0.3f;  // of the view last drawn
    bool loaded = false;

    // The pointer lists below point into this vector, so it must not grow once they are filled.
    std::vector<DrawItem> items;
    std::vector<Instance> instances;
    std::vector<DrawItem*> opaque, transparent, casters, stillCasters, movingCasters;
    std::vector<CoveredDisc> discs;
    // Runs parallel to instances: entry i names the mesh that instance i is drawn with.
    std::vector<int> keys;
    size_t instanceBytes = 0, uiBytes = 0;  // the largest each stream buffer has held

    // Draw keys are mesh keys with the level of detail in the low bits.
    static int DrawKey(int meshKey, int detail) { return DrawKeyOf(meshKey, detail); }

    // Returns the mesh of a draw key, building and uploading it on first use. An upload changes
    // the bound vertex array and buffers, so callers bind theirs afterwards.
    GpuMesh& MeshFor(int drawKey) {
        auto it = meshes.find(drawKey);
        if (it != meshes.end()) return it->second;
        // The inverse of DrawKey: 14 splits into mesh key 3 at level 2. The 4 has to agree with
        // kDetailLevels.
        const int key = drawKey / 4, detail = drawKey % 4;
        // The ring-top range is tested first, because the capsule test has only a lower bound and
        // would take those keys as well.
        MeshData data = key >= kRingTopKeyBase ? BuildRingTopShape(RingTopRatioOf(key), detail)
                        : key >= kCapsuleKeyBase
                            ? BuildCapsuleShape(CapsuleProportionOf(key), detail)
                            : BuildShape(static_cast<Shape>(key), detail);
        // Stored beside the mesh so that DrawRuns can count triangles without the CPU copy, which
        // is dropped here.
        triangles[drawKey] = static_cast<int>(data.indices.size() / 3);
        return meshes[drawKey] = Upload(data, instanceBuffer);
    }

    // A colour and depth target of `w` x `h` for the scaled scene.
    bool EnsureSceneTarget(int w, int h) {
        // Reused while the size holds; a change of window size or render scale makes a new one.
        if (sceneFramebuffer && targetWidth == w && targetHeight == h) return true;
        ReleaseSceneTarget();
        glGenRenderbuffers(1, &sceneColor);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glGenRenderbuffers(1, &sceneDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glGenFramebuffers(1, &sceneFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  sceneColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // Leaves the window bound whether this works or not, so the caller binds the target
        // itself.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            ReleaseSceneTarget();
            return false;
        }
        // Noted only on success, so a failed attempt is not taken for a usable target later.
        targetWidth = w;
        targetHeight = h;
        return true;
    }
    void ReleaseSceneTarget() {
        if (sceneFramebuffer) glDeleteFramebuffers(1, &sceneFramebuffer);
        if (sceneColor) glDeleteRenderbuffers(1, &sceneColor);
        if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
        sceneFramebuffer = sceneColor = sceneDepth = 0;
        targetWidth = targetHeight = 0;
    }
    // Stretches the scaled scene over the window, which the HUD then draws on.
    void FinishScene() {
        // Both DrawScene and DrawUi call this; the flag lets only the first call in a frame copy.
        if (!scenePending) return;
        scenePending = false;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // At a scale of 0.5 a 960 x 540 scene fills a 1920 x 1080 window. Only colour is copied,
        // as GL allows linear filtering for colour but not for depth.
        glBlitFramebuffer(0, 0, sceneWidth, sceneHeight, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
    }

    // A depth texture of `size` squared that shadow lookups compare against,
    // with its framebuffer; remade when the size changes.
    static bool EnsureDepthTarget(int size, GLuint& texture, GLuint& framebuffer, int& current) {
        if (current == size && texture) return true;
        ReleaseDepthTarget(texture, framebuffer, current);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // Allocates without data, so the contents are undefined until the map is cleared or drawn.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        SetShadowSampling();
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
        GLenum none = GL_NONE;
        // The framebuffer has no colour attachment, so colour writes and reads are switched off.
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            ReleaseDepthTarget(texture, framebuffer, current);
            return false;
        }
        // Set last: a nonzero size stands for a complete target, and the early return above relies
        // on that.
        current = size;
        return true;
    }
    // Filtered comparisons, clamped to the edge: the lit shader relies on a
    // lookup outside the map reading its outermost texels.
    static void SetShadowSampling() {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // A lookup gives 1 where the reference depth is no greater than the stored one, so a texel
        // cleared to 1.0 reads as lit.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    static void ReleaseDepthTarget(GLuint& texture, GLuint& framebuffer, int& current) {
        if (texture) glDeleteTextures(1, &texture);
        if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
        texture = framebuffer = 0;
        current = 0;
    }
    bool EnsureShadowMap(int size) {
        // The patches describe what the old texture held. A new one shares nothing with the kept
        // map yet, so the record is dropped before the texture is replaced.
        if (shadowSize != size || !shadowTexture) shadowPatches.Forget();
        return EnsureDepthTarget(size, shadowTexture, shadowFramebuffer, shadowSize);
    }
    bool EnsureKeptMap(int size, bool& remade) {
        // Tells the caller that the old contents are gone, even if making the new map then fails.
        remade = keptSize != size || !keptTexture;
        return remade ? EnsureDepthTarget(size, keptTexture, keptFramebuffer, keptSize) : true;
    }

    // Draws items [first, first + count) of the instance array, grouped by
    // runs of the same mesh.
    void DrawRuns(size_t first, size_t count, const std::vector<int>& keys) {
        // Keys 4, 4, 4, 9 make two draw calls, of three instances and of one. The list must be
        // sorted by key for long runs; an unsorted one still draws correctly, only in more calls.
        size_t i = 0;
        while (i < count) {
            size_t j = i + 1;
            while (j < count && keys[first + j] == keys[first + i]) ++j;
            GpuMesh& mesh = MeshFor(keys[first + i]);
            glBindVertexArray(mesh.vao);
            // The vertex arrays keep the offsets of their last run, so they are set again before
            // each draw.
            PointInstances(instanceBuffer, first + i);
            glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr,
                                    static_cast<GLsizei>(j - i));
            ++stats.drawCalls;
            // Shadow passes add to the same counter; DrawScene moves their share to
            // shadowTriangles afterwards.
            stats.triangles += triangles[keys[first + i]] * static_cast<int>(j - i);
            i = j;
        }
    }
};

// Makes no GL objects; those wait for Load, which needs a current context.
Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() {
    // Deletes GL objects, so the context must still be current when a loaded renderer is
    // destroyed.
    Unload();
}

RenderSettings& Renderer::settings() {
    // Settings may be changed at any time between frames: BeginFrame and DrawScene read them
    // afresh.
    return impl_->settings;
}
const Font& Renderer::font() const {
    return impl_->font;
}
const RenderStats& Renderer::stats() const {
    return impl_->stats;
}
const LoadTimes& Renderer::loadTimes() const {
    return impl_->loadTimes;
}
GpuMemory Renderer::gpuMemory() const {
    const Impl& r = *impl_;
    GpuMemory m;
    // The sizes count only once Load has succeeded.
    if (!r.loaded) return m;
    // Counts 4 bytes for a depth texel, 1 for an atlas texel and 8 for a scaled scene pixel
    // (colour and depth). A 2048 x 2048 shadow map comes to 16 MiB, and the kept map doubles that.
    m.textures = static_cast<size_t>(r.shadowSize) * r.shadowSize * 4 +
                 static_cast<size_t>(r.keptSize) * r.keptSize * 4 +
                 static_cast<size_t>(r.font.atlasWidth()) * r.font.atlasHeight() +
                 static_cast<size_t>(r.targetWidth) * r.targetHeight * 8;
    for (const auto& [key, mesh] : r.meshes) m.meshes += mesh.bytes;
    m.meshes += r.waterMesh.bytes;
    // The peak sizes of the stream buffers, not what the last frame put in them.
    m.streams = r.instanceBytes + r.uiBytes;
    return m;
}

bool Renderer::Load(const std::string& fontPath, std::string* error) {
    const auto start = std::chrono::steady_clock::now();
    Font font;
    // A font that cannot be read returns before Unload, so a renderer already in use stays as it
    // was.
    if (!font.Load(fontPath, error)) return false;
    const double fontMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const bool loaded = Load(std::move(font), error);
    // Written after the other Load, which resets the times.
    impl_->loadTimes.fontMs = fontMs;
    return loaded;
}

bool Renderer::Load(Font font, std::string* error) {
    Impl& r = *impl_;
    // Loading again replaces everything, so what an earlier Load made is released first.
    Unload();
    r.loadTimes = {};
    if (!font.IsLoaded()) {
        if (error) *error = "the renderer was given a font that is not loaded";
        return false;
    }
    r.font = std::move(font);
    // Each call stores the milliseconds since the previous one, so the times below follow on from
    // each other without gaps.
    auto lap = [last = std::chrono::steady_clock::now()](double& into) mutable {
        const auto now = std::chrono::steady_clock::now();
        into = std::chrono::duration<double, std::milli>(now - last).count();
        last = now;
    };
    // The chain stops at the first program that fails to load, and loaded stays false.
    if (!r.lit.Load("lit", shaders::LitVertex(false).c_str(), shaders::LitFragment(false).c_str(),
                    error) ||
        !r.seeThrough.Load("see-through", shaders::LitVertex(true).c_str(),
                           shaders::LitFragment(true).c_str(), error) ||
        !r.depth.Load("depth", shaders::kDepthVertex, shaders::kDepthFragment, error) ||
        !r.water.Load("water", shaders::kWaterVertex, shaders::kWaterFragment, error) ||
        !r.uiSolid.Load("ui solid", shaders::kUiVertex, shaders::kUiSolidFragment, error) ||
        !r.uiText.Load("ui text", shaders::kUiVertex, shaders::kUiTextFragment, error) ||
        !r.particles.Load(error))
        return false;
    lap(r.loadTimes.shadersMs);

    glGenBuffers(1, &r.instanceBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, r.instanceBuffer);
    // Room for a first batch; DrawScene gives the buffer new storage each frame.
    glBufferData(GL_ARRAY_BUFFER, sizeof(Instance) * 64, nullptr, GL_STREAM_DRAW);
    // Made now so that the first frames need not stop to build them: four levels each for
    // cylinder, cone and sphere and one each for box and plane, 14 in all. Capsules and ring tops
    // depend on their proportions and wait for MeshFor.
    for (Shape s : {Shape::Box, Shape::Plane, Shape::Cylinder, Shape::Cone, Shape::Sphere})
        for (int detail = 0; detail < (HasDetailLevels(s) ? kDetailLevels : 1); ++detail)
            r.MeshFor(Impl::DrawKey(static_cast<int>(s), detail));
    // The same clamp as in DrawScene, so an unchanged setting does not make it rebuild the grid.
    r.waterCells = std::clamp(r.settings.waterCells, 8, 64);
    r.waterMesh = Upload(BuildGrid(r.waterCells), 0);
    r.seaIndicesDrawn.clear();  // the grid's own indices are drawn over each frame
    lap(r.loadTimes.meshesMs);

    glGenTextures(1, &r.atlasTexture);
    glBindTexture(GL_TEXTURE_2D, r.atlasTexture);
    // Atlas rows are one byte per texel and tightly packed. With the default alignment of 4, a
    // width of 510 would be read as rows of 512 bytes and the glyphs would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, r.font.atlasWidth(), r.font.atlasHeight(), 0, GL_RED,
                 GL_UNSIGNED_BYTE, r.font.atlas().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // Cleared rather than uploaded: WebGL takes no data for a depth texture.
    if (r.EnsureDepthTarget(1, r.litTexture, r.litFramebuffer, r.litSize)) {
        glBindFramebuffer(GL_FRAMEBUFFER, r.litFramebuffer);
        glClearDepthf(1.0f);
        glClear(GL_DEPTH_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    glGenVertexArrays(1, &r.uiVao);
    glBindVertexArray(r.uiVao);
    glGenBuffers(1, &r.uiBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, r.uiBuffer);
    const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(UiVertex, u)));
    glEnableVertexAttribArray(2);
    // Normalised: the four colour bytes reach the shader as 0 to 1.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(UiVertex, rgba)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(UiVertex, edge)));
    glBindVertexArray(0);

    // GL keeps an error until it is asked for, so this one check covers the setup calls above.
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        if (error) *error = "OpenGL error " + std::to_string(e) + " while setting up the renderer";
        return false;
    }
    lap(r.loadTimes.uploadMs);
    // Set last, since the other methods take it to mean that every object above exists.
    r.loaded = true;
    return true;
}

void Renderer::Unload() {
    Impl& r = *impl_;
    if (!r.loaded) return;
    for (auto& [key, mesh] : r.meshes) Release(mesh);
    r.meshes.clear();
    Release(r.waterMesh);
    if (r.instanceBuffer) glDeleteBuffers(1, &r.instanceBuffer);
    Impl::ReleaseDepthTarget(r.shadowTexture, r.shadowFramebuffer, r.shadowSize);
    Impl::ReleaseDepthTarget(r.keptTexture, r.keptFramebuffer, r.keptSize);
    // The kept map has just been deleted, so the cache must not plan to reuse it.
    r.shadowCache.Invalidate();
    if (r.atlasTexture) glDeleteTextures(1, &r.atlasTexture);
    Impl::ReleaseDepthTarget(r.litTexture, r.litFramebuffer, r.litSize);
    if (r.uiBuffer) glDeleteBuffers(1, &r.uiBuffer);
    if (r.uiVao) glDeleteVertexArrays(1, &r.uiVao);
    r.ReleaseSceneTarget();
    r.target = 0;
    r.scenePending = false;
    r.lit.Unload();
    r.seeThrough.Unload();
    r.depth.Unload();
    r.water.Unload();
    r.uiSolid.Unload();
    r.uiText.Unload();
    r.particles.Unload();
    r.instanceBuffer = r.atlasTexture = 0;
    r.uiBuffer = r.uiVao = 0;
    r.shadowSize = 0;
    // Peaks start again with the new buffers of the next Load.
    r.instanceBytes = r.uiBytes = 0;
    r.loaded = false;
}

void Renderer::BeginFrame(int width, int height) {
    Impl& r = *impl_;
    // At least 1, because the aspect ratio divides by the height and a minimised window can report
    // 0.
    r.width = std::max(width, 1);
    r.height = std::max(height, 1);
    // DrawScene and DrawUi add to the counters, so they start from zero once per frame.
    r.stats = {};
    r.scenePending = false;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, r.width, r.height);
    const Color sky = r.settings.skyColor;
    glClearColor(sky.r, sky.g, sky.b, 1);
    // glClear leaves the depth buffer alone while the depth mask is off.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // A scaled scene goes to its own target, cleared the same way.
    const float scale = std::clamp(r.settings.renderScale, 0.25f, 1.0f);
    r.target = 0;
    r.sceneWidth = r.width;
    r.sceneHeight = r.height;
    // Scales within a thousandth of 1 draw straight to the window and save the copy.
    if (r.loaded && scale < 0.999f) {
        // 1280 x 720 at 0.75 gives 960 x 540.
        const int w = std::max(1, static_cast<int>(std::lround(r.width * scale)));
        const int h = std::max(1, static_cast<int>(std::lround(r.height * scale)));
        // If the target cannot be made, the frame goes to the window at full size.
        if (r.EnsureSceneTarget(w, h)) {
            r.target = r.sceneFramebuffer;
            r.sceneWidth = w;
            r.sceneHeight = h;
            glBindFramebuffer(GL_FRAMEBUFFER, r.target);
            glViewport(0, 0, w, h);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            // Set even if no scene follows, so that FinishScene still brings the cleared target to
            // the window.
            r.scenePending = true;
        }
    }
}

void Renderer::DrawScene(const Scene& scene, const CameraView& camera, float timeSeconds) {
    Impl& r = *impl_;
    if (!r.loaded) return;
    const RenderSettings& s = r.settings;
    PassTimer timer(s.timePasses);
    // Taken from the window, not the scaled target, whose rounded size can differ slightly in
    // shape.
    const float aspect = static_cast<float>(r.width) / static_cast<float>(r.height);
    r.projection = ProjectionMatrix(camera, aspect);
    // Kept with the matrices for WorldToScreen, which runs after the scene is drawn.
    r.nearPlane = camera.nearPlane;
    r.viewProjection = r.projection * ViewMatrix(camera);
    const Frustum frustum = Frustum::FromMatrix(r.viewProjection);
    const Vec3 eye = camera.position;
    const Vec3 forward = camera.forward();

    r.items.clear();
    GatherVisuals(scene, r.items);

    // The light's box: centred where the camera looks at the ground, snapped to
    // whole shadow texels so that edges do not crawl as the camera moves.
    Vec3 toLight = (-s.lightDirection).Normalized();
    // Used when the camera looks level or upwards and its line of sight meets no ground.
    Vec3 focus = eye + forward * 20.0f;
    // Ground is taken as y = 0. From 10 m up with forward.y = -0.5 the point lies 20 m along the
    // view; at -0.1 it would be 100 m and is held to 60.
    if (forward.y < -0.05f) focus = eye + forward * std::min((eye.y - 0.0f) / -forward.y, 60.0f);
    // Within about 18 degrees of vertical, the usual up vector would be nearly parallel to the
    // light and LookAt could not find a side axis.
    Vec3 lightUp = std::fabs(toLight.y) > 0.95f ? Vec3::Forward() : Vec3::Up();
    // Looks from the origin, not from the camera, so the view depends on the light's direction
    // alone and the texel grid used below stays put in the world.
    Mat4 lightView = Mat4::LookAt(Vec3::Zero(), -toLight, lightUp);
    const float radius = s.shadowRadius;
    const int mapSize = std::clamp(s.shadowMapSize, 256, 4096);
    Vec3 f = lightView.TransformPoint(focus);
    // A radius of 51.2 m on a 2048 map gives 0.05 m a texel, and a focus at x = 3.27 snaps to
    // 3.25.
    float texel = 2.0f * radius / static_cast<float>(mapSize);
    f.x = std::floor(f.x / texel) * texel;
    f.y = std::floor(f.y / texel) * texel;
    Mat4 lightProjection = Mat4::Orthographic(f.x - radius, f.x + radius, f.y - radius,
                                              f.y + radius, f.z - 120.0f, f.z + 120.0f);
    Mat4 lightViewProjection = lightProjection * lightView;
    // If the map cannot be made, the frame goes on without shadows.
    const bool shadows = s.shadows && r.EnsureShadowMap(mapSize);
    const Frustum lightFrustum = Frustum::FromMatrix(lightViewProjection);
    const float texelsPerMetre = static_cast<float>(mapSize) / (2.0f * radius);

    // Order: visible opaque by mesh, visible transparent far to near, then the
    // shadow casters by mesh. Each section is a run of the instance buffer.
    std::vector<DrawItem*>&opaque = r.opaque, &transparent = r.transparent, &casters = r.casters;
    opaque.clear();
    transparent.clear();
    casters.clear();
    for (DrawItem& item : r.items) {
        // Measured along the view direction; negative for a centre behind the camera.
        item.sortDepth = Dot(item.centre - eye, forward);
        // Casters smaller than a couple of shadow texels would not show.
        if (shadows && item.castShadow && item.radius * texelsPerMetre > 1.5f &&
            lightFrustum.IntersectsSphere(item.centre, item.radius))
            casters.push_back(&item);
        // Comes after the caster test on purpose: something outside the view can still throw its
        // shadow into it.
        if (!frustum.IntersectsSphere(item.centre, item.radius)) {
            ++r.stats.culled;
            continue;
        }
        (item.transparent ? transparent : opaque).push_back(&item);
    }
    // Level of detail from the size on screen (or in the shadow map): spheres
    // and cylinders far away need a fraction of the triangles.
    const float pixelsPerMetreAtOne = r.projection.m[5] * 0.5f * static_cast<float>(r.height);
    // Culled items go through this as well, because they may be casters and need a shadow key.
    for (DrawItem& item : r.items) {
        const bool detailed = item.meshKey != static_cast<int>(Shape::Box) &&
                              item.meshKey != static_cast<int>(Shape::Plane);
        // Takes the size of the bounding radius in pixels. Boxes and planes have one mesh, so they
        // stay at level 0.
        auto detailFor = [&](float pixels) {
            return !detailed         ? 0
                   : pixels > 400.0f ? 0
                   : pixels > 90.0f  ? 1
                   : pixels > 24.0f  ? 2
                                     : 3;
        };
        // Held at the near plane, so an item centred at or behind the camera neither divides by
        // zero nor turns negative, and gets a fine mesh.
        const float depth = std::max(item.sortDepth, camera.nearPlane);
        // With m[5] = 1.73 and a height of 1080, one metre at depth 1 covers about 934 pixels. A
        // radius of 1 m at 10 m is then 93 pixels, which is level 1.
        item.drawKey =
            Impl::DrawKey(item.meshKey, detailFor(item.radius * pixelsPerMetreAtOne / depth));
        // The shadow map is blurred anyway: the coarsest meshes do there.
        item.shadowKey = Impl::DrawKey(item.meshKey, detailed ? kDetailLevels - 1 : 0);
    }
    // Stands after the choice of draw keys and before the sort and the copy into the instance
    // buffer, so any change it makes to the items still counts in both.
    HollowCoveredDiscs(opaque, eye, pixelsPerMetreAtOne, camera.nearPlane, r.discs);
    // Near to far inside each mesh run, so the depth test spares hidden pixels
    // their shading; the ground after everything else for the same reason.
    auto byKey = [](const DrawItem* a, const DrawItem* b) {
        if (a->ground != b->ground) return b->ground;
        return a->drawKey != b->drawKey ? a->drawKey < b->drawKey : a->sortDepth < b->sortDepth;
    };
    auto byShadowKey = [](const DrawItem* a, const DrawItem* b) {
        return a->shadowKey < b->shadowKey;
    };
    // Stable, so items that compare equal keep their gathered order and do not swap places between
    // frames.
    std::stable_sort(opaque.begin(), opaque.end(), byKey);
    std::stable_sort(
        transparent.begin(), transparent.end(),
        [](const DrawItem* a, const DrawItem* b) { return a->sortDepth > b->sortDepth; });
    // Casters that held still are drawn only when the kept map needs drawing.
    ShadowCache::Plan plan = ShadowCache::Plan::DrawAll;
    std::vector<DrawItem*>&still = r.stillCasters, &moving = r.movingCasters;
    still.clear();
    moving.clear();
    if (shadows) {
        // The cache needs this order: BeginFrame, then Classify for each caster, then Finish,
        // which gives the plan.
        r.shadowCache.BeginFrame(lightViewProjection, mapSize);
        for (DrawItem* item : casters)
            (r.shadowCache.Classify(*item) ? still : moving).push_back(item);
        plan = r.shadowCache.Finish();
        bool remade = false;
        // Without a kept map there is nothing to reuse, so the cache starts over and the frame
        // draws its casters directly.
        if (plan != ShadowCache::Plan::DrawAll && !r.EnsureKeptMap(mapSize, remade)) {
            r.shadowCache.Invalidate();
            plan = ShadowCache::Plan::DrawAll;
        } else if (remade && plan != ShadowCache::Plan::DrawAll &&
                   !(plan == ShadowCache::Plan::Bake && r.shadowCache.RedrawAll())) {
            // A new kept map holds nothing yet: this frame draws everything
            // and the next still one draws the new map whole.
            r.shadowCache.Invalidate();
            plan = ShadowCache::Plan::DrawAll;
        }
        if (plan == ShadowCache::Plan::DrawAll) {
            // Under DrawAll the whole caster list counts as moving and goes straight into the
            // frame's own map.
            moving.swap(casters);
            still.clear();
        } else if (plan == ShadowCache::Plan::Reuse) {
            // The kept map already holds these, so they need no instances this frame.
            still.clear();
        }
    }
    std::stable_sort(still.begin(), still.end(), byShadowKey);
    std::stable_sort(moving.begin(), moving.end(), byShadowKey);
    // A kept map redrawn in part: each area gets the still casters that
    // reach into it, one run after another.
    const bool redrawPart = plan == ShadowCache::Plan::Bake && !r.shadowCache.RedrawAll();
    r.redrawCounts.clear();
    if (redrawPart) {
        r.redrawCasters.clear();
        for (const TexelRect& area : r.shadowCache.Redraw()) {
            size_t count = 0;
            for (DrawItem* item : still) {
                // The test uses the bounding sphere's texels, and must not miss a caster: its part
                // inside the area is about to be cleared.
                if (!SharesTexels(area, CasterTexels(lightViewProjection, mapSize, item->centre,
                                                     item->radius)))
                    continue;
                r.redrawCasters.push_back(item);
                ++count;
            }
            r.redrawCounts.push_back(count);
        }
        // From here on the still section is the list by area. Each area's part keeps the order by
        // shadow key, so DrawRuns can still group it.
        still.swap(r.redrawCasters);
    }
    r.instances.clear();
    std::vector<int>& keys = r.keys;
    keys.clear();
    // This order fixes the offsets used by the passes. With 3 opaque, 2 transparent and 4 still
    // items, the moving casters start at instance 9.
    for (auto* list : {&opaque, &transparent, &still, &moving}) {
        const bool shadowPass = list == &still || list == &moving;
        for (const DrawItem* item : *list) {
            r.instances.push_back(item->instance);
            keys.push_back(shadowPass ? item->shadowKey : item->drawKey);
        }
    }
    for (const int key : keys) r.MeshFor(key);  // makes missing capsule meshes before drawing
    glBindBuffer(GL_ARRAY_BUFFER, r.instanceBuffer);
    // New storage each frame lets the driver keep the old one for draws still in flight. At least
    // one instance is allotted, so the buffer is never empty.
    glBufferData(
        GL_ARRAY_BUFFER,
        static_cast<GLsizeiptr>(std::max<size_t>(r.instances.size(), 1) * sizeof(Instance)),
        r.instances.empty() ? nullptr : r.instances.data(), GL_STREAM_DRAW);
    r.instanceBytes =
        std::max(r.instanceBytes, std::max<size_t>(r.instances.size(), 1) * sizeof(Instance));
    r.stats.instances = static_cast<int>(opaque.size() + transparent.size());
    // Counts instances drawn, so a caster that reaches into two redrawn areas counts twice.
    r.stats.shadowCasters = static_cast<int>(still.size() + moving.size());
    r.stats.keptCasters =
        plan == ShadowCache::Plan::DrawAll ? 0 : static_cast<int>(casters.size() - moving.size());
    // DrawRuns adds to one triangle counter, so the value before the shadow pass is needed to
    // split off that pass's share.
    const int shadowTrianglesBefore = r.stats.triangles;

    r.stats.gatherMs = timer.Lap();
    // Shadow map.
    GLuint shadowMap = r.shadowTexture;
    if (shadows) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        // Faces turned away from the light are hidden behind the lit ones.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes stored depths slightly away from the light, more on steep slopes, so that lit
        // surfaces do not shadow themselves.
        glPolygonOffset(1.5f, 3.0f);
        r.depth.Use();
        glUniformMatrix4fv(r.depth.Uniform("uLightViewProjection"), 1, GL_FALSE,
                           lightViewProjection.m);
        glViewport(0, 0, mapSize, mapSize);
        // Casters never reach the outermost texels, which stay cleared (lit);
        // the lit shader's lookups beyond the map read them.
        glScissor(1, 1, mapSize - 2, mapSize - 2);
        // The shadow sections start behind the opaque and transparent ones.
        const size_t first = opaque.size() + transparent.size();
        if (plan == ShadowCache::Plan::Bake && !redrawPart) {
            glBindFramebuffer(GL_FRAMEBUFFER, r.keptFramebuffer);
            // Cleared with the scissor test still off, so the outermost texels are cleared as
            // well; the test then keeps the casters off them.
            glClear(GL_DEPTH_BUFFER_BIT);
            glEnable(GL_SCISSOR_TEST);
            r.DrawRuns(first, still.size(), keys);
            glDisable(GL_SCISSOR_TEST);
            // The whole kept map is new, so the record of where the frame's map differs no longer
            // holds.
            r.shadowPatches.Forget();
        } else if (redrawPart) {
            // Depth keeps the nearest of whatever covers a texel, in any
            // order: clearing an area and drawing every still caster that
            // reaches into it gives the same texels as a whole redraw.
            glBindFramebuffer(GL_FRAMEBUFFER, r.keptFramebuffer);
            // The scissor also limits glClear, which is what confines the clearing to one area.
            glEnable(GL_SCISSOR_TEST);
            size_t at = first;
            const std::vector<TexelRect>& areas = r.shadowCache.Redraw();
            for (size_t i = 0; i < areas.size(); ++i) {
                const TexelRect& a = areas[i];
                // x1 and y1 are exclusive: an area from x0 = 10 to x1 = 42 is 32 texels wide.
                glScissor(a.x0, a.y0, a.x1 - a.x0, a.y1 - a.y0);
                glClear(GL_DEPTH_BUFFER_BIT);
                r.DrawRuns(at, r.redrawCounts[i], keys);
                at += r.redrawCounts[i];
                // The frame's map still has the old texels here and has to fetch them before its
                // next use.
                r.shadowPatches.KeptChanged(a);
            }
            // Back to the inner rectangle, which the moving casters drawn below rely on.
            glScissor(1, 1, mapSize - 2, mapSize - 2);
            glDisable(GL_SCISSOR_TEST);
        }
        if (plan != ShadowCache::Plan::DrawAll && moving.empty()) {
            shadowMap = r.keptTexture;  // nothing moves in the light's box: no copy needed
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, r.shadowFramebuffer);
            if (plan == ShadowCache::Plan::DrawAll) {
                glClear(GL_DEPTH_BUFFER_BIT);
                r.shadowPatches.Forget();
            } else {
                // Only the areas that differ are copied from the kept map, which wipes the moving
                // casters of earlier frames. Depth copies need equal formats and nearest
                // filtering; both maps come from EnsureDepthTarget at the same size.
                glBindFramebuffer(GL_READ_FRAMEBUFFER, r.keptFramebuffer);
                for (const TexelRect& a : r.shadowPatches.ToRestore(mapSize))
                    glBlitFramebuffer(a.x0, a.y0, a.x1, a.y1, a.x0, a.y0, a.x1, a.y1,
                                      GL_DEPTH_BUFFER_BIT, GL_NEAREST);
                glBindFramebuffer(GL_FRAMEBUFFER, r.shadowFramebuffer);
                // Notes the texels about to be covered, so that a later frame can restore them.
                for (const DrawItem* item : moving)
                    r.shadowPatches.Drawn(
                        CasterTexels(lightViewProjection, mapSize, item->centre, item->radius));
            }
            glEnable(GL_SCISSOR_TEST);
            r.DrawRuns(first + still.size(), moving.size(), keys);
            glDisable(GL_SCISSOR_TEST);
        }
        // Moves the shadow pass's triangles into their own count and restores the scene's.
        r.stats.shadowTriangles = r.stats.triangles - shadowTrianglesBefore;
        r.stats.triangles = shadowTrianglesBefore;
        glDisable(GL_POLYGON_OFFSET_FILL);
        // The shadow pass changed both framebuffer and viewport; the scene may be going to the
        // scaled target.
        glBindFramebuffer(GL_FRAMEBUFFER, r.target);
        glViewport(0, 0, r.sceneWidth, r.sceneHeight);
    }

    r.stats.shadowMs = timer.Lap();
    // Opaque visuals.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_BLEND);
    const bool anySeeThrough = !transparent.empty();
    // Uniforms go to the program in use, so each is set up in turn. The lit one comes last and is
    // therefore active for the opaque draw below.
    for (const ShaderProgram* lit : {&r.seeThrough, &r.lit}) {
        if (lit == &r.seeThrough && !anySeeThrough) continue;
        lit->Use();
        glUniformMatrix4fv(lit->Uniform("uViewProjection"), 1, GL_FALSE, r.viewProjection.m);
        glUniformMatrix4fv(lit->Uniform("uLightViewProjection"), 1, GL_FALSE,
                           lightViewProjection.m);
        // With 0.05 m texels the offset is 0.075 m.
        glUniform1f(lit->Uniform("uNormalOffset"), texel * 1.5f);
        SetVec(lit->Uniform("uToLight"), toLight);
        SetColor(lit->Uniform("uLightColor"), s.lightColor);
        SetColor(lit->Uniform("uSkyAmbient"), s.skyAmbient);
        SetColor(lit->Uniform("uGroundAmbient"), s.groundAmbient);
        SetVec(lit->Uniform("uCameraPosition"), eye);
        SetColor(lit->Uniform("uFogColor"), s.fogColor);
        glUniform2f(lit->Uniform("uFogRange"), s.fogStart, s.fogEnd);
        glUniform1i(lit->Uniform("uShadowMap"), 0);
    }
    glActiveTexture(GL_TEXTURE0);
    // With shadows off the shader still does its lookup, and the single lit texel answers lit
    // everywhere.
    glBindTexture(GL_TEXTURE_2D, shadows ? shadowMap : r.litTexture);
    r.DrawRuns(0, opaque.size(), keys);

    r.stats.opaqueMs = timer.Lap();
    // The sea, after the opaque visuals so that the islands hide most of it.
    if (s.water) {
        // The setting may have changed since the grid was made.
        if (const int cells = std::clamp(s.waterCells, 8, 64); cells != r.waterCells) {
            Release(r.waterMesh);
            r.waterMesh = Upload(BuildGrid(cells), 0);
            // The new grid's index buffer holds the full grid, so the next comparison must not
            // match the old list.
            r.seaIndicesDrawn.clear();
            r.waterCells = cells;
        }
        // The grid follows the camera in whole steps, so its vertices do not slide with every
        // small move: x = 12.7 gives 12 and -0.3 gives -1.
        const Vec3 centre{std::floor(eye.x), s.waterLevel, std::floor(eye.z)};
        const float extent = camera.farPlane * 1.5f;
        r.stats.seaCellsHidden =
            UncoveredSeaCells(r.waterCells, centre, extent, eye, r.discs, r.seaIndices);
        // Must be bound before the upload below, because the index buffer binding belongs to the
        // vertex array.
        glBindVertexArray(r.waterMesh.vao);
        // While the camera is still the list tends not to change, and comparing it saves the
        // upload.
        if (r.seaIndices != r.seaIndicesDrawn) {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(r.seaIndices.size() * sizeof(uint16_t)),
                         r.seaIndices.data(), GL_DYNAMIC_DRAW);
            r.seaIndicesDrawn = r.seaIndices;
        }
        r.water.Use();
        const ShaderProgram& w = r.water;
        glUniformMatrix4fv(w.Uniform("uViewProjection"), 1, GL_FALSE, r.viewProjection.m);
        SetVec(w.Uniform("uCentre"), centre);
        glUniform1f(w.Uniform("uExtent"), extent);
        SetVec(w.Uniform("uToLight"), toLight);
        SetColor(w.Uniform("uLightColor"), s.lightColor);
        SetVec(w.Uniform("uCameraPosition"), eye);
        SetColor(w.Uniform("uWaterColor"), s.waterColor);
        SetColor(w.Uniform("uSkyColor"), s.skyColor);
        SetColor(w.Uniform("uFogColor"), s.fogColor);
        glUniform2f(w.Uniform("uFogRange"), s.fogStart, s.fogEnd);
        glUniform1f(w.Uniform("uTime"), timeSeconds);
        // The count comes from the uploaded list; the mesh's indexCount is that of the whole grid.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(r.seaIndicesDrawn.size()),
                       GL_UNSIGNED_SHORT, nullptr);
        ++r.stats.drawCalls;
    }

    r.stats.waterMs = timer.Lap();
    // Transparent visuals, far to near, over everything opaque.
    if (anySeeThrough) {
        // Its uniforms were set before the opaque pass and stay with the program.
        r.seeThrough.Use();
        glBindTexture(GL_TEXTURE_2D, shadows ? shadowMap : r.litTexture);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Still tested against the opaque depth, but not written, so one transparent visual cannot
        // hide another.
        glDepthMask(GL_FALSE);
        // Sorted by depth, not by mesh, so only neighbours with the same mesh share a call.
        r.DrawRuns(opaque.size(), transparent.size(), keys);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    // Particle effects last: they are the most see-through thing in the scene.
    ParticleLook look;
    look.cameraPosition = eye;
    look.cameraForward = forward;
    // The camera's own axes in world space, which turn the particle quads towards the viewer.
    look.cameraRight = camera.rotation * Vec3::Right();
    look.cameraUp = camera.rotation * Vec3::Up();
    look.fogColor = s.fogColor;
    look.fogStart = s.fogStart;
    look.fogEnd = s.fogEnd;
    r.stats.drawCalls += r.particles.Draw(scene, r.viewProjection, look);
    r.stats.particles = r.particles.drawn();
    r.stats.blendedMs = timer.Lap();
    glBindVertexArray(0);
    r.FinishScene();
}

bool Renderer::WorldToScreen(Vec3 world, Vec2& screen, float& pixelsPerMetre) const {
    const Impl& r = *impl_;
    // Uses the view of the last DrawScene and the window's size, not the scaled target's, so the
    // result fits UI coordinates.
    return ProjectToScreen(r.viewProjection, r.projection, r.nearPlane, world, r.width, r.height,
                           screen, pixelsPerMetre);
}

void Renderer::DrawUi(const UiPainter& painter) {
    Impl& r = *impl_;
    // Comes before the early return, so the scene reaches the window even when there is no UI to
    // draw.
    r.FinishScene();  // when no scene was drawn this frame
    const auto& vertices = painter.vertices();
    if (!r.loaded || vertices.empty()) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const float screen[2] = {static_cast<float>(r.width), static_cast<float>(r.height)};
    // Runs may switch between the two programs, so both get the window size up front. The text
    // program ends up active, which the uAtlas uniform below needs.
    for (ShaderProgram* program : {&r.uiSolid, &r.uiText}) {
        program->Use();
        glUniform2f(program->Uniform("uScreen"), screen[0], screen[1]);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, r.atlasTexture);
    glUniform1i(r.uiText.Uniform("uAtlas"), 0);
    glBindVertexArray(r.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, r.uiBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(UiVertex)),
                 vertices.data(), GL_STREAM_DRAW);
    r.uiBytes = std::max(r.uiBytes, vertices.size() * sizeof(UiVertex));
    PassTimer timer(r.settings.timePasses);
    // Drawn in the painter's order with the depth test off, so later runs cover earlier ones.
    for (const UiRun& run : painter.runs()) {
        (run.mode == UiMode::Text ? r.uiText : r.uiSolid).Use();
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
        ++r.stats.drawCalls;
    }
    r.stats.uiMs = timer.Lap();
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

bool Renderer::ReadPixels(std::vector<uint8_t>& rgb, int& width, int& height) const {
    const Impl& r = *impl_;
    width = r.width;
    height = r.height;
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    // Reads the window, so a scaled scene shows up only after DrawScene or DrawUi has stretched it
    // there.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // On failure rgb keeps its old contents, though width and height are already set.
    if (glGetError() != GL_NO_ERROR) return false;
    rgb.resize(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        // GL returns the bottom row first and the picture starts at the top: with a height of 720,
        // row 0 comes from row 719.
        const uint8_t* src = &rgba[static_cast<size_t>(height - 1 - y) * width * 4];
        uint8_t* dst = &rgb[static_cast<size_t>(y) * width * 3];
        for (int x = 0; x < width; ++x) {
            dst[x * 3 + 0] = src[x * 4 + 0];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }
    return true;
}

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height,
              std::string* error) {
    // Checked before any file is touched, since the writer reads width * height * 3 bytes from the
    // vector.
    if (width <= 0 || height <= 0 || rgb.size() < static_cast<size_t>(width) * height * 3) {
        if (error) *error = path + ": no picture to write";
        return false;
    }
    // Written under another name and renamed when complete, so a failed write leaves no
    // half-finished picture at path.
    const std::string partial = path + ".partial";
    if (!stbi_write_png(partial.c_str(), width, height, 3, rgb.data(), width * 3)) {
        if (error) *error = path + ": cannot write the PNG file";
        std::remove(partial.c_str());
        return false;
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        if (error) *error = path + ": cannot move the finished PNG into place";
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

}  // namespace tt::render

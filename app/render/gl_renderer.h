#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <GLES3/gl3.h>

#include "app/render/glyph_atlas.h"
#include "app/render/instance_batcher.h"
#include "app/render/render_vertex.h"
#include "app/render/scene_collector.h"
#include "app/render/ui_collector.h"

class Scene;
struct Mesh;

// Draws a scene with GL ES 3.0 (the WebGL2 subset): the field as instanced low-poly batches
// under a hemisphere and a sun light, then the UI layer on top in one batch. Needs a current
// context for its whole life.
class GlRenderer {
public:
    static constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Compiles the shaders and uploads the shapes; false with a reason when the context cannot
    // run them. A missing font is logged once and text is left out.
    bool init(std::string& error, const std::string& fontPath = kDefaultFont);

    // Draws into the bound framebuffer of `width` x `height` pixels; the scene's camera is told
    // that size first, so the UI and the projection match what is drawn.
    void render(Scene& scene, int width, int height);
    // Draws into an offscreen target of that size and reads it back as RGBA rows, top row first.
    bool renderToImage(Scene& scene, int width, int height, std::vector<uint8_t>& rgba);
    // The two halves of renderToImage, for whoever times the drawing apart from the read-back:
    // the picture stays in the offscreen target until the next one is drawn. GL may still be
    // drawing when drawOffscreen returns (glFinish waits for it).
    bool drawOffscreen(Scene& scene, int width, int height);
    bool readOffscreen(std::vector<uint8_t>& rgba);
    // Reads the bound framebuffer back as RGBA rows, top row first.
    static void readPixels(int width, int height, std::vector<uint8_t>& rgba);

    size_t lastDrawCalls() const { return _drawCalls; }
    size_t lastInstances() const { return _instances; }

private:
    struct GpuMesh {
        GLuint vao = 0;
        GLuint vertices = 0;
        GLuint indices = 0;
        GLsizei indexCount = 0;
        bool flat = false;  // every triangle has one normal at its three corners
    };

    struct Target {
        GLuint fbo = 0, color = 0, depth = 0;
        int width = 0, height = 0;
    };

    bool buildPrograms(std::string& error);
    // The offscreen target, kept while pictures keep their size.
    bool ensureTarget(int width, int height);
    void releaseTarget();
    GpuMesh upload(const PrimitiveMesh& mesh);
    PrimitiveMesh fromMesh(const Mesh& mesh) const;
    void uploadCustomMeshes();
    void drawBatches(const glm::mat4& viewProj, const Vec3& cameraPosition, float curve);
    void drawUi(int width, int height);

    struct LitProgram {
        GLuint id = 0;
        GLint viewProj = -1, camera = -1, curve = -1, light = -1;
    };
    // The lit shaders of a look, with constants in front of the stage's source.
    static std::string litSource(Look look, bool vertexLit, const char* stage);
    void useProgram(const LitProgram& program, const glm::mat4& viewProj, const Vec3& cameraPosition,
                    float curve);
    // The look's blending and depth test.
    void useLook(Look look);

    // Per look, lit for every fragment and then at the vertices.
    std::array<LitProgram, static_cast<size_t>(Look::Count) * 2> _litPrograms;
    GLuint _uiProgram = 0;
    GLint _uScreen = -1, _uAtlas = -1, _uSpread = -1;
    std::vector<GpuMesh> _meshes;
    struct BatchGpu {
        GLuint vao = 0;
        GLuint buffer = 0;
        size_t capacity = 0;
    };
    BatchGpu& batchGpu(size_t mesh, Look look);
    std::vector<BatchGpu> _batchGpu;  // indexed like the batcher's groups
    GLuint _uiVao = 0, _uiBuffer = 0;
    size_t _uiCapacity = 0;
    GLuint _atlasTexture = 0;
    Target _target;

    GlyphAtlas _atlas;
    InstanceBatcher _batcher;
    SceneCollector _collector;
    UiCollector _ui{_atlas};
    size_t _drawCalls = 0;
    size_t _instances = 0;
};

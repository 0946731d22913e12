#include "app/render/gl_renderer.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

#include <glm/gtc/type_ptr.hpp>

#include "app/render/primitive_meshes.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/render/camera.h"
#include "platform/render/mesh.h"
#include "platform/render/shader_globals.h"
#include "platform/render/virtual_camera_rig.h"

namespace {
// The lit shaders are made for each look, and for meshes whose faces are flat or smooth: the
// look and the lighting are constants in front of the sources, so that each program keeps only
// its own branch. A software rasteriser runs every branch of a shader for every fragment,
// where a uniform would leave them all in. A flat face has one normal at all its corners, so
// it is lit at its vertices with the very colour each of its fragments would get.
const char* kLitConstants = "#version 300 es\nconst int kLook = %d;\nconst bool kVertexLit = %s;\n";

const char* kLighting = R"(
uniform vec3 uLight;
// The hemisphere's sky and ground, and the sun.
vec3 lightUp(vec3 base, vec3 n) {
    vec3 sky = vec3(1.0, 0.99, 0.96);
    vec3 ground = vec3(0.62, 0.58, 0.52);
    vec3 ambient = mix(ground, sky, n.y * 0.5 + 0.5);
    float sun = max(dot(n, uLight), 0.0);
    return base * (ambient * 0.62 + vec3(1.0, 0.97, 0.9) * sun * 0.5);
}
)";

const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aColor;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uCamera;
uniform float uCurve;
out vec3 vNormal;
out vec4 vColor;
out vec3 vLocal;
out vec3 vWorld;
out vec3 vLit;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // The world bends away from the camera, more the farther a point lies.
    vec2 away = world.xz - uCamera.xz;
    world.y -= uCurve * dot(away, away);
    vNormal = mat3(model) * aNormal;
    vColor = vec4(aColor, 1.0) * iColor;
    vLocal = aColor;
    vWorld = world.xyz;
    vLit = kVertexLit ? lightUp(vColor.rgb, normalize(vNormal)) : vec3(0.0);
    gl_Position = uViewProj * world;
}
)";

const char* kLitFragment = R"(
in vec3 vNormal;
in vec4 vColor;
in vec3 vLocal;
in vec3 vWorld;
in vec3 vLit;
uniform vec3 uCamera;
out vec4 outColor;
void main() {
    if (kLook == 3) {
        float r = length(vLocal.xy);
        float a = vColor.a * (1.0 - smoothstep(0.25, 1.0, r));
        outColor = vec4(0.0, 0.0, 0.0, a);
        return;
    }
    if (kLook == 5) {
        outColor = vColor;
        return;
    }
    float stripe = kLook == 4 && mod(floor(vWorld.z / 4.0), 2.0) < 0.5 ? 1.08 : 1.0;
    if (kVertexLit) {
        outColor = vec4(min(vLit * stripe, vec3(1.0)), vColor.a);
        return;
    }
    vec3 n = normalize(vNormal);
    vec3 lit = lightUp(vColor.rgb * stripe, n);
    if (kLook == 1) {
        vec3 toEye = normalize(uCamera - vWorld);
        float shine = pow(max(dot(reflect(-uLight, n), toEye), 0.0), 24.0);
        lit += vec3(1.0, 0.95, 0.7) * shine * 0.6;
    }
    outColor = vec4(min(lit, vec3(1.0)), vColor.a);
}
)";

// The 2D layer in one draw, every mode through the same few steps: the vertex shader turns a
// quad's mode into two ramps over one distance (the glyph's atlas value or the shape's radius),
// so that a fragment takes one atlas sample and two smoothstep curves, with no division,
// whatever it draws. A software rasteriser runs every branch of a shader for every fragment,
// so a branch per mode there would cost them all.
//   text: face and outline rim fade across the glyph's edge over the smoothing;
//   flat: full face;  disc: the face fades out at the rim;  ring: a disc with its middle faded out.
const char* kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aOutline;
layout(location = 4) in vec4 aParams;
uniform vec2 uScreen;
uniform float uSpread;
out vec2 vUv;
flat out vec4 vColor;
flat out vec4 vOutline;
// The face's and the rim's ramps, each a scale and an offset of the distance.
flat out vec4 vRamps;
// Whether the distance is the radius, and whether the rim ramp fades the face too.
flat out vec2 vKind;
// The ramp that smoothstep(from, to, d) takes over, as a scale and an offset of d.
vec2 ramp(float from, float to) {
    float scale = 1.0 / (to - from);
    return vec2(scale, -from * scale);
}
void main() {
    int mode = int(aParams.x + 0.5);
    float soft = aParams.z;
    vUv = aUv;
    vColor = aColor;
    // Shapes have no outline: the rim term is the colour gone clear.
    vOutline = vec4(aColor.rgb, 0.0);
    // A flat fill: both ramps stand at 1 for any radius.
    vRamps = vec4(0.0, 1.0, 0.0, 1.0);
    vKind = vec2(1.0, 0.0);
    if (mode == 1) {
        // The atlas keeps a distance d in pixels of the bake as (d * 127 / spread + 128) / 255.
        float s = max(soft, 0.05);
        float perValue = 255.0 * uSpread / 127.0;
        float edge = -128.0 * uSpread / 127.0;
        vec2 face = ramp(-s, s);
        vec2 rim = ramp(-s - aParams.y, s - aParams.y);
        vOutline = aOutline;
        vRamps = vec4(face.x * perValue, face.x * edge + face.y, rim.x * perValue, rim.x * edge + rim.y);
        vKind = vec2(0.0, 0.0);
    } else if (mode == 2 || mode == 3) {
        // 1 - smoothstep(1 - soft, 1, r) is smoothstep over the ramp turned round.
        vec2 fade = ramp(1.0 - soft, 1.0);
        vRamps.xy = vec2(-fade.x, 1.0 - fade.y);
        if (mode == 3) {
            vRamps.zw = ramp(0.84 - soft, 0.84);
            vKind.y = 1.0;
        }
    }
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kUiFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
flat in vec4 vColor;
flat in vec4 vOutline;
flat in vec4 vRamps;
flat in vec2 vKind;
uniform sampler2D uAtlas;
out vec4 outColor;
void main() {
    // Sampled for every fragment, so that its derivatives are never taken in a branch.
    float glyph = texture(uAtlas, vUv).r;
    float d = vKind.x > 0.5 ? length(vUv) : glyph;
    vec2 t = clamp(d * vRamps.xz + vRamps.yw, 0.0, 1.0);
    vec2 s = t * t * (3.0 - 2.0 * t);
    vec4 c = mix(vec4(vOutline.rgb, vOutline.a * s.y), vColor, s.x);
    c.a *= vKind.y > 0.5 ? s.y : 1.0;
    // A clear fragment blends to what lies under it: no discard needed.
    outColor = c;
}
)";

// Returns a shader the caller must delete, or 0 with the driver's log in error. The shader object
// is deleted on failure, so the caller has nothing to clean up then.
GLuint compile(GLenum type, const char* source, std::string& error) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    // The info log is cut to fit, and the zeroed array keeps it a valid string even if the driver
    // writes nothing.
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string("shader does not compile: ") + log;
    glDeleteShader(shader);
    return 0;
}

// Returns a program owned by the caller, or 0 with a reason in error. Each failure path deletes
// what was made before it.
GLuint link(const char* vertex, const char* fragment, std::string& error) {
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex, error);
    if (!vs) return 0;
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting an attached shader only marks it: GL frees it together with the program, so the
    // program stays usable and no shader names need to be kept.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) return program;
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    error = std::string("shader program does not link: ") + log;
    glDeleteProgram(program);
    return 0;
}

bool blended(Look look) {
    return look == Look::Shadow || look == Look::Translucent || look == Look::Glow;
}

// While a buffer is bound to GL_ARRAY_BUFFER, the pointer argument of glVertexAttribPointer is
// read as a byte offset into that buffer, hence the cast from a number.
const void* offset(size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

// Attributes 0, 1 and 2 of the bound vertex array read position, normal and colour from the
// bound RenderVertex buffer.
void bindVertexAttributes() {
    // The stride is the whole struct, so fields can be added to RenderVertex without touching the
    // calls below, as long as these three stay three floats each.
    const auto stride = static_cast<GLsizei>(sizeof(RenderVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, offset(offsetof(RenderVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, offset(offsetof(RenderVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, offset(offsetof(RenderVertex, color)));
}
}  // namespace

GlRenderer::GlRenderer() = default;

GlRenderer::~GlRenderer() {
    for (const GpuMesh& m : _meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vertices);
        glDeleteBuffers(1, &m.indices);
    }
    for (const BatchGpu& b : _batchGpu) {
        glDeleteVertexArrays(1, &b.vao);
        glDeleteBuffers(1, &b.buffer);
    }
    glDeleteVertexArrays(1, &_uiVao);
    glDeleteBuffers(1, &_uiBuffer);
    glDeleteTextures(1, &_atlasTexture);
    releaseTarget();
    for (const LitProgram& p : _litPrograms) glDeleteProgram(p.id);
    glDeleteProgram(_uiProgram);
}

std::string GlRenderer::litSource(Look look, bool vertexLit, const char* stage) {
    char constants[128];
    std::snprintf(constants, sizeof constants, kLitConstants, static_cast<int>(look),
                  vertexLit ? "true" : "false");
    return std::string(constants) + "precision highp float;\n" + kLighting + stage;
}

bool GlRenderer::buildPrograms(std::string& error) {
    for (int look = 0; look < static_cast<int>(Look::Count); ++look) {
        for (const bool vertexLit : {false, true}) {
            const std::string vertex = litSource(static_cast<Look>(look), vertexLit, kLitVertex);
            const std::string fragment = litSource(static_cast<Look>(look), vertexLit, kLitFragment);
            LitProgram& p = _litPrograms[static_cast<size_t>(look) * 2 + (vertexLit ? 1 : 0)];
            p.id = link(vertex.c_str(), fragment.c_str(), error);
            if (!p.id) return false;
            p.viewProj = glGetUniformLocation(p.id, "uViewProj");
            p.camera = glGetUniformLocation(p.id, "uCamera");
            p.curve = glGetUniformLocation(p.id, "uCurve");
            p.light = glGetUniformLocation(p.id, "uLight");
        }
    }
    _uiProgram = link(kUiVertex, kUiFragment, error);
    if (!_uiProgram) return false;
    _uScreen = glGetUniformLocation(_uiProgram, "uScreen");
    _uAtlas = glGetUniformLocation(_uiProgram, "uAtlas");
    _uSpread = glGetUniformLocation(_uiProgram, "uSpread");
    return true;
}

// Call it once, before any rendering. Shader or GL errors make it fail, while a font that cannot
// be loaded is only logged.
bool GlRenderer::init(std::string& error, const std::string& fontPath) {
    if (!buildPrograms(error)) return false;
    // The built-in shapes take the first kCount places in enum order, so a Primitive value is also
    // its index in _meshes. Custom meshes are appended after them.
    for (size_t i = 0; i < PrimitiveMeshes::kCount; ++i)
        _meshes.push_back(upload(PrimitiveMeshes::build(static_cast<Primitive>(i))));

    glGenVertexArrays(1, &_uiVao);
    glGenBuffers(1, &_uiBuffer);
    glBindVertexArray(_uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, _uiBuffer);
    const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, offset(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, offset(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, offset(offsetof(UiVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, offset(offsetof(UiVertex, outline)));
    glEnableVertexAttribArray(4);
    // Four floats are read starting at mode, so mode and the three floats after it in UiVertex
    // must stay adjacent and in order. They arrive in the shader as aParams.
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, offset(offsetof(UiVertex, mode)));
    glBindVertexArray(0);

    std::string fontError;
    if (!_atlas.load(fontPath, fontError)) Log::error("Renderer: " + fontError + "; text is not drawn");
    glGenTextures(1, &_atlasTexture);
    glBindTexture(GL_TEXTURE_2D, _atlasTexture);
    // The atlas has one byte per pixel and tightly packed rows. The default alignment of 4 would
    // expect padding for any width that is not a multiple of four.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // glTexImage2D reads kWidth * kHeight bytes, so an atlas that did not load is replaced by a
    // zeroed image of full size instead of a vector that may be empty.
    const std::vector<uint8_t> blank(static_cast<size_t>(GlyphAtlas::kWidth) * GlyphAtlas::kHeight, 0);
    const auto& pixels = _atlas.loaded() ? _atlas.pixels() : blank;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, GlyphAtlas::kWidth, GlyphAtlas::kHeight, 0, GL_RED,
                 GL_UNSIGNED_BYTE, pixels.data());
    // The default minification filter uses mipmaps, and none are uploaded, so without this line
    // the texture would be incomplete and would not sample properly. Linear filtering also gives
    // smooth distances between texels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // GL keeps an error flag until it is read, so this one check covers the whole setup above, and
    // also an error left pending by earlier calls.
    const GLenum status = glGetError();
    if (status != GL_NO_ERROR) {
        error = "GL error " + std::to_string(status) + " while setting up the renderer";
        return false;
    }
    return true;
}

GlRenderer::GpuMesh GlRenderer::upload(const PrimitiveMesh& mesh) {
    GpuMesh gpu;
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.vertices);
    glGenBuffers(1, &gpu.indices);
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(RenderVertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    bindVertexAttributes();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    gpu.indexCount = static_cast<GLsizei>(mesh.indices.size());
    gpu.flat = true;
    for (size_t t = 0; t + 2 < mesh.indices.size() && gpu.flat; t += 3) {
        const Vec3& n = mesh.vertices[mesh.indices[t]].normal;
        gpu.flat =
            n == mesh.vertices[mesh.indices[t + 1]].normal && n == mesh.vertices[mesh.indices[t + 2]].normal;
    }
    glBindVertexArray(0);
    return gpu;
}

// Normals and colours may be shorter than the positions or missing: such vertices get an upward
// normal and white. The alpha of a mesh colour is not carried over.
PrimitiveMesh GlRenderer::fromMesh(const Mesh& mesh) const {
    PrimitiveMesh out;
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        RenderVertex v{mesh.positions[i], Vec3(0, 1, 0), Vec3(1, 1, 1)};
        if (i < mesh.normals.size()) v.normal = mesh.normals[i];
        if (i < mesh.colors.size()) v.color = Vec3(mesh.colors[i].r, mesh.colors[i].g, mesh.colors[i].b);
        out.vertices.push_back(v);
    }
    for (uint32_t index : mesh.indices)
        if (index < out.vertices.size()) out.indices.push_back(index);
    return out;
}

// The size of _meshes doubles as the upload counter. With three custom meshes and one uploaded, it
// is kCount + 1, so custom[1] is next. This needs init to have filled the first kCount places,
// since the subtraction is unsigned, and it needs the collector to keep its meshes in order. A
// mesh is uploaded once, so later edits to its data do not reach the GPU.
void GlRenderer::uploadCustomMeshes() {
    const auto& custom = _collector.customMeshes();
    while (_meshes.size() < PrimitiveMeshes::kCount + custom.size())
        _meshes.push_back(upload(fromMesh(*custom[_meshes.size() - PrimitiveMeshes::kCount])));
}

void GlRenderer::render(Scene& scene, int width, int height) {
    Camera& camera = scene.service<VirtualCameraRig>().camera();
    camera.setViewportSize(width, height);
    _collector.collect(scene, _batcher);
    uploadCustomMeshes();
    float curve = 0;
    if (auto* globals = scene.findService<ShaderGlobals>())
        curve = globals->getFloat(globals->propertyId("_CurveStrength"));

    glViewport(0, 0, width, height);
    glClearColor(0.56f, 0.8f, 0.96f, 1.0f);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    _drawCalls = 0;
    drawBatches(camera.viewProjectionMatrix(), camera.position(), curve);
    _ui.collect(scene, camera, &_collector);
    drawUi(width, height);
}

// Finds the GPU objects for a mesh and look pair, making them on first use. Pairs map to one flat
// index: if Look::Count were 6, mesh 2 with look 3 would land at 15. The resize can move the
// elements, so a returned reference holds only until the next call.
GlRenderer::BatchGpu& GlRenderer::batchGpu(size_t mesh, Look look) {
    const size_t index = mesh * static_cast<size_t>(Look::Count) + static_cast<size_t>(look);
    if (index >= _batchGpu.size()) _batchGpu.resize(index + 1);
    BatchGpu& gpu = _batchGpu[index];
    // A nonzero vertex array name marks an entry as already built; entries added by the resize
    // start at 0.
    if (gpu.vao) return gpu;
    // Each batch keeps its own vertex array and instance buffer with fixed attribute offsets:
    // software drivers recompile their vertex fetch whenever those offsets change.
    const GpuMesh& m = _meshes[mesh];
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.buffer);
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
    bindVertexAttributes();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
    // glVertexAttribPointer records whichever array buffer is bound when it is called. The mesh
    // attributes above therefore stay on the shared vertex buffer, while those below read this
    // batch's own instances.
    glBindBuffer(GL_ARRAY_BUFFER, gpu.buffer);
    const auto stride = static_cast<GLsizei>(sizeof(Instance));
    for (GLuint a = 0; a < 5; ++a) {
        // Attributes 3 to 6 take the four matrix columns at bytes 0, 16, 32 and 48, so the matrix
        // must be the first member of Instance. Attribute 7 takes the colour.
        const size_t at = a < 4 ? sizeof(float) * 4 * a : offsetof(Instance, color);
        glEnableVertexAttribArray(3 + a);
        glVertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, stride, offset(at));
        // A divisor of 1 moves the attribute on once per instance rather than once per vertex.
        glVertexAttribDivisor(3 + a, 1);
    }
    glBindVertexArray(0);
    return gpu;
}

void GlRenderer::useProgram(const LitProgram& p, const glm::mat4& viewProj, const Vec3& cameraPosition,
                            float curve) {
    glUseProgram(p.id);
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3f(p.camera, cameraPosition.x, cameraPosition.y, cameraPosition.z);
    glUniform1f(p.curve, curve);
    const Vec3 light = glm::normalize(Vec3(-0.35f, 1.0f, -0.45f));
    glUniform3f(p.light, light.x, light.y, light.z);
}

void GlRenderer::useLook(Look look) {
    // The ground comes after what stands on it, which hides most of what it would draw there;
    // whatever lies flush with it still shows, as if drawn over it.
    glDepthFunc(look == Look::Ground ? GL_LESS : GL_LEQUAL);
    if (blended(look)) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
}

void GlRenderer::drawBatches(const glm::mat4& viewProj, const Vec3& cameraPosition, float curve) {
    const auto& batches = _batcher.ordered();
    _instances = _batcher.instanceCount();
    if (batches.empty()) return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The shapes wind counter-clockwise seen from outside. A view that mirrors (the camera's
    // mirrors z) shows those windings clockwise on the screen.
    glFrontFace(glm::determinant(viewProj) > 0 ? GL_CW : GL_CCW);
    glCullFace(GL_BACK);

    // Batches come grouped by look.
    Look currentLook = Look::Count;
    const LitProgram* currentProgram = nullptr;
    for (const auto* b : batches) {
        if (b->look != currentLook) useLook(b->look);
        currentLook = b->look;
        // A shine follows the eye across a face, so it is worked out for every fragment.
        const bool vertexLit = _meshes[b->mesh].flat && b->look != Look::Metal;
        const LitProgram& program = _litPrograms[static_cast<size_t>(b->look) * 2 + (vertexLit ? 1 : 0)];
        if (&program != currentProgram) useProgram(program, viewProj, cameraPosition, curve);
        currentProgram = &program;
        // Meshes given as data may wind either way: they show both faces. So do see-through
        // shapes, whose far side shows through the near one.
        if (b->mesh < PrimitiveMeshes::kCount && !blended(b->look))
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        BatchGpu& gpu = batchGpu(b->mesh, b->look);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.buffer);
        const size_t bytes = b->instances.size() * sizeof(Instance);
        if (bytes > gpu.capacity) {
            gpu.capacity = bytes * 2;
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(gpu.capacity), nullptr, GL_DYNAMIC_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), b->instances.data());
        glBindVertexArray(gpu.vao);
        glDrawElementsInstanced(GL_TRIANGLES, _meshes[b->mesh].indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(b->instances.size()));
        ++_drawCalls;
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
}

void GlRenderer::drawUi(int width, int height) {
    const auto& vertices = _ui.vertices();
    if (vertices.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, _uiBuffer);
    const size_t bytes = vertices.size() * sizeof(UiVertex);
    if (bytes > _uiCapacity) {
        _uiCapacity = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_uiCapacity), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
    glUseProgram(_uiProgram);
    glUniform2f(_uScreen, static_cast<float>(width), static_cast<float>(height));
    glUniform1i(_uAtlas, 0);
    glUniform1f(_uSpread, GlyphAtlas::kSpread);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _atlasTexture);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(_uiVao);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    glBindVertexArray(0);
    ++_drawCalls;
}

// The vector is resized to width * height * 4 bytes and its old contents are overwritten.
void GlRenderer::readPixels(int width, int height, std::vector<uint8_t>& rgba) {
    const size_t row = static_cast<size_t>(width) * 4;
    rgba.resize(row * static_cast<size_t>(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL reads bottom row first; images are stored top row first.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = rgba.data() + static_cast<size_t>(y) * row;
        uint8_t* b = rgba.data() + static_cast<size_t>(height - 1 - y) * row;
        std::swap_ranges(a, a + row, b);
    }
}

// Reuses the target when the size matches and otherwise rebuilds it. The new framebuffer is left
// bound on the rebuilding path only, so callers bind it themselves.
bool GlRenderer::ensureTarget(int width, int height) {
    if (_target.fbo && _target.width == width && _target.height == height) return true;
    releaseTarget();
    glGenFramebuffers(1, &_target.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, _target.fbo);
    glGenRenderbuffers(1, &_target.color);
    glBindRenderbuffer(GL_RENDERBUFFER, _target.color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _target.color);
    glGenRenderbuffers(1, &_target.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, _target.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _target.depth);
    _target.width = width;
    _target.height = height;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return true;
    Log::error("Renderer: an offscreen target of " + std::to_string(width) + "x" + std::to_string(height) +
               " pixels cannot be made");
    // Clears the stored size as well, so the next request tries again instead of taking the failed
    // target for a match.
    releaseTarget();
    return false;
}

// Resetting the struct after deletion makes a repeated call harmless and forces ensureTarget to
// build anew.
void GlRenderer::releaseTarget() {
    glDeleteRenderbuffers(1, &_target.color);
    glDeleteRenderbuffers(1, &_target.depth);
    glDeleteFramebuffers(1, &_target.fbo);
    _target = Target{};
}

bool GlRenderer::drawOffscreen(Scene& scene, int width, int height) {
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    const bool ready = ensureTarget(width, height);
    if (ready) {
        glBindFramebuffer(GL_FRAMEBUFFER, _target.fbo);
        // An offscreen picture must not change what the game sees as its screen.
        Camera& camera = scene.service<VirtualCameraRig>().camera();
        const int screenWidth = camera.pixelWidth(), screenHeight = camera.pixelHeight();
        render(scene, width, height);
        camera.setViewportSize(screenWidth, screenHeight);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return ready;
}

bool GlRenderer::readOffscreen(std::vector<uint8_t>& rgba) {
    if (!_target.fbo) return false;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, _target.fbo);
    readPixels(_target.width, _target.height, rgba);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return true;
}

bool GlRenderer::renderToImage(Scene& scene, int width, int height, std::vector<uint8_t>& rgba) {
    return drawOffscreen(scene, width, height) && readOffscreen(rgba);
}

/*
 * Turns a glTF file, text or binary, into one Mesh by appending the primitives of all its meshes
 * to shared vertex, colour and index lists. Load reads the file and passes the bytes to Parse,
 * which lets the glTF library build a model and then copies the geometry out of it. While the
 * library parses, it reaches other files only through callbacks that keep to the asset folder.
 * Each accessor goes through viewOf before its elements are read. The first Problem met travels up
 * to Parse, which logs it and returns no mesh, so a half-filled one never gets out.
 */
#include "game/flock/flock_mesh_loader.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "game/level/records/content_limits.h"
#include "platform/core/log.h"

namespace {
// What went wrong, for the one error line; empty while all is well.
struct Problem {
    std::string what;
    // True means failure, so "if (Problem p = ...) return p;" hands the first error up, and
    // returning {} reports success.
    explicit operator bool() const { return !what.empty(); }
};

// Flock meshes carry no textures; we never decode images.
bool skipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
               void*) {
    // Reports success without storing pixels, so that a file which does carry images still loads.
    return true;
}

// The binary container starts with these four characters, while the text form is JSON. The length
// is tested first because memcmp would read past the end of a shorter input.
bool looksBinary(const std::string& bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
}

// File access for the glTF library. Left to itself it opens whatever a URI names, a folder
// included (whose "size" then asks for 2^63 bytes), and follows "../" out of the asset folder.
struct AssetFolder {
    // Kept in canonical form, because isInside compares it part by part with a resolved file path.
    std::filesystem::path root;
};

// Compares whole path parts, not characters: with root /a/mesh, the file /a/mesh/x.bin is inside
// but /a/mesh2/x.bin is not, as "mesh" and "mesh2" differ. The root itself does not count as
// inside, since a part must be left over after it.
bool isInside(const std::filesystem::path& file, const std::filesystem::path& root) {
    const auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    return rootEnd == root.end() && fileAt != file.end();
}

// Also says yes to a folder, a link without a target or a path outside the asset folder. Refusing
// those is left to readAssetFile, which can name the reason.
bool anyFileExists(const std::string& path, void*) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// A "~" or a variable name in a URI stays literal text.
std::string unexpandedPath(const std::string& path, void*) {
    return path;
}

// The user pointer is the AssetFolder that Parse registered with the callbacks.
bool readAssetFile(std::vector<unsigned char>* out, std::string* error, const std::string& path, void* user) {
    const auto& folder = *static_cast<const AssetFolder*>(user);
    namespace fs = std::filesystem;
    std::error_code ec;
    // Links and ".." are resolved before the inside test, so it judges the place really reached:
    // from root /a/mesh, the URI ../k.bin becomes /a/k.bin and is refused. The resolved path is
    // also the one opened below.
    const fs::path resolved = fs::weakly_canonical(path, ec);
    if (ec || !isInside(resolved, folder.root) || !fs::is_regular_file(resolved, ec)) {
        if (error)
            *error += "the URI " + path + " does not name a regular file inside " + folder.root.string();
        return false;
    }
    std::ifstream in(resolved, std::ios::binary);
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        if (error) *error += "cannot read " + path;
        return false;
    }
    return true;
}

bool refuseWrite(std::string* error, const std::string& path, const std::vector<unsigned char>&, void*) {
    if (error) *error += "will not write " + path;
    return false;
}

// Keeps a library message of several lines from breaking up the single log line. Text without a
// line break is kept whole, and "bad\r\nmore" gives "bad".
std::string firstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

// A checked view of one accessor's elements inside its buffer.
struct AccessorView {
    // Points into the model's own buffer, so a view must not outlive the model.
    const unsigned char* data = nullptr;
    size_t count = 0;
    size_t stride = 0;
    int componentType = 0;
    int components = 0;
    bool normalized = false;
};

// Follows the chain from accessor to buffer view to buffer, checking each index before using it.
// The out parameter is written only after every check has passed; role serves the error text
// alone.
Problem viewOf(const tinygltf::Model& model, int index, const std::string& role, AccessorView& out) {
    const std::string name = role + " accessor " + std::to_string(index);
    if (index < 0 || static_cast<size_t>(index) >= model.accessors.size()) return {name + " does not exist"};
    const tinygltf::Accessor& a = model.accessors[static_cast<size_t>(index)];
    if (a.sparse.isSparse) return {name + " is sparse, which flock meshes do not support"};
    if (a.bufferView < 0 || static_cast<size_t>(a.bufferView) >= model.bufferViews.size())
        return {name + " has no valid buffer view"};
    const tinygltf::BufferView& view = model.bufferViews[static_cast<size_t>(a.bufferView)];
    if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= model.buffers.size())
        return {name + " points at a buffer that does not exist"};
    const std::vector<unsigned char>& buffer = model.buffers[static_cast<size_t>(view.buffer)].data;
    const int componentSize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
    const int components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
    if (componentSize <= 0 || components <= 0) return {name + " has an unknown component or element type"};
    const size_t elementSize = static_cast<size_t>(componentSize) * static_cast<size_t>(components);
    // A stride of 0 means tightly packed elements: a float VEC3 then advances 4 * 3 = 12 bytes. A
    // larger stride is how interleaved attributes share one view.
    const size_t stride = view.byteStride ? view.byteStride : elementSize;
    if (stride < elementSize) return {name + " has a stride smaller than its elements"};
    // The offset is compared first so that the subtraction cannot wrap below zero.
    if (view.byteOffset > buffer.size() || view.byteLength > buffer.size() - view.byteOffset)
        return {name + "'s buffer view reaches past the end of its buffer"};
    // An empty accessor has no last element, and count - 1 would wrap.
    if (a.count > 0) {
        // The last element needs only its own bytes, not a full stride: 3 elements of 12 bytes
        // with stride 16 start at 0, 16 and 32 and end at 44, not 48. Dividing last by the stride
        // gives count - 1 back only if the product did not wrap.
        const size_t last = (a.count - 1) * stride;
        if (a.byteOffset > view.byteLength || last / stride != a.count - 1 ||
            last + elementSize > view.byteLength - a.byteOffset)
            return {name + " reaches past the end of its buffer view"};
    }
    out.data = buffer.data() + view.byteOffset + a.byteOffset;
    out.count = a.count;
    out.stride = stride;
    out.componentType = a.componentType;
    out.components = components;
    out.normalized = a.normalized;
    return {};
}

// Copies the bytes instead of casting the pointer, because offsets and strides from the file need
// not suit T's alignment.
template <class T>
T readAt(const unsigned char* p) {
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

// Integer channels are scaled to 0..1, so a byte of 51 gives 0.2 and a short of 65535 gives 1.
// Floats pass through unchanged and are not clamped.
float channel(const AccessorView& v, size_t element, int component) {
    const unsigned char* p = v.data + element * v.stride;
    switch (v.componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT:
            return readAt<float>(p + 4 * component);
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return static_cast<float>(readAt<uint8_t>(p + component)) / 255.0f;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            return static_cast<float>(readAt<uint16_t>(p + 2 * component)) / 65535.0f;
        default:
            // readPositions and readColors refuse other component types before calling.
            return 0.0f;
    }
}

Problem readPositions(const tinygltf::Model& model, int index, std::vector<Vec3>& out) {
    AccessorView v;
    if (Problem p = viewOf(model, index, "POSITION", v)) return p;
    if (v.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || v.components != 3)
        return {"POSITION accessor " + std::to_string(index) + " is not float VEC3"};
    // Checked before reading: the count is whatever the file says.
    const auto limit = static_cast<size_t>(ContentLimits::kMaxMeshVertices);
    // The list already holds the earlier primitives' vertices, so the limit applies to the merged
    // mesh. With a limit of 1000 and 900 held, 101 more are refused. The min keeps the remaining
    // room from wrapping below zero.
    if (v.count > limit - std::min(limit, out.size()))
        return {"the mesh holds more than the " + std::to_string(limit) + " vertices a flock may take"};
    for (size_t i = 0; i < v.count; ++i)
        out.emplace_back(channel(v, i, 0), channel(v, i, 1), channel(v, i, 2));
    return {};
}

// vertexCount is that of the current primitive, not of the whole mesh, and the colours are
// appended.
Problem readColors(const tinygltf::Model& model, int index, size_t vertexCount, std::vector<ColorRGBA>& out) {
    AccessorView v;
    if (Problem p = viewOf(model, index, "COLOR_0", v)) return p;
    const std::string name = "COLOR_0 accessor " + std::to_string(index);
    const bool floats = v.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT;
    const bool integers = v.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
                          v.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
    // Plain integers are refused because channel divides by the type's maximum, which is right
    // only for normalised values.
    if (!floats && !(integers && v.normalized))
        return {name + " is neither float nor normalised unsigned byte or short"};
    if (v.components != 3 && v.components != 4) return {name + " is neither VEC3 nor VEC4"};
    if (v.count != vertexCount)
        return {name + " has " + std::to_string(v.count) + " colours for " + std::to_string(vertexCount) +
                " vertices"};
    for (size_t i = 0; i < v.count; ++i) {
        // VEC3 colours have no fourth channel to read and become opaque.
        const float alpha = v.components == 4 ? channel(v, i, 3) : 1.0f;
        out.emplace_back(channel(v, i, 0), channel(v, i, 1), channel(v, i, 2), alpha);
    }
    return {};
}

// Indices in the file count from the primitive's own first vertex, while the merged mesh needs
// them counted from its start, which is what base adds.
Problem readIndices(const tinygltf::Model& model, int index, uint32_t base, size_t vertexCount,
                    std::vector<uint32_t>& out) {
    AccessorView v;
    if (Problem p = viewOf(model, index, "index", v)) return p;
    const std::string name = "index accessor " + std::to_string(index);
    if (v.components != 1) return {name + " is not SCALAR"};
    for (size_t i = 0; i < v.count; ++i) {
        const unsigned char* p = v.data + i * v.stride;
        uint32_t value = 0;
        switch (v.componentType) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                value = readAt<uint8_t>(p);
                break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
                value = readAt<uint16_t>(p);
                break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
                value = readAt<uint32_t>(p);
                break;
            default:
                return {name + " is not an unsigned integer type"};
        }
        // Tested before base is added; afterwards, an index too large for this primitive could
        // pass as a vertex of another one.
        if (value >= vertexCount)
            return {name + " names vertex " + std::to_string(value) + " of " + std::to_string(vertexCount)};
        // With base 100, the file's index 2 becomes 102.
        out.push_back(base + value);
    }
    return {};
}

Problem readPrimitive(const tinygltf::Model& model, const tinygltf::Primitive& primitive,
                      const std::string& where, Mesh& mesh, bool& someWithoutColors) {
    const auto position = primitive.attributes.find("POSITION");
    if (position == primitive.attributes.end()) return {where + " has no POSITION"};
    // Taken before the positions are appended: it is both the index shift and the way to tell how
    // many vertices this primitive added.
    const size_t base = mesh.positions.size();
    if (Problem p = readPositions(model, position->second, mesh.positions)) return {where + ": " + p.what};
    const size_t count = mesh.positions.size() - base;

    const auto color = primitive.attributes.find("COLOR_0");
    if (color == primitive.attributes.end()) {
        someWithoutColors = true;
        // Fills only this primitive's share with white, so that colours stay level with positions
        // for a later primitive that does have them.
        mesh.colors.resize(mesh.positions.size(), ColorRGBA(1, 1, 1, 1));
    } else {
        // readColors appends, so the list must hold exactly base entries for colour i to land on
        // vertex base + i.
        mesh.colors.resize(base, ColorRGBA(1, 1, 1, 1));
        if (Problem p = readColors(model, color->second, count, mesh.colors)) return {where + ": " + p.what};
    }

    // The library leaves the mode at -1 when the file names none, and glTF's default is triangles.
    const bool triangles = primitive.mode == TINYGLTF_MODE_TRIANGLES || primitive.mode == -1;
    // Points, lines, strips and fans keep their vertices in the mesh but add no indices.
    if (!triangles) return {};
    if (primitive.indices < 0) {
        // Without indices, each three vertices in order form a triangle: base 100 and count 3 give
        // 100, 101, 102.
        for (size_t i = 0; i < count; ++i) mesh.indices.push_back(static_cast<uint32_t>(base + i));
        return {};
    }
    if (Problem p = readIndices(model, primitive.indices, static_cast<uint32_t>(base), count, mesh.indices))
        return {where + ": " + p.what};
    return {};
}

Problem readModel(const tinygltf::Model& model, Mesh& mesh) {
    if (model.meshes.empty()) return {"holds no mesh"};
    bool someWithColors = false;
    bool someWithoutColors = false;
    // Walks the mesh list, not the scene's nodes, so node transforms are not applied and a mesh
    // placed by several nodes is taken once.
    for (size_t m = 0; m < model.meshes.size(); ++m) {
        const tinygltf::Mesh& source = model.meshes[m];
        // The first mesh that has a name gives it to the merged one.
        if (mesh.name.empty()) mesh.name = source.name;
        for (size_t k = 0; k < source.primitives.size(); ++k) {
            const tinygltf::Primitive& primitive = source.primitives[k];
            someWithColors = someWithColors || primitive.attributes.count("COLOR_0") > 0;
            const std::string where = "mesh " + std::to_string(m) + " primitive " + std::to_string(k);
            if (Problem p = readPrimitive(model, primitive, where, mesh, someWithoutColors)) return p;
        }
    }
    // Colours belong to every vertex or to none: without any, the flock uses its colour index.
    if (!someWithColors) mesh.colors.clear();
    if (someWithColors && someWithoutColors)
        Log::warning("Flock mesh \"" + mesh.name +
                     "\": some primitives have no COLOR_0; their vertices are white");
    return {};
}
}  // namespace

std::optional<Mesh> FlockMeshLoader::Load(const std::string& path) {
    auto fail = [&](const std::string& what) -> std::optional<Mesh> {
        Log::error("Flock mesh " + path + ": " + what);
        return std::nullopt;
    };
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return fail("the file does not exist");
    // Asked before opening, since some platforms let a stream open a folder and fail only on
    // reading.
    if (!std::filesystem::is_regular_file(path, ec)) return fail("is not a file");
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The iterators read from the stream's buffer and do not set its end-of-file flag; a failed
    // open is caught here.
    if (!in && !in.eof()) return fail("cannot be read");
    return Parse(bytes, std::filesystem::path(path).parent_path().string(), path);
}

// The path serves only messages and the fallback name and is not opened here; URIs in the file are
// resolved against folder.
std::optional<Mesh> FlockMeshLoader::Parse(const std::string& bytes, const std::string& folder,
                                           const std::string& path) {
    auto fail = [&](const std::string& what) -> std::optional<Mesh> {
        Log::error("Flock mesh " + path + ": " + what);
        return std::nullopt;
    };
    // The library takes lengths as unsigned int.
    if (bytes.size() > std::numeric_limits<unsigned int>::max()) return fail("is too large");
    std::error_code ec;
    // A bare file name has an empty parent path, which stands for the current directory.
    AssetFolder assets{std::filesystem::weakly_canonical(folder.empty() ? "." : folder, ec)};
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(skipImage, nullptr);
    // The callbacks keep the address of assets, so it has to live until loading is done.
    loader.SetFsCallbacks({anyFileExists, unexpandedPath, readAssetFile, refuseWrite, &assets});
    tinygltf::Model model;
    std::string error;
    std::string warning;
    bool loaded = false;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto size = static_cast<unsigned int>(bytes.size());
    // An exception leaves loaded false, so it ends in the same logged failure as an error the
    // library reports itself.
    try {
        loaded = looksBinary(bytes)
                     ? loader.LoadBinaryFromMemory(&model, &error, &warning, data, size, folder)
                     : loader.LoadASCIIFromString(&model, &error, &warning, bytes.data(), size, folder);
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "unknown failure of the glTF reader";
    }
    if (!loaded)
        return fail("not a readable glTF 2.0 file (" + firstLine(error.empty() ? warning : error) + ")");

    // Tests the prefix only: "2.0" and "2.1" pass, "1.0" and "20" do not.
    if (model.asset.version.rfind("2.", 0) != 0)
        return fail("is glTF version " + model.asset.version + ", not 2.0");
    Mesh mesh;
    if (Problem p = readModel(model, mesh)) return fail(p.what);
    // When no mesh in the file has a name, sheep.glb yields "sheep".
    if (mesh.name.empty()) mesh.name = std::filesystem::path(path).stem().string();
    return mesh;
}

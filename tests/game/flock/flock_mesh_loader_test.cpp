/*
 * Tests FlockMeshLoader::Load on checked-in meshes and on small glTF files built in memory and
 * written to a temporary folder. The Gltf helper starts as a valid triangle; a test bends its JSON
 * or adds data to its buffer, then write() attaches the buffer and returns the path to load.
 * Accepted files are compared by positions, colours, indices and name. Refused files must give no
 * mesh and exactly one logged error that names the file and the reason.
 */
#include "game/flock/flock_mesh_loader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>

#include "game/level/records/content_limits.h"
#include "platform/core/log.h"
#include "support/temp_folder.h"

using nlohmann::json;

namespace {
const std::string kMeshes = std::string(HERDING_TEST_DATA_DIR) + "/meshes/";

// Turns three bytes into four characters of 6 bits each and pads a short last group with '='. A
// single last byte 255 gives n = 0xFF0000, so the sextets are 63 and 48 and the result is "/w==".
std::string base64(const std::vector<uint8_t>& bytes) {
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t n = (uint32_t(bytes[i]) << 16) |
                           (i + 1 < bytes.size() ? uint32_t(bytes[i + 1]) << 8 : 0) |
                           (i + 2 < bytes.size() ? uint32_t(bytes[i + 2]) : 0);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
    }
    return out;
}

// Callers name T explicitly, because it fixes both the conversion of the literals and the width of
// each element: {0, 1, 3} as uint16_t takes 6 bytes. The bytes are copied in host order, while
// glTF buffers are little-endian, so this relies on a little-endian host.
template <class T>
void append(std::vector<uint8_t>& bytes, std::initializer_list<T> values) {
    for (const T v : values) {
        uint8_t raw[sizeof(T)];
        std::memcpy(raw, &v, sizeof(T));
        bytes.insert(bytes.end(), raw, raw + sizeof(T));
    }
}

// A one-primitive glTF with three float positions, written as text with its buffer embedded
// (or beside it). Cases bend it before it is written.
struct Gltf {
    std::vector<uint8_t> buffer;
    // Holds no "buffers" entry; write() adds it once the final buffer size is known.
    json doc;

    Gltf() {
        // Three vertices of three 4-byte floats make the 36 bytes named in the buffer view. The
        // mesh has no name, no indices and no mode, so tests also see what the loader fills in for
        // these.
        append<float>(buffer, {0, 0, 0, 1, 0, 0, 0, 0, 1});
        doc = {
            {"asset", {{"version", "2.0"}}},
            {"bufferViews", json::array({{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 36}}})},
            {"accessors",
             json::array({{{"bufferView", 0}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}}})},
            {"meshes", json::array({{{"primitives", json::array({{{"attributes", {{"POSITION", 0}}}}})}}})}};
    }
    // A reference into doc, so that assignments through it bend the document itself.
    json& primitive() { return doc["meshes"][0]["primitives"][0]; }
    // A new view over `bytes` and an accessor on it; returns the accessor's index.
    int addAccessor(const std::vector<uint8_t>& bytes, json accessor) {
        while (buffer.size() % 4) buffer.push_back(0);
        // Taken after the padding, so the view starts on a 4-byte boundary; the padding belongs to
        // no view. The first added view starts at 36, right behind the positions.
        const size_t offset = buffer.size();
        buffer.insert(buffer.end(), bytes.begin(), bytes.end());
        doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes.size()}});
        // The accessor came by value, so the view index can be filled in here. The document starts
        // with one view and one accessor, so the first addition gets index 1 for both.
        accessor["bufferView"] = doc["bufferViews"].size() - 1;
        doc["accessors"].push_back(accessor);
        return static_cast<int>(doc["accessors"].size()) - 1;
    }
    void addColors(const std::vector<uint8_t>& bytes, int componentType, const char* type, bool normalized,
                   int count = 3) {
        // addAccessor only appends to the view and accessor arrays, so the reference into "meshes"
        // stays valid while it runs.
        primitive()["attributes"]["COLOR_0"] = addAccessor(
            bytes,
            {{"componentType", componentType}, {"count", count}, {"type", type}, {"normalized", normalized}});
    }
    std::string write(const TempFolder& folder, const std::string& name, bool externalBuffer = false) {
        // Works on a copy, so doc stays without "buffers" and the size written is the one the
        // buffer has now.
        json out = doc;
        if (externalBuffer) {
            writeRawFile(folder.file(name + ".bin"), std::string(buffer.begin(), buffer.end()));
            // The URI is relative to the glTF file, which lies in the same folder.
            out["buffers"] = json::array({{{"byteLength", buffer.size()}, {"uri", name + ".bin"}}});
        } else {
            out["buffers"] =
                json::array({{{"byteLength", buffer.size()},
                              {"uri", "data:application/octet-stream;base64," + base64(buffer)}}});
        }
        const std::string path = folder.file(name + ".gltf");
        writeRawFile(path, out.dump());
        return path;
    }
};

void expectColors(const Mesh& mesh, const std::vector<ColorRGBA>& expected, const std::string& what) {
    // Guards the indexing below. A failed ASSERT leaves only this helper; the calling test goes
    // on.
    ASSERT_EQ(mesh.colors.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(mesh.colors[i].r, expected[i].r, 1e-6f) << what << " colour " << i;
        EXPECT_NEAR(mesh.colors[i].g, expected[i].g, 1e-6f) << what << " colour " << i;
        EXPECT_NEAR(mesh.colors[i].b, expected[i].b, 1e-6f) << what << " colour " << i;
        EXPECT_NEAR(mesh.colors[i].a, expected[i].a, 1e-6f) << what << " colour " << i;
    }
}
}  // namespace

TEST(FlockMeshLoader, ReadsTheCheckedInTextAndBinaryFixtures) {
    // The mesh name comes from inside this file, since it differs from the file name.
    const auto teams = FlockMeshLoader::Load(kMeshes + "team_colors.gltf");
    ASSERT_TRUE(teams.has_value());
    EXPECT_EQ(teams->name, "TeamColors");
    EXPECT_EQ(teams->positions, (std::vector<Vec3>{{0, 0, 0}, {1, 0, 0}, {2, 0, 1}, {3, 0, 1}}));
    expectColors(*teams, {{1, 0, 0, 1}, {0, 0, 1, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}}, "team colours");
    EXPECT_TRUE(teams->indices.empty()) << "a point layout has no triangles";

    const auto duplicates = FlockMeshLoader::Load(kMeshes + "duplicates.glb");
    ASSERT_TRUE(duplicates.has_value());
    // All five vertices are kept although the one triangle uses just 0, 2 and 4: vertex 1 is still
    // there with its position.
    EXPECT_EQ(duplicates->positions.size(), 5u);
    EXPECT_EQ(duplicates->positions[1], Vec3(0.25f, 3, -0.25f));
    EXPECT_TRUE(duplicates->colors.empty());
    EXPECT_EQ(duplicates->indices, (std::vector<uint32_t>{0, 2, 4}));
}

TEST(FlockMeshLoader, VertexColoursInEveryAllowedEncoding) {
    // Three-component colours must come back with alpha 1, and four-component ones keep their own.
    // The integer arrays use only 0 and the largest value, 255 or 65535, which normalise to
    // exactly 0 and 1.
    std::vector<uint8_t> floats3, floats4, bytes4, shorts3;
    append<float>(floats3, {1, 0, 0, 0, 0.5f, 0, 0, 0, 1});
    append<float>(floats4, {1, 0, 0, 0.5f, 0, 1, 0, 1, 0, 0, 1, 0});
    append<uint8_t>(bytes4, {255, 0, 0, 255, 0, 0, 255, 255, 0, 255, 0, 0});
    append<uint16_t>(shorts3, {65535, 0, 0, 0, 65535, 0, 0, 0, 65535});
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        int componentType;
        const char* type;
        bool normalized;
        std::vector<ColorRGBA> expected;
    } cases[] = {
        {"float VEC3", floats3, 5126, "VEC3", false, {{1, 0, 0, 1}, {0, 0.5f, 0, 1}, {0, 0, 1, 1}}},
        {"float VEC4", floats4, 5126, "VEC4", false, {{1, 0, 0, 0.5f}, {0, 1, 0, 1}, {0, 0, 1, 0}}},
        {"normalised bytes VEC4", bytes4, 5121, "VEC4", true, {{1, 0, 0, 1}, {0, 0, 1, 1}, {0, 1, 0, 0}}},
        {"normalised shorts VEC3", shorts3, 5123, "VEC3", true, {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}}},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        Gltf gltf;
        gltf.addColors(c.bytes, c.componentType, c.type, c.normalized);
        const auto mesh = FlockMeshLoader::Load(gltf.write(folder, "colors"));
        ASSERT_TRUE(mesh.has_value()) << c.what;
        expectColors(*mesh, c.expected, c.what);
    }
}

TEST(FlockMeshLoader, ExternalBuffersAreReadFromBesideTheFile) {
    TempFolder folder;
    Gltf gltf;
    const auto mesh = FlockMeshLoader::Load(gltf.write(folder, "outside", true));
    ASSERT_TRUE(mesh.has_value());
    EXPECT_EQ(mesh->positions, (std::vector<Vec3>{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}));
    EXPECT_EQ(mesh->indices, (std::vector<uint32_t>{0, 1, 2})) << "triangles without indices are numbered";
    // With no name in the document, the mesh takes the file name without its extension.
    EXPECT_EQ(mesh->name, "outside");
}

TEST(FlockMeshLoader, UnusableFilesGiveOneErrorLineNamingTheFileAndNoMesh) {
    // Each bend breaks one rule and leaves the rest valid, so the expected text shows which check
    // refused the file. A count of 4 needs 48 bytes of the 36 there are.
    const struct {
        const char* what;
        const char* expectedText;
        std::function<void(Gltf&)> bend;
        const char* rawText;  // written instead of the glTF when set
    } cases[] = {
        {"not glTF", "not a readable glTF", nullptr, "just some words\n"},
        {"wrong version", "not 2.0", [](Gltf& g) { g.doc["asset"]["version"] = "1.0"; }, nullptr},
        {"no mesh", "holds no mesh", [](Gltf& g) { g.doc.erase("meshes"); }, nullptr},
        {"no POSITION", "has no POSITION",
         [](Gltf& g) {
             g.primitive()["attributes"] = {{"NORMAL", 0}};
         },
         nullptr},
        {"positions past the buffer", "past the end", [](Gltf& g) { g.doc["accessors"][0]["count"] = 4; },
         nullptr},
        {"positions not VEC3", "not float VEC3",
         [](Gltf& g) {
             g.doc["accessors"][0]["type"] = "VEC2";
             // Four VEC2 floats take 32 of the 36 bytes, so the end of the buffer is not what
             // fails here, only the type.
             g.doc["accessors"][0]["count"] = 4;
         },
         nullptr},
        {"missing accessor", "does not exist", [](Gltf& g) { g.primitive()["attributes"]["POSITION"] = 7; },
         nullptr},
        {"colour count", "2 colours for 3 vertices",
         [](Gltf& g) {
             std::vector<uint8_t> bytes;
             append<float>(bytes, {1, 0, 0, 0, 1, 0});
             g.addColors(bytes, 5126, "VEC3", false, 2);
         },
         nullptr},
        {"colour bytes not normalised", "normalised",
         [](Gltf& g) {
             // Twelve bytes are three VEC4 colours, matching the three vertices, so only the
             // missing flag is wrong.
             std::vector<uint8_t> bytes(12, 255);
             g.addColors(bytes, 5121, "VEC4", false);
         },
         nullptr},
        {"index out of range", "names vertex 3 of 3",
         [](Gltf& g) {
             std::vector<uint8_t> bytes;
             // Three vertices allow indices 0 to 2, so 3 is the first one out of range.
             append<uint16_t>(bytes, {0, 1, 3});
             g.primitive()["indices"] =
                 g.addAccessor(bytes, {{"componentType", 5123}, {"count", 3}, {"type", "SCALAR"}});
         },
         nullptr},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        std::string path = folder.file("bad.gltf");
        // Checked first because a raw text row has no bend, and calling an empty std::function
        // throws.
        if (c.rawText) {
            writeRawFile(path, c.rawText);
        } else {
            Gltf gltf;
            c.bend(gltf);
            path = gltf.write(folder, "bad");
        }
        // Created after the file is written and anew for each row, so the count of one covers this
        // load alone.
        LogCapture log;
        EXPECT_FALSE(FlockMeshLoader::Load(path).has_value()) << c.what;
        ASSERT_EQ(log.errors().size(), 1u) << c.what;
        EXPECT_NE(log.errors()[0].find(path), std::string::npos) << c.what << ": " << log.errors()[0];
        EXPECT_NE(log.errors()[0].find(c.expectedText), std::string::npos)
            << c.what << ": " << log.errors()[0];
    }

    // Nothing was ever written under this name; the reason must be the absent file, not unreadable
    // content.
    LogCapture log;
    EXPECT_FALSE(FlockMeshLoader::Load(folder.file("absent.glb")).has_value());
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("absent.glb: the file does not exist"), std::string::npos)
        << log.errors()[0];
}

// The glTF library would open whatever a buffer URI names: a folder's "size" asks it for 2^63
// bytes, and "../" reaches files that are no asset.
TEST(FlockMeshLoader, ABufferURIMustNameARegularFileInsideTheMeshFolder) {
    TempFolder folder;
    std::filesystem::create_directories(folder.file("meshes/sub"));
    Gltf gltf;
    // The files inside and outside hold the same valid 36 bytes. A refused one would load if it
    // were opened, so the refusal comes from where the URI leads.
    const std::string bin(gltf.buffer.begin(), gltf.buffer.end());
    writeRawFile(folder.file("outside.bin"), bin);
    writeRawFile(folder.file("meshes/sub/inner.bin"), bin);
    // The link itself lies in the mesh folder but leads out of it, so comparing the path text
    // alone would let it through. "sub/../../outside.bin" likewise begins inside: it goes down one
    // folder and up two.
    std::filesystem::create_symlink(folder.file("outside.bin"), folder.file("meshes/link.bin"));
    const struct {
        const char* uri;
        bool loads;
    } cases[] = {
        {"sub/inner.bin", true},   {"sub", false},      {".", false},
        {"../outside.bin", false}, {"link.bin", false}, {"sub/../../outside.bin", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        json doc = gltf.doc;
        // Set by hand, because write() can only name a buffer of its own making.
        doc["buffers"] = json::array({{{"byteLength", gltf.buffer.size()}, {"uri", c.uri}}});
        const std::string path = folder.file("meshes/bent.gltf");
        writeRawFile(path, doc.dump());
        LogCapture log;
        const auto mesh = FlockMeshLoader::Load(path);
        EXPECT_EQ(mesh.has_value(), c.loads);
        if (c.loads) continue;
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_NE(log.errors()[0].find(path), std::string::npos) << log.errors()[0];
        EXPECT_NE(log.errors()[0].find("not name a regular file inside"), std::string::npos)
            << log.errors()[0];
    }
}

TEST(FlockMeshLoader, AMeshWithMoreVerticesThanAFlockMayTakeIsRefused) {
    TempFolder folder;
    // Tries the limit itself and one above it: the first must load, the second must not.
    for (const int count : {ContentLimits::kMaxMeshVertices, ContentLimits::kMaxMeshVertices + 1}) {
        SCOPED_TRACE(count);
        Gltf gltf;
        // Drops the triangle's 36 bytes, so the view's length and the accessor's count below must
        // both be set anew. At 12 bytes a vertex, 200 vertices take 2400 bytes.
        gltf.buffer.clear();
        for (int i = 0; i < count; ++i) append<float>(gltf.buffer, {static_cast<float>(i), 0, 0});
        const auto bytes = static_cast<int>(gltf.buffer.size());
        gltf.doc["bufferViews"][0]["byteLength"] = bytes;
        gltf.doc["accessors"][0]["count"] = count;
        // Without a mode glTF means triangles, and 200 vertices do not divide into threes.
        gltf.primitive()["mode"] = 0;  // points: no triangles need numbering
        LogCapture log;
        const auto mesh = FlockMeshLoader::Load(gltf.write(folder, "many"));
        EXPECT_EQ(mesh.has_value(), count <= ContentLimits::kMaxMeshVertices);
        if (mesh) continue;
        ASSERT_EQ(log.errors().size(), 1u);
        // The number is spelled out in the text, so changing the limit means changing this line
        // too.
        EXPECT_NE(log.errors()[0].find("more than the 200 vertices"), std::string::npos) << log.errors()[0];
    }
}

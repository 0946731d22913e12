/*
 * Turns a flock's points into glTF text in memory and, as a separate step, puts text on disk.
 * toText fills one byte buffer with the positions first and the colours after them, then describes
 * that buffer in JSON, so the counts, offsets and bounds in the JSON must be taken from the buffer
 * as it was filled. write knows nothing of glTF: it takes finished text and reports failure
 * through its return value and message.
 */
#include "tools/meshgen/gltf_point_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace {
// Three bytes become four characters of six bits, and a short last group is padded with '='. The
// single byte 77 gives the indexes 19 and 16, so the text is "TQ==".
std::string base64(const std::vector<uint8_t>& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t b0 = bytes[i];
        const uint32_t b1 = i + 1 < bytes.size() ? bytes[i + 1] : 0;
        const uint32_t b2 = i + 2 < bytes.size() ? bytes[i + 2] : 0;
        const uint32_t triple = (b0 << 16) | (b1 << 8) | b2;
        out += alphabet[(triple >> 18) & 63];
        out += alphabet[(triple >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(triple >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[triple & 63] : '=';
    }
    return out;
}

// Copies the float in the machine's own byte order. glTF reads buffers as little-endian, so this
// relies on a little-endian host.
void append(std::vector<uint8_t>& bytes, float value) {
    uint8_t raw[4];
    std::memcpy(raw, &value, 4);
    bytes.insert(bytes.end(), raw, raw + 4);
}
}  // namespace

std::string GltfPointWriter::toText(const FlockShape& shape, const std::vector<Rgba>& teamColors) {
    std::vector<uint8_t> buffer;
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    for (size_t i = 0; i < shape.points.size(); ++i) {
        const FlockShape::Point& p = shape.points[i];
        append(buffer, p.x);
        append(buffer, 0.0f);
        append(buffer, p.z);
        // The first point replaces the zero start values; otherwise points at x = 2 and x = 5
        // would get a minimum of 0.
        minX = i == 0 ? p.x : std::min(minX, p.x);
        maxX = i == 0 ? p.x : std::max(maxX, p.x);
        minZ = i == 0 ? p.z : std::min(minZ, p.z);
        maxZ = i == 0 ? p.z : std::max(maxZ, p.z);
    }
    // Taken before the colours go in, this is where their block starts: 12 bytes a point, so 20
    // points put it at byte 240.
    const size_t positionBytes = buffer.size();
    // at() throws for a team without a colour, so the caller has to check the team count first.
    for (const FlockShape::Point& p : shape.points)
        for (const float channel : teamColors.at(static_cast<size_t>(p.team))) append(buffer, channel);
    const size_t count = shape.points.size();

    nlohmann::ordered_json gltf;
    gltf["asset"] = {{"version", "2.0"}, {"generator", "herding_meshgen"}};
    gltf["scene"] = 0;
    // The library reads a braced list of string-and-value pairs as an object and other lists as
    // arrays. The outer braces here make the array that glTF expects around a single object.
    gltf["scenes"] = {{{"nodes", {0}}}};
    gltf["nodes"] = {{{"name", shape.name}, {"mesh", 0}}};
    // Mode 0 draws points: the flock uses the vertices only, one sheep each.
    gltf["meshes"] = {{{"name", shape.name},
                       {"primitives", {{{"attributes", {{"POSITION", 0}, {"COLOR_0", 1}}}, {"mode", 0}}}}}};
    // glTF requires min and max on the position accessor; the colour accessor can do without.
    gltf["accessors"] = {{{"bufferView", 0},
                          {"componentType", 5126},
                          {"count", count},
                          {"type", "VEC3"},
                          {"min", {minX, 0.0f, minZ}},
                          {"max", {maxX, 0.0f, maxZ}}},
                         {{"bufferView", 1}, {"componentType", 5126}, {"count", count}, {"type", "VEC4"}}};
    gltf["bufferViews"] = {
        {{"buffer", 0}, {"byteOffset", 0}, {"byteLength", positionBytes}, {"target", 34962}},
        {{"buffer", 0},
         {"byteOffset", positionBytes},
         {"byteLength", buffer.size() - positionBytes},
         {"target", 34962}}};
    gltf["buffers"] = {
        {{"byteLength", buffer.size()}, {"uri", "data:application/octet-stream;base64," + base64(buffer)}}};
    return gltf.dump(2) + "\n";
}

// The temporary file sits in the target's folder, so the rename stays within one file system.
bool GltfPointWriter::write(const std::string& path, const std::string& text, std::string& error) {
    const std::string temporary = path + ".tmp";
    {
        // The stream has a block of its own so that it is flushed and closed before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) {
            error = "cannot write " + temporary;
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        error = "cannot rename " + temporary + " to " + path + ": " + ec.message();
        return false;
    }
    return true;
}

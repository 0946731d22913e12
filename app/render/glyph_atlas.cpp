/*
 * Builds a table of glyph quads and a single-channel distance-field image from a font, or restores
 * both from bytes written earlier. load looks at the first bytes of the file to choose between
 * decode and bake. encode and decode must agree on field order and sizes, since the format holds
 * no field names. glyph and measure then read the table, in baked pixels.
 */
#include "app/render/glyph_atlas.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include <stb_truetype.h>

namespace {
// Baked atlas: the magic, then the two metrics, the glyph table and the pixels, as the machine
// stores them (little-endian floats on every target we build for).
constexpr char kMagic[8] = {'H', 'G', 'L', 'Y', 'P', 'H', 'S', '1'};
// Counts the floats written per glyph, from u0 to advance; the lists in encode and decode must
// both match it.
constexpr size_t kGlyphFloats = 9;

template <typename T>
void put(std::string& out, const T& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

// Copies one value out and moves at past it, or leaves both alone when too few bytes remain. at
// must not exceed the size, because the subtraction is unsigned. memcpy is used since the value
// may sit at an unaligned position.
template <typename T>
bool take(const std::string& in, size_t& at, T& value) {
    if (in.size() - at < sizeof(T)) return false;
    std::memcpy(&value, in.data() + at, sizeof(T));
    at += sizeof(T);
    return true;
}
}  // namespace

bool GlyphAtlas::load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open the font file " + path;
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() >= sizeof(kMagic) && std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) == 0)
        return decode(bytes, path, error);
    return bake(std::vector<unsigned char>(bytes.begin(), bytes.end()), path, error);
}

std::string GlyphAtlas::encode() const {
    if (!_loaded) return {};
    std::string out(kMagic, sizeof(kMagic));
    put(out, _ascent);
    put(out, _lineHeight);
    for (const Glyph& g : _glyphs) {
        // Fields are written one by one, so struct padding never reaches the file.
        for (float f : {g.u0, g.v0, g.u1, g.v1, g.x0, g.y0, g.x1, g.y1, g.advance}) put(out, f);
        put(out, static_cast<uint8_t>(g.present ? 1 : 0));
    }
    out.append(reinterpret_cast<const char*>(_pixels.data()), _pixels.size());
    return out;
}

bool GlyphAtlas::decode(const std::string& bytes, const std::string& path, std::string& error) {
    constexpr size_t kGlyphBytes = kGlyphFloats * sizeof(float) + 1;
    // With 37 bytes per glyph this is 8 + 8 + 128 * 37 + 512 * 512 = 266896. The exact match also
    // guarantees that the take calls below cannot run short, so their results are not checked.
    const size_t expected = sizeof(kMagic) + 2 * sizeof(float) + _glyphs.size() * kGlyphBytes +
                            static_cast<size_t>(kWidth) * kHeight;
    if (bytes.size() != expected) {
        error = "the glyph atlas " + path + " holds " + std::to_string(bytes.size()) + " bytes, not " +
                std::to_string(expected);
        return false;
    }
    size_t at = sizeof(kMagic);
    // Values are read into locals and assigned at the end, after the checks that can reject the
    // file.
    std::array<Glyph, 128> glyphs{};
    float ascent = 0, lineHeight = 0;
    take(bytes, at, ascent);
    take(bytes, at, lineHeight);
    for (Glyph& g : glyphs) {
        for (float* f : {&g.u0, &g.v0, &g.u1, &g.v1, &g.x0, &g.y0, &g.x1, &g.y1, &g.advance})
            take(bytes, at, *f);
        uint8_t present = 0;
        take(bytes, at, present);
        g.present = present != 0;
    }
    _glyphs = glyphs;
    _ascent = ascent;
    _lineHeight = lineHeight;
    _pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
    _loaded = true;
    return true;
}

bool GlyphAtlas::bake(const std::vector<unsigned char>& data, const std::string& fontPath,
                      std::string& error) {
    stbtt_fontinfo info;
    if (data.empty() || stbtt_GetNumberOfFonts(data.data()) <= 0 ||
        !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
        error = "the font file " + fontPath + " is not a TrueType font";
        return false;
    }
    // This scale makes ascent minus descent span kBakedSize. For a font with ascent 1900, descent
    // -500 and no gap it is 40 / 2400, giving an ascent of about 31.7 and a line height of 40.
    // Descent is negative, so subtracting it adds to the height.
    const float scale = stbtt_ScaleForPixelHeight(&info, kBakedSize);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    _ascent = static_cast<float>(ascent) * scale;
    _lineHeight = static_cast<float>(ascent - descent + gap) * scale;

    _pixels.assign(static_cast<size_t>(kWidth) * kHeight, 0);
    const int padding = static_cast<int>(kSpread);
    // One pixel of distance is 25.4 byte steps around the edge value 128. The padding of 5 pixels
    // leaves room for the field to fall to about 0, and the UI shader reverses the same mapping.
    const float perPixel = 127.0f / kSpread;
    // Glyphs are packed left to right in rows, with a free pixel between them so linear filtering
    // does not pick up a neighbour.
    int penX = 1, penY = 1, rowHeight = 0;
    for (int c = 32; c < 127; ++c) {
        Glyph& g = _glyphs[static_cast<size_t>(c)];
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&info, c, &advance, &bearing);
        // Set before the outline is requested, so a space still counts as present and moves the
        // pen.
        g.advance = static_cast<float>(advance) * scale;
        g.present = true;
        int w = 0, h = 0, xoff = 0, yoff = 0;
        unsigned char* sdf =
            stbtt_GetCodepointSDF(&info, scale, c, padding, 128, perPixel, &w, &h, &xoff, &yoff);
        if (!sdf) continue;  // a space has no outline
        // At penX 500 a glyph 20 wide would need 521 pixels, so it starts a new row below the
        // tallest glyph of the current one.
        if (penX + w + 1 > kWidth) {
            penX = 1;
            penY += rowHeight + 1;
            rowHeight = 0;
        }
        if (penY + h + 1 > kHeight) {
            stbtt_FreeSDF(sdf, nullptr);
            break;
        }
        for (int y = 0; y < h; ++y)
            std::copy(sdf + y * w, sdf + (y + 1) * w, _pixels.begin() + (penY + y) * kWidth + penX);
        stbtt_FreeSDF(sdf, nullptr);
        g.u0 = static_cast<float>(penX) / kWidth;
        g.v0 = static_cast<float>(penY) / kHeight;
        g.u1 = static_cast<float>(penX + w) / kWidth;
        g.v1 = static_cast<float>(penY + h) / kHeight;
        g.x0 = static_cast<float>(xoff);
        g.x1 = static_cast<float>(xoff + w);
        // The library measures y downward from the baseline, so the signs flip: yoff = -30 with h
        // = 35 gives y0 = -5 and y1 = 30. Image rows run from the top down, so v0 belongs to y1.
        g.y0 = -static_cast<float>(yoff + h);
        g.y1 = -static_cast<float>(yoff);
        penX += w + 1;
        rowHeight = std::max(rowHeight, h);
    }
    _loaded = true;
    return true;
}

const GlyphAtlas::Glyph& GlyphAtlas::glyph(char c) const {
    // The cast keeps bytes above 127 from becoming negative indices. They fall outside the table
    // and show as '?', once for each byte of a multibyte character. If '?' is absent too, an empty
    // glyph with no advance is returned.
    const auto index = static_cast<unsigned char>(c);
    if (index < _glyphs.size() && _glyphs[index].present) return _glyphs[index];
    if (_glyphs['?'].present) return _glyphs['?'];
    return _missing;
}

// Sums advances only, without kerning. If a, b and c advance 20, 22 and 18, "ab\nc" measures 42;
// empty text measures 0.
float GlyphAtlas::measure(const std::string& text) const {
    float widest = 0, line = 0;
    for (char c : text) {
        if (c == '\n') {
            widest = std::max(widest, line);
            line = 0;
            continue;
        }
        line += glyph(c).advance;
    }
    // The last line has no newline to close it, so it is compared here.
    return std::max(widest, line);
}

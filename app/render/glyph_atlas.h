#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A signed-distance glyph atlas of printable ASCII baked from a TTF file, so one texture draws
// text at any size with a face and an outline. Without a font it is empty and text draws as
// nothing; the caller logs that once.
//
// A baked atlas can be written out and read back (encode, and load of such a file), so that a
// build that must stay small ships the atlas instead of the whole font.
class GlyphAtlas {
public:
    struct Glyph {
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // in the atlas, 0..1
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quad from the pen position, baked pixels, y up
        float advance = 0;                     // baked pixels
        bool present = false;
    };

    static constexpr int kWidth = 512;
    static constexpr int kHeight = 512;
    static constexpr float kBakedSize = 40.0f;  // the em height glyphs are baked at, pixels
    static constexpr float kSpread = 5.0f;      // distance covered by the field either side of the edge

    // A TrueType font, or an atlas written by encode. False with a reason (naming the file) when
    // the file is missing or is neither; the atlas is then left as it was.
    bool load(const std::string& path, std::string& error);
    // The atlas as bytes that load reads back; empty when nothing is loaded.
    std::string encode() const;
    bool loaded() const { return _loaded; }

    const Glyph& glyph(char c) const;
    // Baked pixels from the baseline up to the top of capitals, and the line height.
    float ascent() const { return _ascent; }
    float lineHeight() const { return _lineHeight; }
    // Width of the widest line of `text`, in baked pixels.
    float measure(const std::string& text) const;

    const std::vector<uint8_t>& pixels() const { return _pixels; }

private:
    bool bake(const std::vector<unsigned char>& font, const std::string& path, std::string& error);
    bool decode(const std::string& bytes, const std::string& path, std::string& error);

    std::vector<uint8_t> _pixels;
    std::array<Glyph, 128> _glyphs{};
    Glyph _missing;
    float _ascent = 0;
    float _lineHeight = 0;
    bool _loaded = false;
};

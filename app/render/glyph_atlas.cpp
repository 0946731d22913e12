#include "app/render/glyph_atlas.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include <stb_truetype.h>

bool GlyphAtlas::load(const std::string& fontPath, std::string& error) {
    std::ifstream in(fontPath, std::ios::binary);
    if (!in) {
        error = "cannot open the font file " + fontPath;
        return false;
    }
    const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (data.empty() || stbtt_GetNumberOfFonts(data.data()) <= 0 ||
        !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
        error = "the font file " + fontPath + " is not a TrueType font";
        return false;
    }
    const float scale = stbtt_ScaleForPixelHeight(&info, kBakedSize);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    _ascent = static_cast<float>(ascent) * scale;
    _lineHeight = static_cast<float>(ascent - descent + gap) * scale;

    _pixels.assign(static_cast<size_t>(kWidth) * kHeight, 0);
    const int padding = static_cast<int>(kSpread);
    const float perPixel = 127.0f / kSpread;
    int penX = 1, penY = 1, rowHeight = 0;
    for (int c = 32; c < 127; ++c) {
        Glyph& g = _glyphs[static_cast<size_t>(c)];
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&info, c, &advance, &bearing);
        g.advance = static_cast<float>(advance) * scale;
        g.present = true;
        int w = 0, h = 0, xoff = 0, yoff = 0;
        unsigned char* sdf =
            stbtt_GetCodepointSDF(&info, scale, c, padding, 128, perPixel, &w, &h, &xoff, &yoff);
        if (!sdf) continue;  // a space has no outline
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
        g.y0 = -static_cast<float>(yoff + h);
        g.y1 = -static_cast<float>(yoff);
        penX += w + 1;
        rowHeight = std::max(rowHeight, h);
    }
    _loaded = true;
    return true;
}

const GlyphAtlas::Glyph& GlyphAtlas::glyph(char c) const {
    const auto index = static_cast<unsigned char>(c);
    if (index < _glyphs.size() && _glyphs[index].present) return _glyphs[index];
    if (_glyphs['?'].present) return _glyphs['?'];
    return _missing;
}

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
    return std::max(widest, line);
}

/*
 * Checks that a glyph atlas baked from the default font survives being encoded, written to disk
 * and loaded again, and that damaged input is refused. The same load call takes either a font,
 * which it bakes, or an encoded atlas, so both tests start from a baked atlas and feed its bytes
 * back.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/render/gl_renderer.h"
#include "app/render/glyph_atlas.h"
#include "support/temp_folder.h"

namespace {
// ASSERT macros need a void function, so a failed load is only recorded here and the atlas is
// returned anyway.
GlyphAtlas bakedFromTheFont() {
    GlyphAtlas atlas;
    std::string error;
    EXPECT_TRUE(atlas.load(GlRenderer::kDefaultFont, error)) << error;
    return atlas;
}
}  // namespace

TEST(GlyphAtlas, AWrittenAtlasReadsBackAsTheBakedOne) {
    const GlyphAtlas baked = bakedFromTheFont();
    ASSERT_TRUE(baked.loaded());
    TempFolder folder;
    const std::string bytes = baked.encode();
    writeRawFile(folder.file("glyphs.atlas"), bytes);

    GlyphAtlas read;
    std::string error;
    ASSERT_TRUE(read.load(folder.file("glyphs.atlas"), error)) << error;
    EXPECT_EQ(read.pixels(), baked.pixels());
    EXPECT_EQ(read.ascent(), baked.ascent());
    EXPECT_EQ(read.lineHeight(), baked.lineHeight());
    for (char c : std::string("LEVEL 12 COMPLETED! Tap to Start ?")) {
        EXPECT_EQ(read.glyph(c).advance, baked.glyph(c).advance) << c;
        EXPECT_EQ(read.glyph(c).u1, baked.glyph(c).u1) << c;
        EXPECT_EQ(read.glyph(c).y0, baked.glyph(c).y0) << c;
    }
    EXPECT_EQ(read.measure("LEVEL 3\nCOMPLETED!"), baked.measure("LEVEL 3\nCOMPLETED!"));
    // Encoding again covers what the sampled characters above do not touch.
    EXPECT_EQ(read.encode(), bytes);
}

TEST(GlyphAtlas, ADamagedFileIsRefusedWithItsNameAndKeepsWhatWasLoaded) {
    const std::string bytes = bakedFromTheFont().encode();
    TempFolder folder;
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"cut short", bytes.substr(0, bytes.size() - 1)},
        {"magic only", bytes.substr(0, 8)},
        {"one byte too many", bytes + "x"},
        {"neither atlas nor font", std::string("not a font at all")},
    };
    for (const Case& c : cases) {
        const std::string path = folder.file("bad.atlas");
        writeRawFile(path, c.bytes);
        // Each case starts from a freshly loaded atlas, so the refused load has something to keep
        // and no case inherits the state of another.
        GlyphAtlas atlas = bakedFromTheFont();
        const float advance = atlas.glyph('A').advance;
        std::string error;
        EXPECT_FALSE(atlas.load(path, error)) << c.what;
        EXPECT_NE(error.find(path), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(atlas.loaded()) << c.what;
        EXPECT_EQ(atlas.glyph('A').advance, advance) << c.what;
    }
}

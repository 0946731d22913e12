#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/render/glyph_atlas.h"

// Bakes the game's glyph atlas from a TrueType font and writes it where a build that ships no
// font reads it: herding_bake_glyphs FONT.ttf OUT.atlas
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FONT.ttf OUT.atlas\n", argv[0]);
        return 2;
    }
    GlyphAtlas atlas;
    std::string error;
    if (!atlas.load(argv[1], error)) {
        std::fprintf(stderr, "herding_bake_glyphs: %s\n", error.c_str());
        return 1;
    }
    const std::filesystem::path out = argv[2];
    std::error_code ec;
    if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path(), ec);
    const std::string bytes = atlas.encode();
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    if (!file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        std::fprintf(stderr, "herding_bake_glyphs: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

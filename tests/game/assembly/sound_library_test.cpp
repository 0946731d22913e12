/*
 * Checks how the sound library reads its JSON config and WAV files, and what is left when part of
 * them is wrong. The fixture writes a good, a garbage and a cut-off file to a temporary folder,
 * and the tests feed config text to the parser and read back clips and errors. A fault in one
 * entry must cost one line and that one sound, while a config that can't be read at all silences
 * everything with one line. The last test loads the game's own sounds and measures their samples.
 */
#include "game/assembly/sound_library.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "support/temp_folder.h"

namespace {

// A 16-bit mono WAV of `samples`.
std::string wavOf(const std::vector<int16_t>& samples) {
    // WAV numbers are little-endian, so the low byte goes first: 22050, or 0x5622, is written as
    // 0x22, 0x56. u32 builds on this by writing the low half before the high one.
    auto u16 = [](std::string& o, uint32_t v) {
        o.push_back(static_cast<char>(v & 0xFF));
        o.push_back(static_cast<char>((v >> 8) & 0xFF));
    };
    auto u32 = [&](std::string& o, uint32_t v) {
        u16(o, v & 0xFFFF);
        u16(o, v >> 16);
    };
    const auto bytes = static_cast<uint32_t>(samples.size() * 2);
    std::string o = "RIFF";
    // The RIFF size leaves out the first 8 bytes of the file. Four samples take 8 bytes, so the
    // file is 44 + 8 = 52 bytes long and the value here is 44.
    u32(o, 36 + bytes);
    o += "WAVEfmt ";
    u32(o, 16);
    // Format 1 is plain PCM, and the next 1 is the number of channels.
    u16(o, 1);
    u16(o, 1);
    u32(o, 22050);
    // Bytes per second: 22050 samples of 2 bytes each. It must be changed together with the sample
    // rate above and the block size below.
    u32(o, 44100);
    u16(o, 2);
    u16(o, 16);
    o += "data";
    u32(o, bytes);
    for (const int16_t s : samples) u16(o, static_cast<uint16_t>(s));
    return o;
}

// The parts may stand anywhere in the line and in any order, so the tests fix what a message
// mentions but not its wording.
bool contains(const std::string& line, const std::vector<std::string>& parts) {
    for (const auto& p : parts)
        if (line.find(p) == std::string::npos) return false;
    return true;
}

class SoundLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeRawFile(folder.file("sounds/good.wav"), wavOf({0, 1000, -1000, 2000}));
        writeRawFile(folder.file("sounds/garbage.wav"), "this is not audio at all");
        // Keeps the 44 header bytes and one sample of the four, while the header still announces 8
        // bytes of data.
        writeRawFile(folder.file("sounds/cut.wav"), wavOf({0, 1000, -1000, 2000}).substr(0, 46));
    }

    // A config giving every sound the good file, with `name`'s entry replaced by `entry`
    // (which may also add a sound under another name).
    std::string configWith(const std::string& name, const std::string& entry) const {
        // The other entries each end in a comma and the replaced one comes last, so the text is
        // valid JSON as long as the entry is.
        std::string sounds;
        for (const std::string& n : SoundLibrary::names()) {
            if (n == name) continue;
            sounds += "\"" + n + "\": {\"file\": \"sounds/good.wav\"}, ";
        }
        return "{\"sounds\": {" + sounds + "\"" + name + "\": " + entry + "}}";
    }

    SoundLibrary::Result parse(const std::string& text) {
        return SoundLibrary::parse(text, config, folder.path(), store);
    }

    // Must stay above config, which is initialised from it; members are set up in the order they
    // are declared.
    TempFolder folder;
    // The tests write no file here: parse() gets the text directly, and the path is there to be
    // named in the error lines.
    std::string config = folder.file("config/sounds.json");
    std::vector<std::unique_ptr<AudioClip>> store;
};

}  // namespace

TEST_F(SoundLibraryTest, ABadEntryLeavesOnlyItsSoundSilent) {
    struct Case {
        const char* entry;
        std::vector<std::string> fault;
    };
    // Each row has an entry for "Coin" and the pieces that its error line must mention. The last
    // row goes down one folder and up two, so it ends up above the asset folder.
    const Case cases[] = {
        {"3", {"not an object"}},
        {"{}", {"no \"file\""}},
        {R"({"file": 7})", {"\"file\"", "non-empty string"}},
        {R"({"file": ""})", {"\"file\"", "non-empty string"}},
        {R"({"file": "sounds/good.wav", "volume": 1.5})", {"\"volume\"", "1.5", "[0, 1]"}},
        {R"({"file": "sounds/good.wav", "volume": -0.1})", {"\"volume\"", "[0, 1]"}},
        {R"({"file": "sounds/good.wav", "volume": "loud"})", {"\"volume\"", "\"loud\""}},
        {R"({"file": "sounds/good.wav", "volum": 0.5})", {"unknown field \"volum\""}},
        {R"({"file": "sounds/none.wav"})", {"sounds/none.wav", "is missing"}},
        {R"({"file": "sounds"})", {"/sounds ", "not a regular file"}},
        {R"({"file": "sounds/garbage.wav"})", {"sounds/garbage.wav", "malformed", "RIFF"}},
        {R"({"file": "sounds/cut.wav"})", {"sounds/cut.wav", "malformed", "truncated"}},
        {R"({"file": "/etc/passwd"})", {"\"file\"", "relative to the asset folder"}},
        {R"({"file": "sounds/../../good.wav"})", {"\"file\"", "climbs out"}},
    };
    for (const Case& c : cases) {
        // A fresh capture for each row, since exactly one logged line is expected from each parse.
        LogCapture log;
        const auto result = parse(configWith("Coin", c.entry));
        ASSERT_EQ(result.errors.size(), 1u) << c.entry;
        ASSERT_EQ(log.errors().size(), 1u) << c.entry;
        const std::string& line = result.errors[0];
        EXPECT_TRUE(contains(line, {config, "\"Coin\""})) << line;
        EXPECT_TRUE(contains(line, c.fault)) << line;
        EXPECT_EQ(result.clip("Coin"), nullptr) << c.entry;
        // The other sounds must all have loaded, which shows that parsing goes on after the bad
        // entry.
        for (const std::string& n : SoundLibrary::names()) {
            if (n == "Coin") continue;
            EXPECT_NE(result.clip(n), nullptr) << n << " with " << c.entry;
        }
    }
}

// A misspelt name causes two faults: "Wn" is not a known sound, and "Win" is left without an
// entry. The unknown name is reported first.
TEST_F(SoundLibraryTest, ReportsUnknownAndMissingSounds) {
    std::string sounds;
    for (const std::string& n : SoundLibrary::names())
        if (n != "Win") sounds += "\"" + n + "\": {\"file\": \"sounds/good.wav\"}, ";
    LogCapture log;
    const auto result = parse("{\"sounds\": {" + sounds + "\"Wn\": {\"file\": \"sounds/good.wav\"}}}");
    ASSERT_EQ(result.errors.size(), 2u);
    EXPECT_TRUE(contains(result.errors[0], {config, "\"Wn\"", "not a sound of the game"}))
        << result.errors[0];
    EXPECT_TRUE(contains(result.errors[1], {config, "no entry", "\"Win\""})) << result.errors[1];
    EXPECT_EQ(result.clip("Win"), nullptr);
    EXPECT_EQ(result.clip("Wn"), nullptr);
    EXPECT_NE(result.clip("Coin"), nullptr);
}

TEST_F(SoundLibraryTest, ABrokenFileSilencesEverySoundWithOneLine) {
    struct Case {
        std::string text;
        std::string fault;
    };
    // The rows are text cut off in the middle, a top level that is not an object, and a "sounds"
    // that is an array.
    const Case cases[] = {
        {"{\"sounds\": {", "not valid JSON"},
        {"[]", "no \"sounds\" object"},
        {"{\"sounds\": []}", "no \"sounds\" object"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        const auto result = parse(c.text);
        ASSERT_EQ(result.errors.size(), 1u) << c.text;
        EXPECT_TRUE(contains(result.errors[0], {config, c.fault})) << result.errors[0];
        EXPECT_TRUE(result.clips.empty());
    }
    LogCapture log;
    // The same rule holds for a config file that does not exist, which needs load() because
    // parse() starts from text already read.
    const auto missing = SoundLibrary::load(folder.file("config/none.json"), folder.path(), store);
    ASSERT_EQ(missing.errors.size(), 1u);
    EXPECT_TRUE(contains(missing.errors[0], {"config/none.json", "missing"})) << missing.errors[0];
    EXPECT_EQ(log.errors().size(), 1u);
}

// "Coin" and "Win" use the same file, yet only Coin is halved (1000 becomes 500), so the volume
// must be applied to a clip of its own. The store therefore holds one clip per sound, not one per
// file.
TEST_F(SoundLibraryTest, BakesTheVolumeIntoTheSamples) {
    LogCapture log;
    const auto result = parse(configWith("Coin", R"({"file": "sounds/good.wav", "volume": 0.5})"));
    const AudioClip* coin = result.clip("Coin");
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->samples, (std::vector<int16_t>{0, 500, -500, 1000}));
    EXPECT_EQ(coin->name, "good");
    EXPECT_EQ(result.clip("Win")->samples, (std::vector<int16_t>{0, 1000, -1000, 2000}));
    EXPECT_EQ(store.size(), SoundLibrary::names().size());
}

// The shipped sounds load, and each is clean: below full scale, no offset, and no step at its
// ends (a one-shot starts and ends at silence; the looping music joins its end to its start).
TEST(SoundLibrary, TheGamesSoundsLoadClean) {
    const std::string assets = HERDING_ASSET_DIR;
    std::vector<std::unique_ptr<AudioClip>> store;
    LogCapture log;
    const auto result = SoundLibrary::load(assets + "/config/sounds.json", assets, store);
    // The message is evaluated only when the check fails, and then the list has a first error to
    // show.
    EXPECT_TRUE(result.errors.empty()) << result.errors.front();
    for (const std::string& name : SoundLibrary::names()) {
        const AudioClip* clip = result.clip(name);
        ASSERT_NE(clip, nullptr) << name;
        ASSERT_FALSE(clip->samples.empty()) << name;
        int peak = 0;
        double sum = 0;
        for (const int16_t s : clip->samples) {
            // Widened to int before abs, so the lowest 16-bit value, -32768, gives 32768.
            peak = std::max(peak, std::abs(static_cast<int>(s)));
            sum += s;
        }
        // The limit is about 31128, so a clip that touches full scale fails.
        EXPECT_LT(peak, 32767 * 0.95) << name;
        // The mean of the samples shows a constant shift away from zero; up to 20 units either way
        // is accepted.
        EXPECT_LT(std::fabs(sum / static_cast<double>(clip->samples.size())), 20.0) << name << ": offset";
        const int first = clip->samples.front();
        const int last = clip->samples.back();
        if (name == "Background") {
            EXPECT_GE(clip->length, 10.0f);
            EXPECT_LE(clip->length, 20.0f);
            // The last sample is followed by the first when the music loops, so the step between
            // them counts and not how loud either is. The other sounds must have both ends near
            // zero.
            EXPECT_LT(std::abs(last - first), 1500) << "the loop's seam";
        } else {
            EXPECT_LT(std::abs(first), 200) << name;
            EXPECT_LT(std::abs(last), 200) << name;
        }
    }
}

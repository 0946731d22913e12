/*
 * Builds WAV files byte by byte, writes them to a temporary folder and loads them with
 * WavFile::load. The helpers nest: le16 and le32 encode numbers, chunk wraps a body, and riff
 * wraps the chunks, so a test can spoil one layer and leave the rest valid. A good file gives a
 * clip with exact samples. A bad one gives an empty result and exactly one logged error, which
 * names the path and the fault.
 */
#include "platform/audio/wav_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "support/temp_folder.h"

namespace {
// Low byte first, as WAV files store numbers. Shifting makes this independent of the host's byte
// order: 44100 is 0xAC44 and becomes 44 AC.
std::string le16(uint16_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}
std::string le32(uint32_t v) {
    return le16(static_cast<uint16_t>(v & 0xFFFF)) + le16(static_cast<uint16_t>(v >> 16));
}

// A chunk as it sits in a file, with the pad byte after an odd body.
std::string chunk(const std::string& id, const std::string& body) {
    // The size field leaves out the pad byte: the body "odd" declares 3 bytes but takes up 4, so a
    // reader has to step over one more than declared.
    return id + le32(static_cast<uint32_t>(body.size())) + body +
           (body.size() % 2 ? std::string(1, '\0') : "");
}

std::string fmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
    // Bytes per frame: 2 channels of 16 bits give 4, so at 44100 Hz the byte rate written below is
    // 176400. For a rate of 0x80000000 that unsigned product wraps to 0.
    const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    return le16(tag) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
}

std::string pcm(const std::vector<int16_t>& samples) {
    std::string out;
    // The cast keeps the bit pattern of negative samples: -1 is written as FF FF and -32768 as 00
    // 80.
    for (int16_t s : samples) out += le16(static_cast<uint16_t>(s));
    return out;
}

std::string riff(const std::string& chunks) {
    // The declared size counts "WAVE" and the chunks, but not "RIFF" or the size field itself.
    return "RIFF" + le32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

// Six samples are three stereo frames, or 12 bytes, and include both ends of the 16-bit range.
const std::vector<int16_t> kStereo = {0, -1, 32767, -32768, 1234, -4321};

class WavFileTest : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = folder.file(name);
        writeRawFile(path, bytes);
        return path;
    }
    TempFolder folder;
};
}  // namespace

TEST_F(WavFileTest, ReadsMonoSamplesExactlyAndNamesTheClipAfterTheFile) {
    const std::vector<int16_t> samples = {0, 1, -1, 32767, -32768, 256, -257, 7, 8, 9};
    const std::string path =
        write("coin.wav", riff(chunk("fmt ", fmtBody(1, 1, 8000, 16)) + chunk("data", pcm(samples))));
    LogCapture log;
    const auto clip = WavFile::load(path);
    ASSERT_TRUE(clip.has_value());
    EXPECT_TRUE(log.errors().empty());
    EXPECT_EQ(clip->name, "coin");
    EXPECT_EQ(clip->channels, 1);
    EXPECT_EQ(clip->sampleRate, 8000);
    EXPECT_EQ(clip->samples, samples);
    // Length is frames divided by rate: 10 mono samples at 8000 Hz last 0.00125 s.
    EXPECT_FLOAT_EQ(clip->length, 10.0f / 8000.0f);
}

TEST_F(WavFileTest, SkipsOtherChunksAndTheirPaddingAndCountsStereoFrames) {
    // An odd-sized chunk before the format, another between format and data, data before a
    // trailing list that is cut short: none of it hides the samples.
    const std::string bytes = riff(chunk("LIST", "odd") + chunk("fmt ", fmtBody(1, 2, 44100, 16)) +
                                   chunk("cue ", std::string(12, 'x')) + chunk("data", pcm(kStereo))) +
                              "LIST" + le32(100) + "abc";
    // The trailing list lies outside the size that riff declared and promises 100 bytes where 3
    // follow. By then the samples have been found, so the load must still succeed.
    const auto clip = WavFile::load(write("stereo.wav", bytes));
    ASSERT_TRUE(clip.has_value());
    EXPECT_EQ(clip->channels, 2);
    EXPECT_EQ(clip->samples, kStereo);
    EXPECT_FLOAT_EQ(clip->length, 3.0f / 44100.0f);
}

TEST_F(WavFileTest, ReadsTheExtensibleHeaderWhenItsSubFormatIsPcm) {
    // After the 16 basic bytes come the extension's size, the valid bits and the channel mask. The
    // 22 counts what follows it: 2 + 4 + 16 bytes of GUID.
    std::string fmt = fmtBody(0xFFFE, 1, 22050, 16) + le16(22) + le16(16) + le32(4);
    // The other 14 bytes are filler, so the load succeeds only if the loader goes by the leading
    // tag.
    fmt += le16(1) + std::string(14, '\x01');  // sub-format GUID, PCM in its first two bytes
    const auto clip = WavFile::load(write("ext.wav", riff(chunk("fmt ", fmt) + chunk("data", pcm({5, -5})))));
    ASSERT_TRUE(clip.has_value());
    EXPECT_EQ(clip->samples, (std::vector<int16_t>{5, -5}));
}

TEST_F(WavFileTest, AMalformedFileGivesOneErrorLineNamingTheFileAndTheFault) {
    const std::string fmt = chunk("fmt ", fmtBody(1, 2, 44100, 16));
    // 56 bytes: a 12-byte header, 24 for the format chunk and 20 for the data chunk. Cutting 3
    // leaves 9 of the 12 sample bytes, and cutting at 12 + 8 + 10 leaves 10 of the 16 format
    // bytes.
    const std::string whole = riff(fmt + chunk("data", pcm(kStereo)));
    struct Case {
        // The bytes are a std::string because they contain zeros, at which a C string would end.
        const char* label;
        std::string bytes;
        const char* fault;
    };
    // The rate 0x80000000 is one more than INT_MAX and has to be reported as a positive number. In
    // the last case three samples make 6 bytes, one and a half frames of 4.
    const std::vector<Case> cases = {
        {"empty", "", "no RIFF/WAVE header"},
        {"not riff", "OggS" + std::string(40, '\0'), "no RIFF/WAVE header"},
        {"truncated data", whole.substr(0, whole.size() - 3),
         "truncated: the data chunk declares 12 bytes but only 9"},
        {"truncated format", whole.substr(0, 12 + 8 + 10),
         "truncated: the fmt chunk declares 16 bytes but only 10"},
        {"no data", riff(fmt), "no data chunk"},
        {"no format", riff(chunk("data", pcm(kStereo))), "no fmt chunk"},
        {"short format", riff(chunk("fmt ", std::string(14, '\0')) + chunk("data", "")), "fewer than 16"},
        {"8-bit", riff(chunk("fmt ", fmtBody(1, 1, 8000, 8)) + chunk("data", "ab")), "8-bit samples"},
        {"float", riff(chunk("fmt ", fmtBody(3, 1, 8000, 16)) + chunk("data", "ab")),
         "format tag 3 is not PCM"},
        {"surround", riff(chunk("fmt ", fmtBody(1, 6, 8000, 16)) + chunk("data", "")), "6 channels"},
        {"no rate", riff(chunk("fmt ", fmtBody(1, 1, 0, 16)) + chunk("data", "")), "sample rate is 0 Hz"},
        {"rate past INT_MAX", riff(chunk("fmt ", fmtBody(1, 1, 0x80000000u, 16)) + chunk("data", "")),
         "sample rate is 2147483648 Hz, outside [1000, 384000]"},
        {"rate too high", riff(chunk("fmt ", fmtBody(1, 1, 384001, 16)) + chunk("data", "")),
         "sample rate is 384001 Hz"},
        {"partial frame", riff(fmt + chunk("data", pcm({1, 2, 3}))), "not a whole number of 4-byte frames"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = write("bad.wav", c.bytes);
        // A new capture for each case starts the error count at zero.
        LogCapture log;
        EXPECT_FALSE(WavFile::load(path).has_value());
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_NE(log.errors()[0].find(path), std::string::npos) << log.errors()[0];
        EXPECT_NE(log.errors()[0].find(c.fault), std::string::npos) << log.errors()[0];
    }
}

TEST_F(WavFileTest, AMissingFileOrAFolderGivesOneErrorLine) {
    // Some platforms let a folder be opened like a file and fail only on reading, so it is tried
    // as well as a missing path.
    for (const std::string& path : {folder.file("absent.wav"), folder.path()}) {
        LogCapture log;
        EXPECT_FALSE(WavFile::load(path).has_value());
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_NE(log.errors()[0].find(path), std::string::npos) << log.errors()[0];
    }
}

/*
 * Turns the bytes of a WAV file into a clip. load() reads the file whole, hands it to decode() and
 * logs whatever error comes back. decode() walks the chunks once, checking the format as it meets
 * it but only noting where the samples lie, so the two chunks may come in either order. Samples
 * are copied after the walk, when the format is known to be good and the data to be whole frames.
 */
#include "platform/audio/wav_file.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/core/log.h"

namespace {
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// Rates outside these are no sound anyone ships; above INT_MAX the clip's int could not hold one.
constexpr uint32_t kMinSampleRate = 1000;
constexpr uint32_t kMaxSampleRate = 384000;

uint16_t readU16(const std::string& b, size_t at) {
    // Bytes are stored low first: 0x34 then 0x12 gives 0x1234. The casts to uint8_t stop a char of
    // 0x80 or more from being sign-extended over the other byte.
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

uint32_t readU32(const std::string& b, size_t at) {
    // The upper half is widened to unsigned before the shift; as a promoted int it could run into
    // the sign bit.
    return static_cast<uint32_t>(readU16(b, at)) | static_cast<uint32_t>(readU16(b, at + 2)) << 16;
}

struct Format {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};

// Empty when the fmt chunk describes what we read; otherwise what is wrong with it.
std::string checkFormat(const Format& f) {
    if (f.tag != kFormatPcm)
        return "format tag " + std::to_string(f.tag) + " is not PCM (only 16-bit PCM is read)";
    if (f.bitsPerSample != 16)
        return std::to_string(f.bitsPerSample) + "-bit samples (only 16-bit PCM is read)";
    if (f.channels != 1 && f.channels != 2)
        return std::to_string(f.channels) + " channels (only mono and stereo are read)";
    if (f.sampleRate < kMinSampleRate || f.sampleRate > kMaxSampleRate)
        return "the sample rate is " + std::to_string(f.sampleRate) + " Hz, outside [" +
               std::to_string(kMinSampleRate) + ", " + std::to_string(kMaxSampleRate) + "]";
    // Two bytes for each channel: 2 for mono, 4 for stereo. Passing this also means the block
    // align is not zero, which decode() needs when it divides by it.
    if (f.blockAlign != f.channels * 2)
        return "block align " + std::to_string(f.blockAlign) + " does not fit " + std::to_string(f.channels) +
               " channels of 16 bits";
    return {};
}

std::string readFormat(const std::string& b, size_t at, uint32_t size, Format& f) {
    // The reads below reach 16 bytes past `at`. The caller has already checked that `size` bytes
    // are there, so this test keeps them in bounds.
    if (size < 16) return "the fmt chunk holds " + std::to_string(size) + " bytes, fewer than 16";
    f.tag = readU16(b, at);
    f.channels = readU16(b, at + 2);
    f.sampleRate = readU32(b, at + 4);
    f.blockAlign = readU16(b, at + 12);
    f.bitsPerSample = readU16(b, at + 14);
    // The extensible header carries the real format in the first two bytes of its sub-format GUID.
    if (f.tag == kFormatExtensible && size >= 40) f.tag = readU16(b, at + 24);
    // Comes after the tag is replaced. An extensible header shorter than 40 bytes keeps the tag
    // 65534 and is refused here as not PCM.
    return checkFormat(f);
}
}  // namespace

std::optional<AudioClip> WavFile::decode(const std::string& bytes, const std::string& clipName,
                                         std::string& error) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        error = "not a WAV file (no RIFF/WAVE header)";
        return std::nullopt;
    }
    Format format;
    bool haveFormat = false;
    size_t dataAt = 0;
    uint32_t dataSize = 0;
    bool haveData = false;

    // We walk to the end of the file rather than trusting the RIFF size, which some writers get
    // wrong; a declared chunk that does not fit is what tells a truncated file.
    size_t at = 12;
    // `at` never passes the end of the bytes, so this unsigned subtraction cannot wrap. Fewer than
    // 8 bytes left cannot hold a chunk header and are ignored.
    while (bytes.size() - at >= 8) {
        const std::string id = bytes.substr(at, 4);
        const uint32_t size = readU32(bytes, at + 4);
        at += 8;
        const size_t remaining = bytes.size() - at;
        if (size > remaining) {
            // Trailing metadata cut short costs nothing once the samples are in.
            if (haveData && haveFormat) break;
            std::string shown = id;
            while (!shown.empty() && shown.back() == ' ') shown.pop_back();
            error = "truncated: the " + shown + " chunk declares " + std::to_string(size) +
                    " bytes but only " + std::to_string(remaining) + " follow";
            return std::nullopt;
        }
        // The first fmt chunk and the first data chunk count; later ones are stepped over like
        // unknown chunks.
        if (id == "fmt " && !haveFormat) {
            error = readFormat(bytes, at, size, format);
            if (!error.empty()) return std::nullopt;
            haveFormat = true;
        } else if (id == "data" && !haveData) {
            dataAt = at;
            dataSize = size;
            haveData = true;
        }
        // Chunks are padded to an even size.
        at += size + (size & 1u);
        // A last chunk of odd size may lack its padding byte, which would put `at` one past the
        // end and make the loop's subtraction wrap to a huge number.
        if (at > bytes.size()) at = bytes.size();
    }
    if (!haveFormat) {
        error = "no fmt chunk";
        return std::nullopt;
    }
    if (!haveData) {
        error = "no data chunk";
        return std::nullopt;
    }
    // Without this a stereo clip could end on a left sample with no right one: 10 bytes are two
    // and a half frames of 4 bytes.
    if (dataSize % format.blockAlign != 0) {
        error = "the data chunk of " + std::to_string(dataSize) + " bytes is not a whole number of " +
                std::to_string(format.blockAlign) + "-byte frames";
        return std::nullopt;
    }

    AudioClip clip;
    clip.name = clipName;
    clip.sampleRate = static_cast<int>(format.sampleRate);
    clip.channels = format.channels;
    // Counts samples of all channels together: 8 bytes of stereo give 4 samples but 2 frames.
    clip.samples.resize(dataSize / 2);
    for (size_t i = 0; i < clip.samples.size(); ++i)
        clip.samples[i] = static_cast<int16_t>(readU16(bytes, dataAt + 2 * i));
    const size_t frames = dataSize / format.blockAlign;
    // Length comes from frames, not samples, so stereo is not counted twice: 22050 frames at 44100
    // Hz last 0.5 s.
    clip.length = static_cast<float>(static_cast<double>(frames) / format.sampleRate);
    return clip;
}

std::optional<AudioClip> WavFile::load(const std::string& path) {
    std::error_code ec;
    // The error_code overload returns false instead of throwing, so a path that cannot be examined
    // is also reported as missing.
    if (!std::filesystem::exists(path, ec)) {
        Log::error("WAV file " + path + " is missing");
        return std::nullopt;
    }
    if (!std::filesystem::is_regular_file(path, ec)) {
        Log::error("WAV file " + path + " is not a regular file");
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::error("WAV file " + path + " cannot be opened for reading");
        return std::nullopt;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        Log::error("WAV file " + path + " could not be read to its end");
        return std::nullopt;
    }
    std::string error;
    auto clip = decode(bytes, std::filesystem::path(path).stem().string(), error);
    if (!clip) Log::error("WAV file " + path + " is malformed: " + error);
    return clip;
}

/*
 * Turns a JSON list of sounds into decoded clips in memory and collects a message for whatever
 * stops one from loading. load reads the config file and hands its text to parse, which runs a
 * Loader over it: an entry is checked, its WAV file read and decoded, its volume multiplied into
 * the samples, and the clip appended to the caller's store. The result maps sound names to raw
 * pointers into that store, so it is usable only while the store keeps its clips.
 */
#include "game/assembly/sound_library.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/audio/wav_file.h"
#include "platform/core/log.h"

namespace {
using Json = nlohmann::json;

// Reads a whole file into a string. On failure it returns nullopt and sets error to a phrase
// without a subject, such as "is missing", which the callers put after the path.
std::optional<std::string> readFile(const std::string& path, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        error = "is missing";
        return std::nullopt;
    }
    // On some systems a directory opens as a stream and fails only when read, so it is turned away
    // here with a clearer message.
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "is not a regular file";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error = "cannot be opened for reading";
        return std::nullopt;
    }
    // One read of the whole file: a stream iterator costs most of a field build in a debug build.
    const std::streamoff size = in.tellg();
    // tellg gives -1 on failure; the string then stays empty and the check below reports it.
    std::string bytes(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    in.seekg(0);
    // An empty file asks for zero bytes, which succeeds, so it comes back as an empty string and
    // not as an error.
    if (size < 0 || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        error = "could not be read to its end";
        return std::nullopt;
    }
    return bytes;
}

void scale(AudioClip& clip, double volume) {
    if (volume == 1.0) return;
    // No clamp is needed while volume is in [0, 1], which checkEntry ensures: at 0.5, -32768
    // becomes -16384. Halves round away from zero, so 101 becomes 51.
    for (int16_t& s : clip.samples) s = static_cast<int16_t>(std::lround(s * volume));
}

// Keeps references to the strings, store and result it is given, so it must not outlive the parse
// call that makes it.
class Loader {
public:
    Loader(const std::string& configFile, const std::string& assetDir,
           std::vector<std::unique_ptr<AudioClip>>& store, SoundLibrary::Result& result)
        : _configFile(configFile), _assetDir(assetDir), _store(store), _result(result) {}

    void sounds(const Json& root) {
        if (!root.is_object() || !root.contains("sounds") || !root["sounds"].is_object()) {
            fail("has no \"sounds\" object; every sound is silent");
            return;
        }
        const Json& sounds = root["sounds"];
        for (const auto& [name, entry] : sounds.items()) sound(name, entry);
        // A second pass finds what the config leaves out. A misspelt name therefore gives two
        // errors: "Coins" is reported as unknown and "Coin" as having no entry.
        for (const std::string& name : SoundLibrary::names())
            if (!sounds.contains(name)) fail("has no entry for sound \"" + name + "\"; it is silent");
    }

    void fail(const std::string& what) { _result.errors.push_back(_configFile + ": " + what); }

private:
    // Each early return leaves the name out of the clips map, which is how a sound ends up silent.
    void sound(const std::string& name, const Json& entry) {
        const auto& known = SoundLibrary::names();
        if (std::find(known.begin(), known.end(), name) == known.end()) {
            fail("sound \"" + name + "\" is not a sound of the game; it is ignored");
            return;
        }
        const std::string what = checkEntry(entry);
        if (!what.empty()) {
            fail("sound \"" + name + "\": " + what + "; it is silent");
            return;
        }
        const std::string path = _assetDir + "/" + entry["file"].get<std::string>();
        std::string error;
        const auto bytes = readFile(path, error);
        std::optional<AudioClip> clip;
        if (bytes) {
            clip = WavFile::decode(*bytes, std::filesystem::path(path).stem().string(), error);
            // The prefix makes the decoder's reason fit the same sentence as readFile's phrases,
            // after the path.
            if (!clip) error = "is malformed: " + error;
        }
        if (!clip) {
            fail("sound \"" + name + "\": WAV file " + path + " " + error + "; it is silent");
            return;
        }
        // checkEntry has passed by now, so the value is a number in range. A missing volume counts
        // as 1, which leaves the samples untouched.
        scale(*clip, entry.contains("volume") ? entry["volume"].get<double>() : 1.0);
        // Each clip has its own allocation, so the raw pointers in the map stay valid when the
        // vector grows.
        _store.push_back(std::make_unique<AudioClip>(std::move(*clip)));
        _result.clips[name] = _store.back().get();
    }

    // Empty when the entry is well formed; otherwise what is wrong with it.
    static std::string checkEntry(const Json& entry) {
        if (!entry.is_object()) return "the entry is not an object";
        // A typo such as "volum" is reported here instead of quietly playing at full volume.
        for (const auto& [key, value] : entry.items())
            if (key != "file" && key != "volume") return "unknown field \"" + key + "\"";
        if (!entry.contains("file")) return "no \"file\"";
        // The type is tested first because get<std::string> throws on any other type.
        if (!entry["file"].is_string() || entry["file"].get<std::string>().empty())
            return "\"file\" is not a non-empty string";
        // A sound is an asset: a name that climbs out of the asset folder is not one.
        const std::filesystem::path file(entry["file"].get<std::string>());
        if (file.is_absolute()) return "\"file\" is not a path relative to the asset folder";
        // Compared part by part: "a/../b.wav" is refused, while "coin..wav" passes.
        for (const auto& part : file)
            if (part == "..") return "\"file\" climbs out of the asset folder with \"..\"";
        if (!entry.contains("volume")) return {};
        const Json& v = entry["volume"];
        if (!v.is_number() || !(v.get<double>() >= 0 && v.get<double>() <= 1))
            return "\"volume\" is " + v.dump() + ", not a number in [0, 1]";
        return {};
    }

    const std::string& _configFile;
    const std::string& _assetDir;
    std::vector<std::unique_ptr<AudioClip>>& _store;
    SoundLibrary::Result& _result;
};
}  // namespace

const std::vector<std::string>& SoundLibrary::names() {
    static const std::vector<std::string> kNames = {"Background",       "Button", "Coin",
                                                    "GameOver",         "Win",    "MultiplyAdd",
                                                    "MultiplySubtract", "Bark",   "Click"};
    return kNames;
}

SoundLibrary::Result SoundLibrary::parse(const std::string& text, const std::string& configFile,
                                         const std::string& assetDir,
                                         std::vector<std::unique_ptr<AudioClip>>& store) {
    Result result;
    Loader loader(configFile, assetDir, store, result);
    // The last argument turns exceptions off, so bad text gives a discarded value to test for.
    const Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded())
        loader.fail("is not valid JSON; every sound is silent");
    else
        loader.sounds(root);
    for (const auto& e : result.errors) Log::error(e);
    return result;
}

SoundLibrary::Result SoundLibrary::load(const std::string& configFile, const std::string& assetDir,
                                        std::vector<std::unique_ptr<AudioClip>>& store) {
    std::string error;
    const auto text = readFile(configFile, error);
    if (!text) {
        // parse is not reached on this path, so the error is recorded and logged here.
        Result result;
        result.errors.push_back(configFile + " " + error + "; every sound is silent");
        Log::error(result.errors.back());
        return result;
    }
    return parse(*text, configFile, assetDir, store);
}

#include "game/level/records/game_config.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/storage/atomic_file.h"

namespace {
using Json = nlohmann::json;

class Reader {
public:
    Reader(const Json& root, const std::string& file, std::vector<std::string>& errors)
        : _root(root), _file(file), _errors(errors) {}

    void number(const char* key, float& out, float min, float max) {
        const auto it = _root.find(key);
        if (it == _root.end()) return;
        if (!it->is_number() || !std::isfinite(it->get<double>())) {
            fail(key, "expected a number");
            return;
        }
        const double v = it->get<double>();
        if (v < min || v > max) {
            fail(key, "must lie in [" + std::to_string(min) + ", " + std::to_string(max) + "]");
            return;
        }
        out = static_cast<float>(v);
    }

    void integer(const char* key, int& out, int min, int max) {
        const auto it = _root.find(key);
        if (it == _root.end()) return;
        if (!it->is_number_integer() || it->get<int64_t>() < min || it->get<int64_t>() > max) {
            fail(key, "expected an integer in [" + std::to_string(min) + ", " + std::to_string(max) + "]");
            return;
        }
        out = static_cast<int>(it->get<int64_t>());
    }

    void colors(const char* key, std::vector<GameConfig::NamedColor>& out) {
        const auto it = _root.find(key);
        if (it == _root.end()) return;
        if (!it->is_array() || it->empty()) {
            fail(key, "expected a non-empty array of colours");
            return;
        }
        std::vector<GameConfig::NamedColor> read;
        for (size_t i = 0; i < it->size(); ++i) {
            const Json& c = (*it)[i];
            const std::string where = std::string(key) + "[" + std::to_string(i) + "]";
            const auto rgba = c.is_object() ? c.find("rgba") : c.end();
            if (!c.is_object() || rgba == c.end() || !rgba->is_array() || rgba->size() != 4) {
                fail(where, "expected {\"name\": text, \"rgba\": [r, g, b, a]} with bytes 0..255");
                return;
            }
            uint8_t bytes[4];
            for (size_t k = 0; k < 4; ++k) {
                const Json& b = (*rgba)[k];
                if (!b.is_number_integer() || b.get<int64_t>() < 0 || b.get<int64_t>() > 255) {
                    fail(where, "rgba values must be integers 0..255");
                    return;
                }
                bytes[k] = static_cast<uint8_t>(b.get<int64_t>());
            }
            const auto name = c.find("name");
            read.push_back({name != c.end() && name->is_string() ? name->get<std::string>() : where,
                            ColorBytes{bytes[0], bytes[1], bytes[2], bytes[3]}});
        }
        out = std::move(read);
    }

private:
    void fail(const std::string& key, const std::string& what) {
        _errors.push_back(_file + ": field \"" + key + "\": " + what + "; the default is kept");
    }
    const Json& _root;
    const std::string& _file;
    std::vector<std::string>& _errors;
};

// Every number of the file with its range, both ends included (game.schema.json documents them).
struct FloatField {
    const char* key;
    float GameConfig::*member;
    float min;
    float max;
};
const FloatField kFloatFields[] = {
    {"fieldHalfWidth", &GameConfig::fieldHalfWidth, 5, 200},
    {"fieldBottom", &GameConfig::fieldBottom, -200, -5},
    {"fieldTop", &GameConfig::fieldTop, 5, 200},
    {"fenceSpacing", &GameConfig::fenceSpacing, 0.5f, 20},
    {"dogSpeed", &GameConfig::dogSpeed, 0.1f, 100},
    {"dogContactRadius", &GameConfig::dogContactRadius, 0.1f, 20},
    {"dogPresenceRadius", &GameConfig::dogPresenceRadius, 0.1f, 20},
    {"sheepCruiseSpeed", &GameConfig::sheepCruiseSpeed, 0, 100},
    {"sheepEscapeSpeed", &GameConfig::sheepEscapeSpeed, 0, 100},
    {"sheepSmoothTime", &GameConfig::sheepSmoothTime, 0.01f, 10},
    {"sheepRadius", &GameConfig::sheepRadius, 0.05f, 5},
    {"animalLookScale", &GameConfig::animalLookScale, 0.5f, 3},
    {"wolfEscapeSpeed", &GameConfig::wolfEscapeSpeed, 0, 100},
    {"wolfRadius", &GameConfig::wolfRadius, 0.05f, 5},
    {"wolfProwlSpeed", &GameConfig::wolfProwlSpeed, 0, 100},
    {"wolfSightRadius", &GameConfig::wolfSightRadius, 0, 500},
    {"wolfSeekWeight", &GameConfig::wolfSeekWeight, -100, 100},
    {"wolfAvoidanceWeight", &GameConfig::wolfAvoidanceWeight, -100, 100},
    {"wolfEscapeWeight", &GameConfig::wolfEscapeWeight, -100, 100},
    {"wolfStayInWeight", &GameConfig::wolfStayInWeight, -100, 100},
    {"neighborRadius", &GameConfig::neighborRadius, 0.1f, 50},
    {"cohesionWeight", &GameConfig::cohesionWeight, -100, 100},
    {"flockCohesionWeight", &GameConfig::flockCohesionWeight, -100, 100},
    {"alignmentWeight", &GameConfig::alignmentWeight, -100, 100},
    {"avoidanceWeight", &GameConfig::avoidanceWeight, -100, 100},
    {"avoidanceRadius", &GameConfig::avoidanceRadius, 0, 50},
    {"escapeWeight", &GameConfig::escapeWeight, -100, 100},
    {"stayInWeight", &GameConfig::stayInWeight, -100, 100},
    {"stayInBoundX", &GameConfig::stayInBoundX, 0, 200},
    {"stayInBoundZ", &GameConfig::stayInBoundZ, 0, 200},
    {"stayInSmoothness", &GameConfig::stayInSmoothness, 0, 10},
    {"levelTime", &GameConfig::levelTime, 1, 3600},
};
// Objects made ahead in each pool when a level starts.
constexpr int kMaxInitialObjectCount = 1000;

// Rows are checked against the field read before them: a pen, a dog or a flock placed beyond
// the fence lines could not be reached.
void readGeometry(Reader& r, GameConfig& c) {
    FieldGeometry& g = c.geometry;
    const float w = c.fieldHalfWidth, bottom = c.fieldBottom, top = c.fieldTop;
    r.number("penRowZ", g.penRowZ, bottom, top);
    r.number("penColumnX", g.penColumnX, 0, w);
    r.number("penWidth", g.penWidth, 2, 50);
    r.number("penDepth", g.penDepth, 2, 50);
    r.number("dogTopZ", g.dogTopZ, bottom, top);
    r.number("dogBottomZ", g.dogBottomZ, bottom, top);
    r.number("dogResetZ", g.dogResetZ, bottom, top);
    r.number("flockColumnX", g.flockColumnX, 0, w);
    r.number("flockTopZ", g.flockTopZ, bottom, top);
    r.number("flockBottomZ", g.flockBottomZ, bottom, top);
    r.number("flockBottomCenterZ", g.flockBottomCenterZ, bottom, top);
}

std::vector<GameConfig::NamedColor> defaultColors() {
    return {{"Magenta", {165, 30, 130, 255}},
            {"Blue", {85, 175, 255, 255}},
            {"White", {245, 250, 250, 255}},
            {"Black", {30, 30, 28, 255}}};
}
}  // namespace

GameConfig::Result GameConfig::parse(const std::string& text, const std::string& fileName) {
    Result result;
    result.config.colors = defaultColors();
    const Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        result.errors.push_back(fileName + ": not a JSON object; the default tuning is used");
    } else {
        Reader r(root, fileName, result.errors);
        GameConfig& c = result.config;
        r.colors("colors", c.colors);
        for (const FloatField& f : kFloatFields) r.number(f.key, c.*f.member, f.min, f.max);
        r.integer("initialObjectCount", c.initialObjectCount, 0, kMaxInitialObjectCount);
        readGeometry(r, c);
    }
    for (const auto& e : result.errors) Log::error(e);
    return result;
}

std::vector<GameConfig::NumberRange> GameConfig::numberRanges() {
    std::vector<NumberRange> out;
    for (const FloatField& f : kFloatFields) out.push_back({f.key, f.min, f.max, false});
    out.push_back({"initialObjectCount", 0, kMaxInitialObjectCount, true});
    return out;
}

GameConfig::Result GameConfig::load(const std::string& path) {
    std::string error;
    const auto text = readWholeFile(path, &error);
    if (!text) {
        Result result;
        result.config.colors = defaultColors();
        result.errors.push_back(path + ": " + (error.empty() ? "cannot be read" : error) +
                                "; the default tuning is used");
        Log::error(result.errors.back());
        return result;
    }
    return parse(*text, path);
}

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

std::vector<GameConfig::NamedColor> defaultColors() {
    return {{"Pink", {255, 110, 170, 255}},
            {"Blue", {70, 140, 255, 255}},
            {"Yellow", {255, 210, 40, 255}},
            {"Green", {90, 200, 90, 255}}};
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
        r.number("fieldHalfWidth", c.fieldHalfWidth, 5, 200);
        r.number("fieldBottom", c.fieldBottom, -200, -5);
        r.number("fieldTop", c.fieldTop, 5, 200);
        r.number("fenceSpacing", c.fenceSpacing, 0.5f, 20);
        r.number("dogSpeed", c.dogSpeed, 0.1f, 100);
        r.number("sheepCruiseSpeed", c.sheepCruiseSpeed, 0, 100);
        r.number("sheepEscapeSpeed", c.sheepEscapeSpeed, 0, 100);
        r.number("sheepSmoothTime", c.sheepSmoothTime, 0.01f, 10);
        r.number("sheepRadius", c.sheepRadius, 0.05f, 5);
        r.number("wolfEscapeSpeed", c.wolfEscapeSpeed, 0, 100);
        r.number("wolfRadius", c.wolfRadius, 0.05f, 5);
        r.number("wolfProwlSpeed", c.wolfProwlSpeed, 0, 100);
        r.number("wolfSightRadius", c.wolfSightRadius, 0, 500);
        r.number("wolfSeekWeight", c.wolfSeekWeight, -100, 100);
        r.number("wolfAvoidanceWeight", c.wolfAvoidanceWeight, -100, 100);
        r.number("wolfEscapeWeight", c.wolfEscapeWeight, -100, 100);
        r.number("wolfStayInWeight", c.wolfStayInWeight, -100, 100);
        r.number("neighborRadius", c.neighborRadius, 0.1f, 50);
        r.number("cohesionWeight", c.cohesionWeight, -100, 100);
        r.number("alignmentWeight", c.alignmentWeight, -100, 100);
        r.number("avoidanceWeight", c.avoidanceWeight, -100, 100);
        r.number("avoidanceRadius", c.avoidanceRadius, 0, 50);
        r.number("escapeWeight", c.escapeWeight, -100, 100);
        r.number("stayInWeight", c.stayInWeight, -100, 100);
        r.number("stayInBoundX", c.stayInBoundX, 0, 200);
        r.number("stayInBoundZ", c.stayInBoundZ, 0, 200);
        r.number("stayInSmoothness", c.stayInSmoothness, 0, 10);
        r.number("levelTime", c.levelTime, 1, 3600);
        r.integer("initialObjectCount", c.initialObjectCount, 0, 10000);
    }
    for (const auto& e : result.errors) Log::error(e);
    return result;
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

/*
 * Keeps typed values in a map that mirrors one JSON file. Construction loads the file through
 * `parse`, which fills a separate map so that a bad file leaves the store empty. The setters check
 * their input and go through `set`, which marks the store dirty only on a real change. `save`
 * turns the map into text and replaces the file, and a failed write leaves the mark set. The type
 * held in the map decides how a number is written, and the form of the JSON number decides the
 * type on the way back.
 */
#include "platform/storage/preference_store.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/core/log.h"
#include "platform/storage/atomic_file.h"
#include "platform/storage/corrupt_file.h"

using Json = nlohmann::json;

namespace {
bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Well-formed UTF-8 as JSON requires: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(const std::string& text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        size_t length = 0;
        uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            code = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused before its missing bytes are read;
        // `n - i` cannot wrap because i < n here.
        if (n - i < length) return false;
        for (size_t k = 1; k < length; ++k) {
            if (!isContinuation(s[i + k])) return false;
            // Each continuation byte adds six bits: C3 A9 starts as 0x03 and becomes (0x03 << 6) |
            // 0x29 = 0xE9.
            code = (code << 6) | (s[i + k] & 0x3F);
        }
        // Indexed by sequence length: the smallest code that needs that many bytes. C0 80 decodes
        // to 0, below 0x80, so it is refused as overlong.
        const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

// The double to store for `value`: the one with the shortest decimal form that still reads back
// as exactly `value`, so the file shows 0.1 rather than 0.100000001490116.
double jsonNumberFor(float value) {
    char text[32];
    // Nine significant digits tell any two floats apart, so a finite value matches by then at the
    // latest; 0.1f already matches at one digit.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) != value) continue;
        const double shortest = std::strtod(text, nullptr);
        // Rounding the text to a double and then to a float can differ from rounding it straight
        // to a float. `valueOf` narrows from a double, so that path must give `value` too; if it
        // does not, the exact widening is returned.
        if (static_cast<float>(shortest) == value) return shortest;
        break;
    }
    return static_cast<double>(value);
}

// The value a JSON item stands for, or none with `problem` saying why it cannot be one.
std::optional<std::variant<int, float, std::string>> valueOf(const Json& item, std::string& problem) {
    if (item.is_string()) return item.get<std::string>();
    // nlohmann counts unsigned numbers as integers too, and its parser stores non-negative ones as
    // unsigned. Negative numbers are handled here and the others below, where the comparison is
    // unsigned.
    if (item.is_number_integer() && !item.is_number_unsigned()) {
        const auto v = item.get<int64_t>();
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
            return static_cast<int>(v);
        problem = "is out of range for an int";
        return std::nullopt;
    }
    if (item.is_number_unsigned()) {
        const auto v = item.get<uint64_t>();
        if (v <= static_cast<uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(v);
        problem = "is out of range for an int";
        return std::nullopt;
    }
    if (item.is_number_float()) {
        const double d = item.get<double>();
        const auto f = static_cast<float>(d);
        // 1e39 is a finite double but too large for a float, so both are checked.
        if (std::isfinite(d) && std::isfinite(f)) return f;
        problem = "is out of range for a float";
        return std::nullopt;
    }
    problem = std::string("is ") + item.type_name() + ", expected a number or a text";
    return std::nullopt;
}

bool keyIsStorable(const std::string& key, const char* operation) {
    if (isValidUtf8(key)) return true;
    Log::error(std::string("PreferenceStore::") + operation + ": the key is not valid UTF-8; nothing stored");
    return false;
}
}  // namespace

PreferenceStore::PreferenceStore(std::string filePath) : _filePath(std::move(filePath)) {
    load();
}

int PreferenceStore::getInt(const std::string& key, int defaultValue) const {
    const auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : defaultValue;
}

float PreferenceStore::getFloat(const std::string& key, float defaultValue) const {
    const auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string PreferenceStore::getString(const std::string& key, const std::string& defaultValue) const {
    const auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : defaultValue;
}

void PreferenceStore::setInt(const std::string& key, int value) {
    if (!keyIsStorable(key, "setInt")) return;
    set(key, value);
}

void PreferenceStore::setFloat(const std::string& key, float value) {
    if (!keyIsStorable(key, "setFloat")) return;
    // nlohmann writes NaN and infinity as null, which `valueOf` refuses, so one such value would
    // make the whole file count as damaged at the next load.
    if (!std::isfinite(value)) {
        Log::error("PreferenceStore::setFloat: " + key +
                   " cannot hold a value that is not finite; nothing stored");
        return;
    }
    set(key, value);
}

void PreferenceStore::setString(const std::string& key, const std::string& value) {
    if (!keyIsStorable(key, "setString")) return;
    if (!isValidUtf8(value)) {
        Log::error("PreferenceStore::setString: the text for " + key + " is not valid UTF-8; nothing stored");
        return;
    }
    set(key, value);
}

bool PreferenceStore::hasKey(const std::string& key) const {
    return _values.count(key) != 0;
}

void PreferenceStore::deleteKey(const std::string& key) {
    if (_values.erase(key) != 0) _dirty = true;
}

bool PreferenceStore::save() {
    if (!_dirty) return true;
    if (_filePath.empty()) {
        // With no file there is nothing to write, so the change counts as saved.
        _dirty = false;
        return true;
    }
    // Set when `load` found a file it could not read. While something is seen at the path the save
    // is refused and the store stays dirty; once it is gone there is nothing to protect and saving
    // resumes.
    if (_holdSaves) {
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::symlink_status(_filePath, ec))) return false;
        _holdSaves = false;
    }
    std::string error;
    if (!writeFileAtomically(_filePath, serialise(), &error)) {
        // A full disk fails the same way on every retry; once in the log is enough.
        if (error != _lastSaveError)
            Log::error("Could not save the preference file " + _filePath + ": " + error);
        _lastSaveError = error;
        return false;
    }
    // Forgotten on success, so that the same failure is logged again if it comes back later.
    _lastSaveError.clear();
    _dirty = false;
    return true;
}

void PreferenceStore::set(const std::string& key, Value value) {
    auto it = _values.find(key);
    // Variants compare the type as well as the value: int 1 and float 1.0 differ, so changing only
    // the type still counts as a change.
    if (it != _values.end() && it->second == value) return;
    _values[key] = std::move(value);
    _dirty = true;
}

std::string PreferenceStore::serialise() const {
    Json root = Json::object();
    for (const auto& [key, value] : _values) {
        if (const int* i = std::get_if<int>(&value)) root[key] = *i;
        // nlohmann writes a whole double with a fraction, 2.0 and not 2, which is what makes it
        // come back as a float.
        if (const float* f = std::get_if<float>(&value)) root[key] = jsonNumberFor(*f);
        if (const std::string* s = std::get_if<std::string>(&value)) root[key] = *s;
    }
    // Keys and texts were checked on the way in; `replace` only guarantees that dump never throws.
    return root.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

PreferenceStore PreferenceStore::fromText(const std::string& text, std::string& problem) {
    PreferenceStore store;
    std::map<std::string, Value> values;
    problem = parse(text, values);
    // Assigned directly and not through `set`, so the new store is not dirty.
    if (problem.empty()) store._values = std::move(values);
    return store;
}

std::string PreferenceStore::parse(const std::string& text, std::map<std::string, Value>& values) {
    // The last argument turns exceptions off; a syntax error comes back as a discarded value
    // instead.
    const Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded()) return "it is not valid JSON";
    if (!root.is_object())
        return std::string("it holds ") + root.type_name() + ", expected an object of keys";
    for (const auto& [key, item] : root.items()) {
        std::string why;
        auto value = valueOf(item, why);
        // The first bad item ends the parse with earlier items already in `values`, so callers may
        // use the map only when the returned text is empty.
        if (!value) return "the value of \"" + key + "\" " + why;
        values.emplace(key, std::move(*value));
    }
    return {};
}

void PreferenceStore::load() {
    removeStaleTemporaries(_filePath);
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is missing is not taken for
    // a missing file.
    if (!std::filesystem::exists(std::filesystem::symlink_status(_filePath, ec))) return;

    std::string readError;
    const std::optional<std::string> text = readWholeFile(_filePath, &readError);
    if (!text) {
        _holdSaves = true;
        Log::error("Preference file " + _filePath + " cannot be read (" + readError +
                   "); starting with no preferences and leaving the file as it is, unsaved over");
        return;
    }
    std::map<std::string, Value> values;
    const std::string problem = parse(*text, values);
    if (problem.empty()) {
        _values = std::move(values);
        return;
    }
    std::string moveError;
    const auto aside = moveAsideAsCorrupt(_filePath, &moveError);
    const std::string kept = aside ? "kept it as " + *aside : "could not keep it aside (" + moveError + ")";
    Log::error("Preference file " + _filePath + " is damaged: " + problem + "; " + kept +
               "; starting with no preferences");
}

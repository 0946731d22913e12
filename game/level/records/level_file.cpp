/*
 * Turns the JSON text of a levels file into LevelData records plus a list of error lines that are
 * also logged. The text is first built into a document that remembers repeated keys, then checked
 * for its overall shape, and then its records are read one by one through tables of field readers.
 * A problem found by the tables drops the whole record; people flags, gates and the squid flag are
 * read afterwards, and a bad value there costs just that piece. Repeated keys are looked up by the
 * address of their object, so the built document must stay alive and uncopied until the last
 * record is read.
 */
#include "game/level/records/level_file.h"

#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <list>
#include <map>
#include <optional>
#include <set>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "game/level/records/content_limits.h"
#include "platform/core/log.h"

namespace {

using Json = nlohmann::json;
// Keys written more than once, per object (by the address of its member map).
using Duplicates = std::map<const Json::object_t*, std::set<std::string>>;

// Joins literals, strings and string views in one call, since std::string has no + for a
// string_view in C++17. The views are copied before the call returns, so temporaries may be
// passed.
std::string text(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (const std::string_view part : parts) out.append(part);
    return out;
}

// Builds the document through the SAX interface, for two reasons: a parse error comes back as
// text rather than as an exception (the web build cannot catch exceptions), and a key written
// twice is recorded instead of silently replacing the first value.
class DocumentBuilder final : public nlohmann::json_sax<Json> {
public:
    bool null() override { return place(Json(nullptr)); }
    bool boolean(bool value) override { return place(Json(value)); }
    bool number_integer(number_integer_t value) override { return place(Json(value)); }
    // nlohmann reports integers without a minus sign here and negative ones through
    // number_integer. The two kinds stay distinct in the document, and toInt depends on that to
    // test each against its own limits.
    bool number_unsigned(number_unsigned_t value) override { return place(Json(value)); }
    bool number_float(number_float_t value, const string_t&) override { return place(Json(value)); }
    bool string(string_t& value) override { return place(Json(std::move(value))); }
    // JSON text has no binary values; the SAX interface just requires the override.
    bool binary(binary_t& value) override { return place(Json::binary(value)); }
    bool start_object(std::size_t) override { return open(Json::object()); }
    // Holds the name until its value arrives. A container is inserted under this name as soon as
    // it opens, so the keys inside it may overwrite _key.
    bool key(string_t& name) override {
        _key = std::move(name);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_array() override { return close(); }
    // Returning false stops the parse and makes sax_parse return false, after which error() has
    // the reason.
    bool parse_error(std::size_t, const std::string&, const Json::exception& error) override {
        _error = error.what();
        return false;
    }

    const Json& root() const { return _root; }
    const Duplicates& duplicates() const { return _duplicates; }
    // nlohmann's text without its "[json.exception.parse_error.101] " tag.
    std::string error() const {
        const std::size_t tagEnd = _error.find("] ");
        return tagEnd == std::string::npos ? _error : _error.substr(tagEnd + 2);
    }

private:
    bool place(Json&& value) {
        insert(std::move(value));
        return true;
    }
    // The container is inserted while still empty and then filled in place through the pointer on
    // the stack, so closing it needs no more than a pop.
    bool open(Json&& container) {
        _open.push_back(insert(std::move(container)));
        return true;
    }
    bool close() {
        _open.pop_back();
        return true;
    }

    // Only open containers are pointed to, and nothing is added to a container's parent while it
    // is open, so the pointers in _open stay valid.
    Json* insert(Json&& value) {
        // No open container means this value is the document itself, be it an object or a bare
        // number; shapeProblem later rejects what is not an object.
        if (_open.empty()) {
            _root = std::move(value);
            return &_root;
        }
        Json& parent = *_open.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        // The stack holds nothing but arrays and objects, so a parent that is not an array has a
        // member map. Duplicates are keyed by that map's address because it stays put when an
        // array grows and moves its Json elements, while the address of the Json itself would
        // change.
        auto& members = *parent.get_ptr<Json::object_t*>();
        if (members.count(_key) != 0) {
            // The first value wins: {"Timer": 30, "Timer": 45} keeps 30 and notes "Timer" as
            // repeated. The second value still needs a home, because if it is a container its
            // children arrive next and must not land in the first one.
            _duplicates[&members].insert(_key);
            _discarded.push_back(std::move(value));
            return &_discarded.back();
        }
        return &(members[_key] = std::move(value));
    }

    Json _root;
    // The path of containers from the root to the one being filled, innermost last.
    std::vector<Json*> _open;
    string_t _key;
    // Values of repeated keys live here until the end, so no address in _duplicates is reused.
    std::list<Json> _discarded;
    Duplicates _duplicates;
    std::string _error;
};

// Renders a value for an error message, cut to 40 bytes plus dots so a large string cannot swamp
// the line. The replace handler matters: by default dump throws on invalid UTF-8, and the web
// build cannot catch that.
std::string describe(const Json& value) {
    if (value.is_object()) return "an object";
    if (value.is_array()) return "an array";
    if (value.is_string() && value.get_ref<const std::string&>().empty()) return "an empty string";
    constexpr std::size_t kMaxShown = 40;
    std::string shown = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (shown.size() > kMaxShown) shown = shown.substr(0, kMaxShown) + "...";
    return shown;
}

// Collects the problems of one record. Every line names the file, the record and the field.
class RecordProblems {
public:
    // Keeps a view of the file name and a reference to the duplicates, so both must outlive this
    // object.
    RecordProblems(std::string_view file, std::size_t index, const Duplicates& duplicates)
        : _file(file), _index(index), _duplicates(duplicates) {}

    // Lines are composed when they are added, so the number must be set before the first problem
    // for it to show in all of them.
    void setLevel(int level) { _level = level; }

    // The index counts from 0 as in the JSON array, giving for example "record 3 (Level 7)", or
    // just "record 3" while the number is unknown.
    std::string recordName() const {
        std::string name = "record " + std::to_string(_index);
        if (_level) name += " (Level " + std::to_string(*_level) + ")";
        return name;
    }

    void add(std::string_view field, std::string_view what) {
        _lines.push_back(text({_file, ": ", recordName(), ": field \"", field, "\": ", what}));
    }
    void addForRecord(std::string_view what) {
        _lines.push_back(text({_file, ": ", recordName(), ": ", what}));
    }

    // Looks the object up by address, so it must be the one inside the built document; a copy
    // would find nothing. Null means that no key was repeated.
    const std::set<std::string>* duplicatesOf(const Json& object) const {
        const auto it = _duplicates.find(object.get_ptr<const Json::object_t*>());
        return it == _duplicates.end() ? nullptr : &it->second;
    }

    bool empty() const { return _lines.empty(); }
    // Mutable on purpose: callers append a consequence to the last line, compare sizes to see
    // whether a read failed, and move the lines out at the end.
    std::vector<std::string>& lines() { return _lines; }

private:
    std::string_view _file;
    std::size_t _index;
    const Duplicates& _duplicates;
    std::optional<int> _level;
    std::vector<std::string> _lines;
};

// The values an authored number may take, both ends included. Every number of a record has one,
// so no record can ask the game for a billion agents or a pose past the range of a float.
struct Range {
    // A double holds each 32-bit integer exactly, so one type can bound both int and float fields
    // without rounding at the ends.
    double min;
    double max;
};
constexpr Range kAnyInt{INT_MIN, INT_MAX};

// %g drops trailing zeros and keeps six significant digits: 20 prints as "20", while INT_MAX
// prints as "2.14748e+09".
std::string shown(double number) {
    char out[32];
    std::snprintf(out, sizeof out, "%g", number);
    return out;
}

std::string rangeText(Range range) {
    return "[" + shown(range.min) + ", " + shown(range.max) + "]";
}

// The two failures are kept apart so that 2.5 and 3000000000 get different messages.
enum class IntRead { Ok, NotInteger, OutOfRange };

// Integral as a JSON Schema "integer" is: 2.0 passes, 2.5 does not.
IntRead toInt(const Json& value, int& out) {
    // This test must come first, because is_number_integer is also true for unsigned values. Read
    // as int64, a number above its maximum would wrap to a negative one and could pass the check
    // below.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(INT_MAX)) return IntRead::OutOfRange;
        out = static_cast<int>(number);
        return IntRead::Ok;
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number < INT_MIN || number > INT_MAX) return IntRead::OutOfRange;
        out = static_cast<int>(number);
        return IntRead::Ok;
    }
    // Integers too long for 64 bits also arrive as floats, so they end up here and come out as
    // OutOfRange rather than as a wrong type.
    if (!value.is_number_float()) return IntRead::NotInteger;
    const double number = value.get<double>();
    if (std::trunc(number) != number) return IntRead::NotInteger;
    // Checked before the cast, since converting a double that does not fit an int is undefined
    // behaviour. 1e3 passes as 1000; 1e10 is out of range.
    if (number < INT_MIN || number > INT_MAX) return IntRead::OutOfRange;
    out = static_cast<int>(number);
    return IntRead::Ok;
}

// Checks in two steps: first that the value is a 32-bit integer at all, then that it lies in the
// field's own range. An empty result means the problem has already been added, so callers report
// nothing more.
std::optional<int> readInt(const Json& value, const std::string& field, RecordProblems& problems,
                           Range range) {
    int number = 0;
    switch (toInt(value, number)) {
        case IntRead::NotInteger:
            problems.add(field, "expected an integer, got " + describe(value));
            return {};
        case IntRead::OutOfRange:
            problems.add(field, "out of range for a 32-bit integer, got " + describe(value));
            return {};
        case IntRead::Ok:
            break;
    }
    if (number < range.min || number > range.max) {
        problems.add(field, "must lie in " + rangeText(range) + ", got " + describe(value));
        return {};
    }
    return number;
}

std::optional<float> readFloat(const Json& value, const std::string& field, RecordProblems& problems,
                               Range range) {
    if (!value.is_number()) {
        problems.add(field, "expected a number, got " + describe(value));
        return {};
    }
    // Both limits are tested on the double, before narrowing, so a value slightly past a limit
    // cannot round onto it and pass.
    const double number = value.get<double>();
    if (std::fabs(number) > FLT_MAX) {
        problems.add(field, "out of range for a float, got " + describe(value));
        return {};
    }
    if (number < range.min || number > range.max) {
        problems.add(field, "must lie in " + rangeText(range) + ", got " + describe(value));
        return {};
    }
    return static_cast<float>(number);
}

// Strict about the type: 0, 1 and "true" are reported, not converted.
std::optional<bool> readBool(const Json& value, const std::string& field, RecordProblems& problems) {
    if (!value.is_boolean()) {
        problems.add(field, "expected true or false, got " + describe(value));
        return {};
    }
    return value.get<bool>();
}

// Left undefined, so that readEnum on an enum without a specialization fails to compile. Each
// specialization gives the type name for messages and the table of value names.
template <class E>
struct EnumText;
template <>
struct EnumText<PlayerPlacement> {
    static constexpr std::string_view type = "PlayerPlacement";
    static constexpr const auto& names = kPlayerPlacementNames;
};
template <>
struct EnumText<FinishPlacement> {
    static constexpr std::string_view type = "FinishPlacement";
    static constexpr const auto& names = kFinishPlacementNames;
};
template <>
struct EnumText<FlockPlacement> {
    static constexpr std::string_view type = "FlockPlacement";
    static constexpr const auto& names = kFlockPlacementNames;
};
template <>
struct EnumText<FlockAgentType> {
    static constexpr std::string_view type = "FlockAgentType";
    static constexpr const auto& names = kFlockAgentTypeNames;
};

// A value is written by name or as its integer. Every int32 is kept: the game gives meaning to
// values outside the named ones (a player placement of 7 starts at the bottom, for example).
template <class E>
std::optional<E> readEnum(const Json& value, const std::string& field, RecordProblems& problems) {
    using Text = EnumText<E>;
    if (value.is_string()) {
        const auto& name = value.get_ref<const std::string&>();
        // The position in the table is the enum value: a match at index 2 gives static_cast<E>(2).
        // The names must therefore be listed in the order of the values, counted from 0. The
        // comparison is case-sensitive.
        for (std::size_t i = 0; i < Text::names.size(); ++i)
            if (Text::names[i] == name) return static_cast<E>(i);
        std::string known;
        for (const std::string_view n : Text::names) known += text({known.empty() ? "" : ", ", n});
        problems.add(field, text({"unknown ", Text::type, " ", describe(value), "; expected one of ", known,
                                  " or an integer"}));
        return {};
    }
    int number = 0;
    switch (toInt(value, number)) {
        case IntRead::NotInteger:
            problems.add(field,
                         text({"expected a ", Text::type, " name or an integer, got ", describe(value)}));
            return {};
        case IntRead::OutOfRange:
            problems.add(field, "out of range for a 32-bit integer, got " + describe(value));
            return {};
        case IntRead::Ok:
            break;
    }
    return static_cast<E>(number);
}

// Splits a member pointer into its parts: &LevelData::Timer gives Record = LevelData and Value =
// int. readInto uses them to choose a reader and to form its own signature.
template <class T>
struct MemberPointer;
template <class R, class V>
struct MemberPointer<V R::*> {
    using Record = R;
    using Value = V;
};

// Makes a plain function for one member, with the signature FieldReader::read needs, so the tables
// can list members directly. The range applies to int and float members and is ignored for bools
// and enums. It is passed as a pointer because a C++17 template argument cannot be a Range value.
template <auto Member, const Range* range = &kAnyInt>
void readInto(const Json& value, typename MemberPointer<decltype(Member)>::Record& record,
              const std::string& field, RecordProblems& problems) {
    using Value = typename MemberPointer<decltype(Member)>::Value;
    std::optional<Value> read;
    if constexpr (std::is_same_v<Value, bool>) {
        read = readBool(value, field, problems);
    } else if constexpr (std::is_same_v<Value, int>) {
        read = readInt(value, field, problems, *range);
    } else if constexpr (std::is_same_v<Value, float>) {
        read = readFloat(value, field, problems, *range);
    } else {
        // A member of another type, such as a string, stops the build here and needs a reader of
        // its own, as readMeshFile is for MeshFile.
        static_assert(std::is_enum_v<Value>);
        read = readEnum<Value>(value, field, problems);
    }
    // On failure the member keeps the default it was constructed with; the added problem is what
    // tells the caller.
    if (read) record.*Member = *read;
}

template <class Record>
struct FieldReader {
    std::string_view name;
    bool required;
    // Called just when the key is present. The field argument is the full path for messages, such
    // as "Flocks[1].Noise".
    void (*read)(const Json& value, Record& record, const std::string& field, RecordProblems& problems);
    // Describes the range to infoOf and enforces nothing; the check uses the range given to
    // readInto. The tables name the range twice for this reason, and the two must agree. Null does
    // not mean unlimited: such a number is still held to kAnyInt.
    const Range* range = nullptr;
};

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char can have for non-ASCII bytes.
std::string lowered(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Catches a key that differs in letter case alone: "timer" suggests "Timer", while "Tmer" gets the
// plain message.
template <class Record, std::size_t N>
std::string unknownFieldMessage(const std::string& key, const FieldReader<Record> (&fields)[N]) {
    for (const auto& field : fields)
        if (lowered(field.name) == lowered(key))
            return text({"unknown field; did you mean \"", field.name, "\"?"});
    return "unknown field";
}

// Reads the known keys in declaration order, so the errors of a record come out in that order too,
// then reports the keys that are not known and those written twice.
template <class Record, std::size_t N>
void readObject(const Json& object, const FieldReader<Record> (&fields)[N], std::string_view path,
                Record& record, RecordProblems& problems) {
    for (const auto& field : fields) {
        // The path is empty for the record itself and ends in a dot for nested objects:
        // "Flocks[1]." and "Noise" give "Flocks[1].Noise".
        const std::string name = text({path, field.name});
        const auto it = object.find(std::string(field.name));
        if (it == object.end()) {
            // A missing optional key is no problem and leaves the member at its default.
            if (field.required) problems.add(name, "required but missing");
            continue;
        }
        field.read(*it, record, name, problems);
    }
    // A key counts as known if the table lists it, whatever its reader does. That is why fields
    // read elsewhere still need an entry.
    for (const auto& member : object.get_ref<const Json::object_t&>()) {
        bool known = false;
        for (const auto& field : fields) known = known || field.name == member.first;
        if (!known) problems.add(text({path, member.first}), unknownFieldMessage(member.first, fields));
    }
    // The readers above saw the first value of a repeated key. Reporting it here makes the object
    // fail even if that value was good.
    if (const auto* repeated = problems.duplicatesOf(object))
        for (const std::string& key : *repeated) problems.add(text({path, key}), "given more than once");
}

std::string indexed(std::string_view field, std::size_t index) {
    return text({field, "[", std::to_string(index), "]"});
}

// Fills MeshFile from the key "MeshFilter". Null clears the name; an empty string is an error
// rather than a second way to write null.
void readMeshFile(const Json& value, FlockSettings& flock, const std::string& field,
                  RecordProblems& problems) {
    if (value.is_null()) {
        flock.MeshFile.clear();
        return;
    }
    if (!value.is_string() || value.get_ref<const std::string&>().empty()) {
        problems.add(field, "expected a mesh file name or null, got " + describe(value));
        return;
    }
    const auto& name = value.get_ref<const std::string&>();
    if (name.front() == '/') {
        problems.add(field, "expected a file name relative to assets/, got " + describe(value));
        return;
    }
    flock.MeshFile = name;
}

// Does nothing, but gives a table entry for a key whose value is read later, so that readObject
// accepts the key.
template <class Record>
void skipField(const Json&, Record&, const std::string&, RecordProblems&) {}

constexpr Range kMeshScale{0, ContentLimits::kMaxMeshScale};
constexpr Range kMeshTreshold{0, ContentLimits::kMaxMeshTreshold};
constexpr Range kAgentCount{0, ContentLimits::kMaxAgentsPerFlock};
constexpr Range kNoise{0, ContentLimits::kMaxNoise};
constexpr Range kColorIndex{0, ContentLimits::kMaxColorIndex};

// A problem reported through this table rejects the whole level. IsPeople is skipped here so that
// a bad flag does not; a flag written twice still does, since readObject reports repeats itself.
const FieldReader<FlockSettings> kFlockFields[] = {
    {"FlockPlacement", true, readInto<&FlockSettings::FlockPlacement>},
    {"FlockAgentType", false, readInto<&FlockSettings::FlockAgentType>},
    {"MeshFilter", false, readMeshFile},
    {"MeshScale", false, readInto<&FlockSettings::MeshScale, &kMeshScale>, &kMeshScale},
    {"MeshTreshold", false, readInto<&FlockSettings::MeshTreshold, &kMeshTreshold>, &kMeshTreshold},
    {"MaxAgentCount", false, readInto<&FlockSettings::MaxAgentCount, &kAgentCount>, &kAgentCount},
    {"Noise", false, readInto<&FlockSettings::Noise, &kNoise>, &kNoise},
    {"ColorIndex", false, readInto<&FlockSettings::ColorIndex, &kColorIndex>, &kColorIndex},
    {"Static", false, readInto<&FlockSettings::Static>},
    // Read on its own below.
    {"IsPeople", false, skipField<FlockSettings>},
};

void readFinishes(const Json& value, LevelData& level, const std::string& field, RecordProblems& problems) {
    if (!value.is_array()) {
        problems.add(field, "expected an array, got " + describe(value));
        return;
    }
    // A bad entry is left out, which would shift the later pens by one. That does no harm because
    // its problem makes readLevel drop the record.
    for (std::size_t i = 0; i < value.size(); ++i)
        if (const auto placement = readEnum<FinishPlacement>(value[i], indexed(field, i), problems))
            level.Finishes.push_back(*placement);
}

void readFlocks(const Json& value, LevelData& level, const std::string& field, RecordProblems& problems) {
    if (!value.is_array()) {
        problems.add(field, "expected an array, got " + describe(value));
        return;
    }
    for (std::size_t i = 0; i < value.size(); ++i) {
        const std::string entry = indexed(field, i);
        if (!value[i].is_object()) {
            problems.add(entry, "expected an object, got " + describe(value[i]));
            continue;
        }
        FlockSettings flock;
        readObject(value[i], kFlockFields, entry + ".", flock, problems);
        // Added even when some of its fields failed; the problems already noted keep the record
        // from being used.
        level.Flocks.push_back(std::move(flock));
    }
    // Summed in a wider type so that many flocks cannot overflow an int. The limit on each flock
    // does not bound the total, and a flock without a MaxAgentCount counts with its default.
    long long agents = 0;
    for (const FlockSettings& flock : level.Flocks) agents += flock.MaxAgentCount;
    if (agents > ContentLimits::kMaxAgentsPerLevel)
        problems.add(field, "the flocks ask for " + std::to_string(agents) + " agents, more than the " +
                                std::to_string(ContentLimits::kMaxAgentsPerLevel) + " a level may hold");
}

constexpr Range kLevelNumber{1, ContentLimits::kMaxLevelNumber};
constexpr Range kTimer{0, ContentLimits::kMaxTimerSeconds};

// Counts beyond this would flood the field with clones of one sheep.
constexpr Range kGateIterations{0, 20};
// Starts at 0 because 0 means no limit. -1 is reported as outside [0, 2.14748e+09].
constexpr Range kGateMax{0, INT_MAX};
// Kept apart from the Range constants because a width must be above 0, while a Range includes both
// of its ends. readGates makes the check.
constexpr float kMaxGateWidth = 30;

const FieldReader<GateSettings> kGateFields[] = {
    {"X", true, readInto<&GateSettings::X>},
    {"Z", true, readInto<&GateSettings::Z>},
    {"Width", false, readInto<&GateSettings::Width>},
    {"Positive", false, readInto<&GateSettings::Positive>},
    {"IterationCount", false, readInto<&GateSettings::IterationCount, &kGateIterations>, &kGateIterations},
    {"Max", false, readInto<&GateSettings::Max, &kGateMax>, &kGateMax},
};

// Reported apart from the record's own problems: a bad gate is dropped and the level still plays.
void readGates(const Json& value, LevelData& level, const std::string& field, RecordProblems& problems) {
    if (!value.is_array()) {
        problems.add(field, "expected an array, got " + describe(value) + "; the level plays without gates");
        return;
    }
    for (std::size_t i = 0; i < value.size(); ++i) {
        const std::string entry = indexed(field, i);
        if (!value[i].is_object()) {
            problems.add(entry, "expected an object, got " + describe(value[i]) + "; the gate is left out");
            continue;
        }
        // Other gates may already have left lines, so a failure shows as a change in the count,
        // not as a list that is not empty.
        const std::size_t before = problems.lines().size();
        GateSettings gate;
        readObject(value[i], kGateFields, entry + ".", gate, problems);
        // Catches widths that the table accepts as plain numbers, such as 0 or 35. A Width of the
        // wrong type was reported by the table and left the default 4, which passes here, so it is
        // not reported twice.
        if (gate.Width <= 0 || gate.Width > kMaxGateWidth)
            problems.add(entry + ".Width", "must be above 0 and at most " +
                                               std::to_string(static_cast<int>(kMaxGateWidth)) + ", got " +
                                               describe(value[i].value("Width", Json(gate.Width))));
        if (problems.lines().size() != before) {
            // Just the last line of the gate carries the consequence: with X missing and a Width
            // of 35, the note follows the Width message. Later gates move up in the list, but
            // messages keep the index from the file.
            problems.lines().back() += "; the gate is left out";
            continue;
        }
        level.Gates.push_back(gate);
    }
}

// Does for the level table what skipField does for the flock table: the key is known, and
// readPieces reads its value.
void readApart(const Json&, LevelData&, const std::string&, RecordProblems&) {}

// An optional extra of a record: a bad value is reported and the record plays without it.
void readSquidGame(const Json& value, LevelData& level, const std::string& field, RecordProblems& problems) {
    if (value.is_boolean()) {
        level.SquidGame = value.get<bool>();
        return;
    }
    problems.add(field, "expected true or false, got " + describe(value) + "; the level plays without it");
}

// "Level" must stay first, because readLevel takes the name of the number field from entry 0.
// Gates and SquidGame are listed so their keys are accepted, yet a bad value in them does not
// reject the record. Writing either key twice does, as that is a problem of the record object.
const FieldReader<LevelData> kLevelFields[] = {
    {"Level", true, readInto<&LevelData::Level, &kLevelNumber>, &kLevelNumber},
    {"Timer", false, readInto<&LevelData::Timer, &kTimer>, &kTimer},
    {"HideLeftLine", false, readInto<&LevelData::HideLeftLine>},
    {"HideBottomLine", false, readInto<&LevelData::HideBottomLine>},
    {"HideTopLine", false, readInto<&LevelData::HideTopLine>},
    {"HideRightLine", false, readInto<&LevelData::HideRightLine>},
    {"AddLeftBridge", false, readInto<&LevelData::AddLeftBridge>},
    {"AddBottomBridge", false, readInto<&LevelData::AddBottomBridge>},
    {"AddTopBridge", false, readInto<&LevelData::AddTopBridge>},
    {"AddRightBridge", false, readInto<&LevelData::AddRightBridge>},
    {"PlayerPlacement", false, readInto<&LevelData::PlayerPlacement>},
    {"Finishes", false, readFinishes},
    {"Flocks", false, readFlocks},
    // Read on their own below.
    {"Gates", false, readApart},
    {"SquidGame", false, readApart},
};

constexpr std::string_view kLevelsKey = "levels";
// Lets editors find the schema; the loader ignores its value.
constexpr std::string_view kSchemaKey = "$schema";

template <class Record, std::size_t N>
std::vector<LevelFile::FieldInfo> infoOf(const FieldReader<Record> (&fields)[N]) {
    std::vector<LevelFile::FieldInfo> out;
    for (const auto& field : fields) {
        LevelFile::FieldInfo info{field.name, field.required};
        // Left unset for fields without a range, which include Width, whose limits are checked in
        // code.
        if (field.range) info.range = std::pair{field.range->min, field.range->max};
        out.push_back(info);
    }
    return out;
}

// The index of the record that first took each level number.
using TakenLevels = std::map<int, std::size_t>;

// Reported apart from the record's own problems: a flock with a bad flag plays as sheep.
void readPeopleFlags(const Json& record, LevelData& level, RecordProblems& problems) {
    const auto it = record.find("Flocks");
    if (it == record.end()) return;
    // This runs after the record read without problems, so each entry of "Flocks" is an object and
    // gave one flock. Index i therefore means the same flock in both lists.
    for (std::size_t i = 0; i < level.Flocks.size() && i < it->size(); ++i) {
        const Json& flock = (*it)[i];
        const auto flag = flock.find("IsPeople");
        if (flag == flock.end()) continue;
        const std::size_t before = problems.lines().size();
        readInto<&FlockSettings::IsPeople>(*flag, level.Flocks[i], indexed("Flocks", i) + ".IsPeople",
                                           problems);
        if (problems.lines().size() != before) problems.lines().back() += "; the flock plays as sheep";
    }
}

// Runs once the record is accepted and uses its own problem list, so what goes wrong here is
// logged and returned but cannot take the level back.
void readPieces(const Json& record, std::size_t index, std::string_view file, const Duplicates& duplicates,
                LevelData& level, std::vector<std::string>& errors) {
    RecordProblems problems(file, index, duplicates);
    problems.setLevel(level.Level);
    readPeopleFlags(record, level, problems);
    if (const auto it = record.find("Gates"); it != record.end()) readGates(*it, level, "Gates", problems);
    if (const auto it = record.find("SquidGame"); it != record.end())
        readSquidGame(*it, level, "SquidGame", problems);
    for (std::string& line : problems.lines()) {
        Log::error(line);
        errors.push_back(std::move(line));
    }
}

std::optional<LevelData> readLevel(const Json& record, std::size_t index, std::string_view file,
                                   const Duplicates& duplicates, TakenLevels& taken,
                                   std::vector<std::string>& errors) {
    RecordProblems problems(file, index, duplicates);
    LevelData level;
    if (!record.is_object()) {
        problems.addForRecord("expected an object, got " + describe(record));
    } else {
        int number = 0;
        const auto it = record.find(std::string(kLevelFields[0].name));
        // Read ahead of the table so that all messages can name the level, even when the number is
        // outside its allowed range: Level 0 fails but is still shown as "(Level 0)".
        if (it != record.end() && toInt(*it, number) == IntRead::Ok) problems.setLevel(number);
        readObject(record, kLevelFields, "", level, problems);
    }
    // Only a record that read its number cleanly can claim it; a second one would never be played.
    if (problems.empty()) {
        // emplace leaves an existing entry alone, so first points to the earlier record when the
        // number is taken. A record that failed earlier has claimed nothing, so a later one with
        // the same number can still play.
        const auto [first, fresh] = taken.emplace(level.Level, index);
        if (!fresh)
            problems.add(kLevelFields[0].name, "Level " + std::to_string(level.Level) +
                                                   " is already record " + std::to_string(first->second) +
                                                   "; a level has one record");
    }
    // Tested again because the claim above may have added a problem.
    if (problems.empty()) {
        readPieces(record, index, file, duplicates, level, errors);
        return level;
    }
    for (std::string& line : problems.lines()) {
        Log::error(line);
        errors.push_back(std::move(line));
    }
    Log::warning(text({file, ": ", problems.recordName(), " skipped"}));
    return {};
}

// Why the file as a whole cannot be read as levels, if it cannot.
std::optional<std::string> shapeProblem(const Json& root, const Duplicates& duplicates) {
    if (!root.is_object()) return "expected an object with a \"levels\" array, got " + describe(root);
    for (const auto& member : root.get_ref<const Json::object_t&>())
        if (member.first != kLevelsKey && member.first != kSchemaKey)
            return "unknown top-level key \"" + member.first + "\"; expected \"levels\"";
    if (const auto it = duplicates.find(root.get_ptr<const Json::object_t*>()); it != duplicates.end())
        return "top-level key \"" + *it->second.begin() + "\" given more than once";
    const auto levels = root.find(std::string(kLevelsKey));
    if (levels == root.end()) return std::string("missing the \"levels\" array");
    if (!levels->is_array()) return "\"levels\": expected an array, got " + describe(*levels);
    if (levels->empty()) return std::string("\"levels\" is empty; a levels file holds at least one record");
    return {};
}

// Gives a result without levels, with one error and fileRejected set. Nothing else here sets that
// flag, so it tells an unreadable file from one whose records were all skipped.
LevelFile::Result rejectFile(std::string_view file, std::string_view reason) {
    LevelFile::Result result;
    result.fileRejected = true;
    result.errors.push_back(text({file, ": ", reason}));
    Log::error(result.errors.back());
    return result;
}

}  // namespace

LevelFile::Result LevelFile::load(const std::string& path) {
    std::error_code ec;
    // Tested first because some platforms let a stream open a directory and fail just on reading.
    // With the error_code overload a missing path gives false instead of an exception, and the
    // open below reports it.
    if (std::filesystem::is_directory(path, ec)) return rejectFile(path, "is a directory, not a levels file");
    std::ifstream in(path, std::ios::binary);
    if (!in) return rejectFile(path, "cannot be opened");
    const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return rejectFile(path, "cannot be read");
    return parse(content, path);
}

LevelFile::Result LevelFile::parse(std::string_view json, std::string_view fileNameForMessages) {
    // Must live until the loop below ends: root and the duplicates refer into it, and the lookups
    // go by address.
    DocumentBuilder builder;
    if (!Json::sax_parse(json.begin(), json.end(), &builder))
        return rejectFile(fileNameForMessages, "not valid JSON: " + builder.error());
    const Json& root = builder.root();
    if (const auto problem = shapeProblem(root, builder.duplicates()))
        return rejectFile(fileNameForMessages, *problem);

    Result result;
    // shapeProblem has confirmed that the key exists and holds an array with at least one entry.
    const Json& records = *root.find(std::string(kLevelsKey));
    TakenLevels taken;
    for (std::size_t i = 0; i < records.size(); ++i) {
        // The index is the position in the file, not in result.levels, so messages stay right
        // after a record is skipped. Kept levels stay in file order.
        if (auto level =
                readLevel(records[i], i, fileNameForMessages, builder.duplicates(), taken, result.errors))
            result.levels.push_back(std::move(*level));
    }
    return result;
}

std::vector<LevelFile::FieldInfo> LevelFile::topLevelFields() {
    // Written by hand, as the top level has no reader table. A key added here must also be
    // accepted by shapeProblem, and the reverse.
    return {{kSchemaKey, false}, {kLevelsKey, true}};
}

// Built from the table the loader itself reads with, so names, required flags and ranges follow a
// change there. The same holds for flocks and gates below.
std::vector<LevelFile::FieldInfo> LevelFile::levelFields() {
    return infoOf(kLevelFields);
}

std::vector<LevelFile::FieldInfo> LevelFile::flockFields() {
    return infoOf(kFlockFields);
}

std::vector<LevelFile::FieldInfo> LevelFile::gateFields() {
    return infoOf(kGateFields);
}

#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/level/records/level_data.h"

// Reads the level records of a levels file (assets/levels/levels.json, described by
// levels.schema.json beside it).
//
// A file that cannot be read, is not JSON or does not have the shape { "levels": [ ... ] } is
// rejected whole with one error. Otherwise each record is checked on its own: a record with
// problems is left out, with one error per problem, and every other record still loads. Every
// number has a range (content_limits.h); a record with a number outside it is a record with a
// problem, and so is a second record for a level number already taken. Every error is also
// written to the log. Nothing here throws.
class LevelFile {
public:
    struct Result {
        // The records that passed, in file order.
        std::vector<LevelData> levels;
        // One line per problem: the file, the record index (0 first), the field and what is wrong.
        std::vector<std::string> errors;
        // The whole file was refused; `levels` is empty.
        bool fileRejected = false;

        bool ok() const { return errors.empty(); }
    };

    // A key a record may hold. Keys that are not listed are errors.
    struct FieldInfo {
        std::string_view name;
        bool required;
        // The smallest and largest value of a number, when the field is one.
        std::optional<std::pair<double, double>> range = {};
    };

    static Result load(const std::string& path);
    // `fileNameForMessages` starts every error line.
    static Result parse(std::string_view json, std::string_view fileNameForMessages);

    // The keys of the file's top-level object, of a level record and of an entry of its Flocks.
    static std::vector<FieldInfo> topLevelFields();
    static std::vector<FieldInfo> levelFields();
    static std::vector<FieldInfo> flockFields();
    static std::vector<FieldInfo> gateFields();
};

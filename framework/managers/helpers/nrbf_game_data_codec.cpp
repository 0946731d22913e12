/*
 * Converts a GameData record to and from one fixed MS-NRBF message. Encode writes the header,
 * library, class layout and values, then the list and its item array when UnlockedPlayers is set,
 * then the end marker. GameDataParser walks the same order through one NrbfByteReader and compares
 * the layout with the tables the writer uses, so changing a table changes both directions. Written
 * ids are fixed, while the parser takes other positive ids if they are unique and the references
 * agree. The first mismatch ends the parse and supplies the error text and offset.
 */
#include "framework/managers/helpers/nrbf_game_data_codec.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdio>
#include <limits>
#include <set>
#include <vector>

#include "framework/managers/helpers/nrbf_byte_reader.h"
#include "framework/managers/helpers/nrbf_byte_writer.h"
#include "framework/managers/helpers/nrbf_enums.h"

namespace VelmoEngine::Scripts::Managers::Helpers {

namespace {
// The ids a standard serializer hands out for this graph, in the order it meets the objects.
constexpr int32_t kRootId = 1;
constexpr int32_t kLibraryId = 2;
constexpr int32_t kListId = 3;
constexpr int32_t kItemsId = 4;
// Names take consecutive ids from here up: three names get 5, 6 and 7.
constexpr int32_t kFirstNameId = 5;

// This is also the order of the values on the wire. writeGameDataValues() and gameDataValues()
// spell that order out by hand, so a change here must be matched in both.
constexpr std::array<std::string_view, 8> kMemberNames = {
    "Version", "Level", "Coins", "HighScore", "MaxStackCount", "FirstCubeValue", "Income", "UnlockedPlayers"};
constexpr std::array<NrbfBinaryType, 8> kMemberTypes = {
    NrbfBinaryType::Primitive, NrbfBinaryType::Primitive,  NrbfBinaryType::Primitive,
    NrbfBinaryType::Primitive, NrbfBinaryType::Primitive,  NrbfBinaryType::Primitive,
    NrbfBinaryType::Primitive, NrbfBinaryType::SystemClass};
// Covers the first seven members, entry i describing kMemberNames[i]. The eighth is a SystemClass,
// whose extra type information is a class name and not a primitive code.
constexpr std::array<NrbfPrimitiveType, 7> kPrimitiveTypes = {
    NrbfPrimitiveType::Int32, NrbfPrimitiveType::Int32, NrbfPrimitiveType::Int32, NrbfPrimitiveType::Int32,
    NrbfPrimitiveType::Int32, NrbfPrimitiveType::Int32, NrbfPrimitiveType::Single};

constexpr std::array<std::string_view, 3> kListMemberNames = {"_items", "_size", "_version"};
// A StringArray has no extra type information, so just _size and _version are followed by a
// primitive code in the record.
constexpr std::array<NrbfBinaryType, 3> kListMemberTypes = {
    NrbfBinaryType::StringArray, NrbfBinaryType::Primitive, NrbfBinaryType::Primitive};

uint8_t code(NrbfRecordType type) {
    return static_cast<uint8_t>(type);
}

// Picks the smallest record for the run: one slot takes 1 byte, 2 to 255 take 2 bytes, and 256 or
// more take 5. An empty run writes nothing, because the parser rejects a run of zero.
void writeNullRun(NrbfByteWriter& out, int32_t count) {
    if (count <= 0) return;
    if (count == 1) {
        out.record(NrbfRecordType::ObjectNull);
    } else if (count < 256) {
        out.record(NrbfRecordType::ObjectNullMultiple256);
        out.byte(static_cast<uint8_t>(count));
    } else {
        out.record(NrbfRecordType::ObjectNullMultiple);
        out.int32(count);
    }
}

// Writes the layout without values. The format wants all names, then all binary types, then the
// extra information of the members that need it, so the list's class name comes after the seven
// primitive codes.
void writeGameDataClass(NrbfByteWriter& out) {
    out.record(NrbfRecordType::ClassWithMembersAndTypes);
    out.int32(kRootId);
    out.string(NrbfGameDataCodec::ClassName);
    out.int32(static_cast<int32_t>(kMemberNames.size()));
    for (const std::string_view name : kMemberNames) out.string(name);
    for (const NrbfBinaryType type : kMemberTypes) out.binaryType(type);
    for (const NrbfPrimitiveType type : kPrimitiveTypes) out.primitiveType(type);
    out.string(NrbfGameDataCodec::ListClassName);
    out.int32(kLibraryId);
}

// The seven numbers carry no tag, so their position alone identifies them. A null list becomes
// ObjectNull and an empty one is still a reference, which keeps the two apart after a round trip.
void writeGameDataValues(NrbfByteWriter& out, const GameData& data) {
    out.int32(data.Version);
    out.int32(data.Level);
    out.int32(data.Coins);
    out.int32(data.HighScore);
    out.int32(data.MaxStackCount);
    out.int32(data.FirstCubeValue);
    out.single(data.Income);
    if (!data.UnlockedPlayers) {
        out.record(NrbfRecordType::ObjectNull);
        return;
    }
    out.record(NrbfRecordType::MemberReference);
    out.int32(kListId);
}

// Writes the list object, then the array that its _items member refers to. The array is as long as
// the capacity, not the count: five names give a capacity of 8, so five strings are followed by a
// run of three nulls.
void writeList(NrbfByteWriter& out, const std::vector<std::string>& names) {
    // This bound covers the cast of the size and also the ids: even the id++ after the last name
    // stays within int32_t.
    assert(names.size() <= static_cast<size_t>(std::numeric_limits<int32_t>::max() - kFirstNameId));
    const auto size = static_cast<int32_t>(names.size());
    const int32_t capacity = NrbfGameDataCodec::ListCapacityFor(names.size());

    out.record(NrbfRecordType::SystemClassWithMembersAndTypes);
    out.int32(kListId);
    out.string(NrbfGameDataCodec::ListClassName);
    out.int32(static_cast<int32_t>(kListMemberNames.size()));
    for (const std::string_view name : kListMemberNames) out.string(name);
    for (const NrbfBinaryType type : kListMemberTypes) out.binaryType(type);
    out.primitiveType(NrbfPrimitiveType::Int32);
    out.primitiveType(NrbfPrimitiveType::Int32);
    out.record(NrbfRecordType::MemberReference);
    out.int32(kItemsId);
    out.int32(size);
    // A list built by additions alone has been modified once per name.
    out.int32(size);

    out.record(NrbfRecordType::ArraySingleString);
    out.int32(kItemsId);
    out.int32(capacity);
    int32_t id = kFirstNameId;
    for (const std::string& name : names) {
        out.record(NrbfRecordType::BinaryObjectString);
        out.int32(id++);
        out.string(name);
    }
    writeNullRun(out, capacity - size);
}

// A stored text for an error message: short, with unprintable bytes spelled out.
std::string quoted(std::string_view text) {
    constexpr size_t kShown = 160;
    std::string out = "\"";
    for (size_t i = 0; i < text.size() && i < kShown; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Quotes and backslashes are escaped too, so an inner quote can't be taken for the closing
        // one; a newline shows as \x0A.
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out.push_back(static_cast<char>(c));
            continue;
        }
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
        out += escaped;
    }
    // The limit counts stored bytes, not printed ones: 160 unprintable bytes come out as 640
    // characters.
    if (text.size() > kShown) out += "...";
    return out + "\"";
}

std::string describeRecord(uint8_t type) {
    return "record type " + std::to_string(type) + " (" + nrbfRecordTypeName(type) + ")";
}

// Reads the stream front to back in one pass. Each step reads one record, checks it against
// the one shape we write and stops at the first thing that differs.
class GameDataParser {
public:
    explicit GameDataParser(std::string_view bytes) : _in(bytes) {}

    // The && chain fixes the order of the steps, and later steps rely on ids and flags stored by
    // earlier ones. When the list is null, its record and array are skipped and the end marker
    // must come next. The parser's state belongs to one pass and _data is moved out, so run() is
    // meant to be called once per parser.
    GameDataDecodeResult run() {
        const bool read = header() && library() && gameDataClass() && gameDataValues() &&
                          (!_hasList || (listRecord() && itemArray())) && messageEnd();
        GameDataDecodeResult result;
        if (read) {
            result.data = std::move(_data);
            return result;
        }
        // Each step that returns false has recorded a failure in the reader, so the offset and
        // text are set here. The partly filled _data is not handed out.
        result.errorOffset = _in.errorOffset();
        result.error = "at byte " + std::to_string(_in.errorOffset()) + ": " + _in.error();
        return result;
    }

private:
    // The name refers to one of the codec's class name constants and not to text read from the
    // stream, so no copy is needed.
    struct ClassRecord {
        int32_t objectId;
        std::string_view name;
    };

    // The root id is stored as read. gameDataClass() tests that it is positive and unused once the
    // record claims it.
    bool header() {
        if (!expectRecord(NrbfRecordType::SerializedStreamHeader, "the stream header")) return false;
        int32_t headerId = 0;
        // The header id only matters to remoting messages, which this is not.
        return _in.int32(_rootId, "the root id") && _in.int32(headerId, "the header id") &&
               expectInt(1, "the major version") && expectInt(0, "the minor version");
    }

    bool library() {
        if (!expectRecord(NrbfRecordType::BinaryLibrary, "the library record")) return false;
        // The offset is taken before the read, here and in the steps below, so an error points at
        // the first byte of the item and not past it.
        const size_t at = _in.offset();
        std::string name;
        // Any library name is accepted; what must match later is the id, which the class record
        // repeats.
        return _in.int32(_libraryId, "the library id") && newId(_libraryId, at, "the library id") &&
               _in.string(name, "the library name");
    }

    // Accepts just the layout that writeGameDataClass() writes, compared piece by piece. That is
    // what allows gameDataValues() to read the values by position.
    bool gameDataClass() {
        if (!expectRecord(NrbfRecordType::ClassWithMembersAndTypes, "the GameData class record"))
            return false;
        size_t at = _in.offset();
        int32_t objectId = 0;
        if (!_in.int32(objectId, "the record's object id")) return false;
        if (objectId != _rootId)
            return _in.fail(at, "the record's object id is " + std::to_string(objectId) +
                                    " but the header names " + std::to_string(_rootId) + " as the root");
        // A root id equal to the library's fails in newId(), because library() has already claimed
        // that number.
        if (!newId(objectId, at, "the record's object id") ||
            !expectString(NrbfGameDataCodec::ClassName, "the class name") ||
            !expectInt(static_cast<int32_t>(kMemberNames.size()), "the member count"))
            return false;
        for (size_t i = 0; i < kMemberNames.size(); ++i)
            if (!expectString(kMemberNames[i], "member " + std::to_string(i + 1) + "'s name")) return false;
        for (size_t i = 0; i < kMemberTypes.size(); ++i)
            if (!expectByte(static_cast<uint8_t>(kMemberTypes[i]),
                            "the binary type of " + std::string(kMemberNames[i])))
                return false;
        for (size_t i = 0; i < kPrimitiveTypes.size(); ++i)
            if (!expectByte(static_cast<uint8_t>(kPrimitiveTypes[i]),
                            "the primitive type of " + std::string(kMemberNames[i])))
                return false;
        if (!expectString(NrbfGameDataCodec::ListClassName, "the class of UnlockedPlayers")) return false;
        at = _in.offset();
        int32_t libraryId = 0;
        if (!_in.int32(libraryId, "the class's library id")) return false;
        if (libraryId != _libraryId)
            return _in.fail(at, "the class names library " + std::to_string(libraryId) +
                                    " but the stream defines library " + std::to_string(_libraryId));
        _classes.push_back({objectId, NrbfGameDataCodec::ClassName});
        return true;
    }

    bool gameDataValues() {
        if (!_in.int32(_data.Version, "Version") || !_in.int32(_data.Level, "Level") ||
            !_in.int32(_data.Coins, "Coins") || !_in.int32(_data.HighScore, "HighScore") ||
            !_in.int32(_data.MaxStackCount, "MaxStackCount") ||
            !_in.int32(_data.FirstCubeValue, "FirstCubeValue") || !_in.single(_data.Income, "Income"))
            return false;
        const size_t at = _in.offset();
        uint8_t type = 0;
        if (!_in.byte(type, "the value of UnlockedPlayers")) return false;
        // UnlockedPlayers stays unset and _hasList stays false, which sends run() straight to the
        // end marker.
        if (type == code(NrbfRecordType::ObjectNull)) return true;
        if (type != code(NrbfRecordType::MemberReference))
            return _in.fail(at, "the value of UnlockedPlayers is " + describeRecord(type) +
                                    ", expected a reference to the list or a null object");
        _hasList = true;
        // A reference only mentions an id. It is kept here unchecked and compared when the list
        // record arrives.
        return _in.int32(_listId, "the reference to the list");
    }

    bool listRecord() {
        const size_t at = _in.offset();
        uint8_t type = 0;
        if (!_in.byte(type, "the list record")) return false;
        if (type == code(NrbfRecordType::SystemClassWithMembersAndTypes)) return listClass() && listValues();
        if (type == code(NrbfRecordType::ClassWithId)) return listClassReference() && listValues();
        return _in.fail(at, "expected the list record, found " + describeRecord(type));
    }

    // Compares the id with the one gameDataValues() kept, then claims it. Claiming happens at the
    // record that defines an object and not at the reference, otherwise each object would collide
    // with its own reference.
    bool listObjectId() {
        const size_t at = _in.offset();
        int32_t objectId = 0;
        if (!_in.int32(objectId, "the list's object id")) return false;
        if (objectId != _listId)
            return _in.fail(at, "the list's object id is " + std::to_string(objectId) +
                                    " but GameData refers to " + std::to_string(_listId));
        return newId(objectId, at, "the list's object id");
    }

    bool listClass() {
        if (!listObjectId() || !expectString(NrbfGameDataCodec::ListClassName, "the list's class name") ||
            !expectInt(static_cast<int32_t>(kListMemberNames.size()), "the list's member count"))
            return false;
        for (size_t i = 0; i < kListMemberNames.size(); ++i)
            if (!expectString(kListMemberNames[i], "the list's member " + std::to_string(i + 1) + " name"))
                return false;
        for (size_t i = 0; i < kListMemberTypes.size(); ++i)
            if (!expectByte(static_cast<uint8_t>(kListMemberTypes[i]),
                            "the binary type of " + std::string(kListMemberNames[i])))
                return false;
        if (!expectByte(static_cast<uint8_t>(NrbfPrimitiveType::Int32), "the primitive type of _size") ||
            !expectByte(static_cast<uint8_t>(NrbfPrimitiveType::Int32), "the primitive type of _version"))
            return false;
        _classes.push_back({_listId, NrbfGameDataCodec::ListClassName});
        return true;
    }

    // A ClassWithId record reuses the member layout of an earlier class record.
    bool listClassReference() {
        if (!listObjectId()) return false;
        const size_t at = _in.offset();
        int32_t metadataId = 0;
        if (!_in.int32(metadataId, "the list's class id")) return false;
        for (const ClassRecord& c : _classes) {
            if (c.objectId != metadataId) continue;
            if (c.name == NrbfGameDataCodec::ListClassName) return true;
            return _in.fail(at, "the list reuses the class of object " + std::to_string(metadataId) +
                                    ", which is " + std::string(c.name) + ", not the list of names");
        }
        return _in.fail(at, "the list reuses the class of object " + std::to_string(metadataId) +
                                ", which the stream has not defined");
    }

    // Reads the values in the order of kListMemberNames. The version is read to move past it and
    // then dropped, as the decoded record keeps just the names.
    bool listValues() {
        size_t at = _in.offset();
        uint8_t type = 0;
        if (!_in.byte(type, "the list's items")) return false;
        if (type != code(NrbfRecordType::MemberReference))
            return _in.fail(at, "the list's items are " + describeRecord(type) +
                                    ", expected a reference to a string array");
        if (!_in.int32(_itemsId, "the reference to the item array")) return false;
        at = _in.offset();
        int32_t version = 0;
        if (!_in.int32(_size, "the list's size")) return false;
        // A negative size would slip through the later comparison with the array's length, so it
        // is refused here.
        if (_size < 0) return _in.fail(at, "the list's size is " + std::to_string(_size));
        return _in.int32(version, "the list's version");
    }

    bool itemArray() {
        if (!expectRecord(NrbfRecordType::ArraySingleString, "the list's item array")) return false;
        size_t at = _in.offset();
        int32_t objectId = 0;
        if (!_in.int32(objectId, "the item array's object id")) return false;
        if (objectId != _itemsId)
            return _in.fail(at, "the item array's object id is " + std::to_string(objectId) +
                                    " but the list refers to " + std::to_string(_itemsId));
        if (!newId(objectId, at, "the item array's object id")) return false;
        at = _in.offset();
        int32_t length = 0;
        if (!_in.int32(length, "the item array's length")) return false;
        if (length < 0) return _in.fail(at, "the item array's length is " + std::to_string(length));
        // Spare slots are normal, missing ones are not: 3 names in 4 slots pass, 5 names in 4
        // slots fail.
        if (_size > length)
            return _in.fail(at, "the list holds " + std::to_string(_size) +
                                    " names but its item array has only " + std::to_string(length) +
                                    " slots");
        return items(length);
    }

    // Names fill the first `_size` slots and nulls the rest, as a list keeps them. Empty slots
    // come in runs, so a short stream can describe a long array: we count slots, never allocate
    // them.
    bool items(int32_t length) {
        std::vector<std::string> names;
        int64_t slot = 0;
        // Each turn reads one record and moves forward by at least one slot, so the loop ends.
        // With 5 names in 8 slots, five strings bring the slot to 5 and a run of three brings it
        // to 8.
        while (slot < length) {
            const size_t at = _in.offset();
            uint8_t type = 0;
            if (!_in.byte(type, "the item array")) return false;
            if (type == code(NrbfRecordType::BinaryObjectString)) {
                if (slot >= _size)
                    return _in.fail(at, "slot " + std::to_string(slot) +
                                            " holds a name but the list has only " + std::to_string(_size));
                if (!name(names)) return false;
                ++slot;
                continue;
            }
            int64_t run = 0;
            if (!nullRun(type, at, run)) return false;
            // Testing the start of the run is enough: a null is refused until all names are in,
            // and a name is refused after that.
            if (slot < _size)
                return _in.fail(at, "slot " + std::to_string(slot) + " is empty but the list holds " +
                                        std::to_string(_size) + " names");
            // With 8 slots and the run starting at slot 5, a run of 3 fits and a run of 4 is
            // refused.
            if (run > length - slot)
                return _in.fail(at, "a run of " + std::to_string(run) +
                                        " empty slots goes past the array's " + std::to_string(length) +
                                        " slots");
            slot += run;
        }
        // At this point the vector holds exactly _size names. An empty list is stored too, so it
        // stays distinct from a null one.
        _data.UnlockedPlayers = std::move(names);
        return true;
    }

    // The id is claimed only to prove it unique; the decoded list keeps the text alone.
    bool name(std::vector<std::string>& names) {
        const size_t at = _in.offset();
        int32_t objectId = 0;
        std::string text;
        if (!_in.int32(objectId, "a name's object id") || !newId(objectId, at, "a name's object id") ||
            !_in.string(text, "a name"))
            return false;
        names.push_back(std::move(text));
        return true;
    }

    // `run` = how many empty slots the record at `at` of type `type` stands for.
    bool nullRun(uint8_t type, size_t at, int64_t& run) {
        if (type == code(NrbfRecordType::ObjectNull)) {
            run = 1;
            return true;
        }
        if (type == code(NrbfRecordType::ObjectNullMultiple256)) {
            uint8_t count = 0;
            if (!_in.byte(count, "the count of empty slots")) return false;
            run = count;
        } else if (type == code(NrbfRecordType::ObjectNullMultiple)) {
            int32_t count = 0;
            if (!_in.int32(count, "the count of empty slots")) return false;
            run = count;
        } else if (type == code(NrbfRecordType::MemberReference)) {
            // A serializer writes one string twice by reference; a list of distinct names never
            // does, and copying shared strings would let a small file grow without bound.
            return _in.fail(at,
                            "the item array refers to a shared string, which a list of names never holds");
        } else {
            return _in.fail(
                at, "the item array holds " + describeRecord(type) + ", expected a name or empty slots");
        }
        // Zero can come from either counted form and a negative count from the 32-bit one. Zero
        // would leave the slot where it is and a negative run would move it back, so both are
        // refused.
        if (run >= 1) return true;
        return _in.fail(at, "a run of " + std::to_string(run) + " empty slots");
    }

    bool messageEnd() {
        if (!expectRecord(NrbfRecordType::MessageEnd, "the end of the message")) return false;
        // The message must fill the input exactly; a second message or padding after the end
        // marker makes the whole decode fail.
        if (_in.remaining() == 0) return true;
        return _in.fail(_in.offset(),
                        std::to_string(_in.remaining()) + " bytes follow the end of the message");
    }

    bool expectRecord(NrbfRecordType expected, const char* what) {
        const size_t at = _in.offset();
        uint8_t type = 0;
        if (!_in.byte(type, what)) return false;
        if (type == code(expected)) return true;
        return _in.fail(at, std::string("expected ") + what + ", found " + describeRecord(type));
    }

    bool expectByte(uint8_t expected, const std::string& what) {
        const size_t at = _in.offset();
        uint8_t value = 0;
        if (!_in.byte(value, what.c_str())) return false;
        if (value == expected) return true;
        return _in.fail(at, what + " is " + std::to_string(value) + ", expected " + std::to_string(expected));
    }

    bool expectInt(int32_t expected, const std::string& what) {
        const size_t at = _in.offset();
        int32_t value = 0;
        if (!_in.int32(value, what.c_str())) return false;
        if (value == expected) return true;
        return _in.fail(at, what + " is " + std::to_string(value) + ", expected " + std::to_string(expected));
    }

    // Reads the whole stored string before comparing, so a mismatch can show both texts. quoted()
    // keeps a long or binary one readable.
    bool expectString(std::string_view expected, const std::string& what) {
        const size_t at = _in.offset();
        std::string value;
        if (!_in.string(value, what.c_str())) return false;
        if (value == expected) return true;
        return _in.fail(at, what + " is " + quoted(value) + ", expected " + quoted(expected));
    }

    // Claims an id. The library, the objects and the names share one set, so no two of them may
    // have the same number: with 1 to 4 taken, a name with id 4 fails at the offset of its own id.
    bool newId(int32_t id, size_t at, const char* what) {
        if (id <= 0)
            return _in.fail(at, std::string(what) + " is " + std::to_string(id) + ", not a positive id");
        if (_ids.insert(id).second) return true;
        return _in.fail(at, std::string(what) + " " + std::to_string(id) + " is already in use");
    }

    // The reader holds a view, so the caller's bytes must outlive the parser. Decode() ensures
    // this by finishing the parse within one call.
    NrbfByteReader _in;
    GameData _data;
    int32_t _rootId = 0;
    int32_t _libraryId = 0;
    bool _hasList = false;
    // This id and _itemsId come from references and are read before the records they point to,
    // which must then carry the same ids.
    int32_t _listId = 0;
    int32_t _itemsId = 0;
    int32_t _size = 0;
    std::set<int32_t> _ids;
    std::vector<ClassRecord> _classes;
};
}  // namespace

std::string NrbfGameDataCodec::Encode(const GameData& data, std::string_view libraryName) {
    NrbfByteWriter out;
    out.record(NrbfRecordType::SerializedStreamHeader);
    out.int32(kRootId);
    out.int32(-1);  // header id: no remoting headers
    out.int32(1);   // major version
    out.int32(0);   // minor version
    out.record(NrbfRecordType::BinaryLibrary);
    out.int32(kLibraryId);
    out.string(libraryName);
    writeGameDataClass(out);
    writeGameDataValues(out, data);
    // This test must agree with the one in writeGameDataValues(): a reference without a list
    // record, or a list record after a null, would not decode.
    if (data.UnlockedPlayers) writeList(out, *data.UnlockedPlayers);
    out.record(NrbfRecordType::MessageEnd);
    return out.take();
}

GameDataDecodeResult NrbfGameDataCodec::Decode(std::string_view bytes) {
    return GameDataParser(bytes).run();
}

// Doubles from 4, the way a .NET List<T> grows when items are added one by one: 4 names give 4, 5
// give 8 and 9 give 16. An empty list has no slots at all.
int32_t NrbfGameDataCodec::ListCapacityFor(std::size_t count) {
    if (count == 0) return 0;
    // Held in 64 bits so that the doubling can pass the int32_t range without overflow.
    int64_t capacity = 4;
    while (capacity < static_cast<int64_t>(count)) capacity *= 2;
    // Past the largest array a list can hold, growth stops at the count itself.
    constexpr int64_t kLargest = std::numeric_limits<int32_t>::max();
    // Above 2^30 names the doubling reaches 2^31, one more than int32_t can hold, so the count is
    // used as the capacity and no spare slots follow.
    return static_cast<int32_t>(capacity > kLargest ? std::min<int64_t>(static_cast<int64_t>(count), kLargest)
                                                    : capacity);
}

}  // namespace VelmoEngine::Scripts::Managers::Helpers

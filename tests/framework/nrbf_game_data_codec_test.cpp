/*
 * Checks NrbfGameDataCodec, which turns a GameData into a save stream of binary records and back,
 * against hand-built bytes, files from another serializer and random damage. Stream holds a known
 * good save as separate records: a test edits one, joins them with bytes() and decodes the result,
 * while startOf() gives the byte offset that an error should name. Accepted input has to give the
 * expected GameData or the same bytes when written again; rejected input has to give a message and
 * an offset. Several expected values leave fields unset and so depend on the defaults of GameData.
 */
#include "framework/managers/helpers/nrbf_game_data_codec.h"

#include <gtest/gtest.h>

#include <cassert>
#include <cstring>
#include <functional>

#include "platform/core/random.h"
#include "support/temp_folder.h"

using VelmoEngine::Scripts::Managers::GameData;
using VelmoEngine::Scripts::Managers::Helpers::GameDataDecodeResult;
using VelmoEngine::Scripts::Managers::Helpers::NrbfGameDataCodec;

namespace {
// The library name in the peer files. Encode writes DefaultLibraryName unless it is given another,
// so this one has to be passed for the output to equal those files.
const std::string kPeerLibrary = "NrbfPeer, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
// Exactly 127 characters, so the length prefix is the single byte 7f, the largest that lps() can
// write. Some rejection cases search for that 7f to find the name.
const std::string kListClass =
    "System.Collections.Generic.List`1[[System.String, mscorlib, Version=4.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089]]";

// "01 ff 0a" -> those three bytes. Spaces are for the reader.
std::string hex(std::string_view text) {
    std::string out;
    // Holds the high digit of a pair until the low one arrives; -1 means that none is waiting. For
    // "0c" the first digit sets it to 0 and the second appends 0 * 16 + 12 = 12.
    int pending = -1;
    for (const char c : text) {
        if (c == ' ') continue;
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
        if (pending < 0) {
            pending = digit;
        } else {
            out.push_back(static_cast<char>(pending * 16 + digit));
            pending = -1;
        }
    }
    // An odd number of digits leaves one waiting, which means a mistyped literal in a test.
    assert(pending < 0);
    return out;
}

std::string le32(int32_t value) {
    std::string out(4, '\0');
    // Lowest byte first. The cast to unsigned lets a negative value shift as its two's complement
    // bits, so -2 gives fe ff ff ff.
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
    return out;
}

// A length-prefixed string shorter than 128 bytes: one length byte.
std::string lps(std::string_view text) {
    // From 128 on, the format spreads the length over several bytes, which this helper does not
    // write.
    assert(text.size() < 128);
    return std::string(1, static_cast<char>(text.size())) + std::string(text);
}

std::string peerFile(const std::string& name) {
    return readRawFile(std::string(HERDING_TEST_DATA_DIR) + "/nrbf/" + name);
}

// A save stream cut into its records, so that a test can change one record and know where
// it starts. Built by hand from the record layouts, not by the writer under test.
struct Stream {
    // Record type 0, root object id 1, header id -1, major version 1 and minor version 0: 17
    // bytes. The rejection cases count on the root id at byte 1 and the major version at byte 9.
    std::string header = hex("00 01000000 ffffffff 01000000 00000000");
    std::string library = hex("0c 02000000") + lps(NrbfGameDataCodec::DefaultLibraryName);
    // Class record (05) for object 1, the root named in the header. After the eight names come
    // eight type bytes, seven 00 for primitives and 03 for a system class. Then follow 08 for each
    // int, 0b for the float, the list's class name and the id of the library record, 2.
    std::string gameDataClass = hex("05 01000000") + lps("VelmoEngine.Scripts.Managers.GameData") +
                                hex("08000000") + lps("Version") + lps("Level") + lps("Coins") +
                                lps("HighScore") + lps("MaxStackCount") + lps("FirstCubeValue") +
                                lps("Income") + lps("UnlockedPlayers") + hex("00 00 00 00 00 00 00 03") +
                                hex("08 08 08 08 08 08 0b") + lps(kListClass) + hex("02000000");
    // Version 1, Level 2, Coins 112, HighScore 0, MaxStackCount 3, FirstCubeValue 2, Income 1.1f,
    // then a reference to object 3.
    std::string values = hex("01000000 02000000 70000000 00000000 03000000 02000000 cdcc8c3f 09 03000000");
    // List record (04) for object 3, which the values refer to. Its members are a string array
    // (06) and two ints; their values are a reference to object 4, a size of 2 and a list version
    // of 2. The size, not the array's length, says how many names there are.
    std::string listRecord = hex("04 03000000") + lps(kListClass) + hex("03000000") + lps("_items") +
                             lps("_size") + lps("_version") + hex("06 00 00") + hex("08 08") +
                             hex("09 04000000 02000000 02000000");
    // String array (11) for object 4 with four slots: two string records (06) with ids 5 and 6,
    // then 0d 02, a run of two empty slots.
    std::string itemArray = hex("11 04000000 04000000") + hex("06 05000000") + lps("DOG") +
                            hex("06 06000000") + lps("CAT") + hex("0d 02");
    std::string end = hex("0b");

    std::string bytes() const {
        return header + library + gameDataClass + values + listRecord + itemArray + end;
    }
    // Adds up the sizes of the records before the wanted one as they stand after a test's edits:
    // with the library cleared, gameDataClass starts at byte 17, right after the header. The order
    // has to match bytes(), or the expected offsets go wrong without a build error.
    size_t startOf(const std::string Stream::*piece) const {
        const std::string Stream::*order[] = {&Stream::header, &Stream::library,    &Stream::gameDataClass,
                                              &Stream::values, &Stream::listRecord, &Stream::itemArray,
                                              &Stream::end};
        size_t at = 0;
        for (const auto p : order) {
            if (p == piece) return at;
            at += (this->*p).size();
        }
        return at;
    }
};

// The GameData that the bytes of Stream stand for. Version 1, HighScore 0, MaxStackCount 3 and
// FirstCubeValue 2 come from the defaults, so a changed default needs a change to Stream::values
// too.
GameData dogAndCat() {
    GameData data;
    data.Level = 2;
    data.Coins = 112;
    data.Income = 1.1f;
    data.UnlockedPlayers = std::vector<std::string>{"DOG", "CAT"};
    return data;
}

// Changes the first match only, so callers add a record type or some neighbouring text where a
// bare number could match earlier. The lengths may differ, and later bytes then shift.
void replaceOnce(std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    assert(at != std::string::npos);
    text.replace(at, from.size(), to);
}
}  // namespace

TEST(NrbfGameDataCodec, WriterMatchesStreamsDerivedFromTheRecordLayouts) {
    Stream noList;
    // The default record: Level 1, Coins 0, Income 1.0f (00 00 80 3f), and the null record 0a
    // where the list reference would be. A null list has neither a list record nor an item array.
    noList.values = hex("01000000 01000000 00000000 00000000 03000000 02000000 0000803f 0a");
    noList.listRecord.clear();
    noList.itemArray.clear();
    EXPECT_EQ(NrbfGameDataCodec::Encode(GameData{}), noList.bytes());

    EXPECT_EQ(NrbfGameDataCodec::Encode(dogAndCat()), Stream{}.bytes());
}

TEST(NrbfGameDataCodec, ReadsAndRewritesTheIndependentSerializersFiles) {
    struct Case {
        const char* file;
        GameData expected;
    };
    // nullopt stands for no list at all and an empty vector for a list without names. The files
    // contain both, and the codec has to keep them apart. Version stays at its default.
    const auto record = [](int level, int coins, int highScore, int maxStack, int firstCube, float income,
                           std::optional<std::vector<std::string>> names) {
        GameData d;
        d.Level = level;
        d.Coins = coins;
        d.HighScore = highScore;
        d.MaxStackCount = maxStack;
        d.FirstCubeValue = firstCube;
        d.Income = income;
        d.UnlockedPlayers = std::move(names);
        return d;
    };
    const Case cases[] = {
        {"level1-no-list.dat", record(1, 0, 0, 3, 2, 1.0f, std::nullopt)},
        {"level2-coins112-dog-cat.dat",
         record(2, 112, 0, 3, 2, 1.1f, std::vector<std::string>{"DOG", "CAT"})},
        {"level3-one-name.dat", record(3, 40, 9, 4, 8, 1.2f, std::vector<std::string>{"SHEPHERD"})},
        {"level7-empty-list.dat", record(7, 5, 0, 3, 2, 1.5f, std::vector<std::string>{})},
    };
    for (const Case& c : cases) {
        const std::string bytes = peerFile(c.file);
        ASSERT_FALSE(bytes.empty()) << c.file;
        const GameDataDecodeResult read = NrbfGameDataCodec::Decode(bytes);
        ASSERT_TRUE(read.ok()) << c.file << ": " << read.error;
        EXPECT_EQ(*read.data, c.expected) << c.file;
        // Byte for byte once we name the same library.
        EXPECT_EQ(NrbfGameDataCodec::Encode(c.expected, kPeerLibrary), bytes) << c.file;
    }
}

TEST(NrbfGameDataCodec, ListCapacityGrowsByDoubling) {
    // The first name brings 4 slots, and the capacity doubles each time the count goes past it;
    // zero names need none. For 1000 it goes 4, 8, 16 and on through 512 to 1024.
    const std::pair<size_t, int32_t> cases[] = {{0, 0}, {1, 4},  {4, 4},      {5, 8},
                                                {8, 8}, {9, 16}, {1000, 1024}};
    for (const auto& [count, capacity] : cases)
        EXPECT_EQ(NrbfGameDataCodec::ListCapacityFor(count), capacity) << count;
}

// The tail follows from capacity minus count: 5 names in 8 slots leave 3, written as 0d 03. A
// single empty slot takes the one byte 0a. The count after 0d is one byte, so it ends at 255; 511
// needs 0e with a four-byte count.
TEST(NrbfGameDataCodec, EmptySlotsUseTheShortestNullRecord) {
    // names -> the bytes between the last name and the end record
    const std::pair<size_t, std::string> cases[] = {
        {4, ""},                    // full
        {3, hex("0a")},             // one empty slot
        {5, hex("0d 03")},          // capacity 8
        {257, hex("0d ff")},        // capacity 512: 255 empty
        {513, hex("0e ff010000")},  // capacity 1024: 511 empty
    };
    for (const auto& [count, tail] : cases) {
        GameData data;
        data.UnlockedPlayers = std::vector<std::string>();
        for (size_t i = 0; i < count; ++i) data.UnlockedPlayers->push_back("P" + std::to_string(i));
        const std::string bytes = NrbfGameDataCodec::Encode(data);
        const std::string last = data.UnlockedPlayers->back();
        // No text follows the last name, so a backward search finds it rather than an earlier
        // match. After it come the null record, if one is needed, and the end record 0b.
        const size_t afterLastName = bytes.rfind(last) + last.size();
        EXPECT_EQ(bytes.substr(afterLastName), tail + hex("0b")) << count;
        const GameDataDecodeResult read = NrbfGameDataCodec::Decode(bytes);
        ASSERT_TRUE(read.ok()) << count << ": " << read.error;
        EXPECT_EQ(*read.data, data) << count;
    }
}

TEST(NrbfGameDataCodec, ValuesRoundTripUnchanged) {
    GameData extremes;
    extremes.Version = -7;
    extremes.Level = std::numeric_limits<int>::max();
    extremes.Coins = std::numeric_limits<int>::min();
    extremes.HighScore = -1;
    extremes.MaxStackCount = 0;
    extremes.FirstCubeValue = 64;
    extremes.Income = -0.0f;
    // An empty name, one with a two-byte UTF-8 character, and one of 300 bytes whose length takes
    // two prefix bytes (ac 02). DOG comes last to show that the reader found the end of the long
    // one. The literal is split after \xA4 because the escape would otherwise take in the f and e
    // as hex digits.
    extremes.UnlockedPlayers = std::vector<std::string>{"",
                                                        "Sch\xC3\xA4"
                                                        "fer",
                                                        std::string(300, 'L'), "DOG"};
    for (const GameData& data : {GameData{}, dogAndCat(), extremes}) {
        const GameDataDecodeResult read = NrbfGameDataCodec::Decode(NrbfGameDataCodec::Encode(data));
        ASSERT_TRUE(read.ok()) << read.error;
        EXPECT_EQ(*read.data, data);
        // Zero and minus zero compare equal, so the check above would miss a lost sign.
        EXPECT_EQ(std::signbit(read.data->Income), std::signbit(data.Income));
    }
}

TEST(NrbfGameDataCodec, AcceptsWhatOtherStandardWritersMayProduce) {
    // Each change alters bytes but not their meaning, so the result has to be the same GameData
    // throughout.
    const std::pair<const char*, std::function<void(Stream&)>> cases[] = {
        {"one null record per empty slot",
         [](Stream& s) { replaceOnce(s.itemArray, hex("0d 02"), hex("0a 0a")); }},
        {"a long null run record for a short run",
         [](Stream& s) { replaceOnce(s.itemArray, hex("0d 02"), hex("0e 02000000")); }},
        {"another library name",
         [](Stream& s) { s.library = hex("0c 02000000") + lps("Game, Version=1.2.3.4"); }},
        {"other object ids",
         [](Stream& s) {
             // Renumbers the root 1 to 20, the library 2 to 9, the list 3 to 31 and the array 4 to
             // 40, each definition together with its references. The first 1 in the header is the
             // root id; the major version after it stays 1.
             replaceOnce(s.header, le32(1), le32(20));
             replaceOnce(s.library, le32(2), le32(9));
             replaceOnce(s.gameDataClass, le32(1), le32(20));
             replaceOnce(s.gameDataClass, hex("0b") + lps(kListClass) + le32(2),
                         hex("0b") + lps(kListClass) + le32(9));
             // The leading 09 matters: MaxStackCount is 3 as well and comes first, so a bare 3
             // would change that value instead of the reference.
             replaceOnce(s.values, hex("09") + le32(3), hex("09") + le32(31));
             replaceOnce(s.listRecord, hex("04") + le32(3), hex("04") + le32(31));
             replaceOnce(s.listRecord, hex("09") + le32(4), hex("09") + le32(40));
             // Only the id after the type byte changes; the array's length is also 4 and has to
             // stay so.
             replaceOnce(s.itemArray, hex("11") + le32(4), hex("11") + le32(40));
         }},
    };
    for (const auto& [name, change] : cases) {
        Stream s;
        change(s);
        const GameDataDecodeResult read = NrbfGameDataCodec::Decode(s.bytes());
        ASSERT_TRUE(read.ok()) << name << ": " << read.error;
        EXPECT_EQ(*read.data, dogAndCat()) << name;
    }
}

TEST(NrbfGameDataCodec, HugeRunOfEmptySlotsIsCountedNotAllocated) {
    Stream s;
    // Claims 2147483647 slots, filled exactly by two names and a run of 2147483645 empty ones. A
    // reader that reserved memory from the declared length would ask for gigabytes to hold two
    // names.
    s.itemArray = hex("11 04000000") + le32(std::numeric_limits<int32_t>::max()) + hex("06 05000000") +
                  lps("DOG") + hex("06 06000000") + lps("CAT") + hex("0e") +
                  le32(std::numeric_limits<int32_t>::max() - 2);
    const GameDataDecodeResult read = NrbfGameDataCodec::Decode(s.bytes());
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(*read.data, dogAndCat());
}

TEST(NrbfGameDataCodec, RejectsAnythingElseSayingWhatAndWhere) {
    struct Case {
        const char* name;
        std::function<void(Stream&)> change;
        // A function, because the position is worked out on the changed stream, where records may
        // have moved or vanished.
        std::function<size_t(const Stream&)> offset;
        const char* message;
    };
    // Where the error should point: `inside` bytes from the start of a record, or `delta`
    // bytes from the first occurrence of some bytes.
    const auto at = [](const std::string Stream::*piece, long inside) {
        // A negative inside counts back into the record before: itemArray with -8 is the list's
        // size, as size and version are the last two ints of the list record.
        return [piece, inside](const Stream& s) { return s.startOf(piece) + inside; };
    };
    const auto atText = [](std::string text, long delta = 0) {
        // The search covers the whole stream, so the text has to be long enough not to match
        // earlier. A delta of 1 steps over a type byte to the id behind it.
        return [text, delta](const Stream& s) { return s.bytes().find(text) + delta; };
    };
    // Each offset is that of the field or record at fault. The member count, for instance, is at
    // byte 43 of the class record, after 1 type byte, 4 id bytes, 1 length byte and the 37
    // characters of the class name. The messages are fragments that may match anywhere in the
    // error.
    const Case cases[] = {
        {"empty input",
         [](Stream& s) {
             s.header = s.library = s.gameDataClass = s.values = s.listRecord = s.itemArray = s.end = "";
         },
         [](const Stream&) { return size_t{0}; }, "the data ends inside the stream header"},
        {"not a stream", [](Stream& s) { s.header[0] = '{'; }, at(&Stream::header, 0),
         "expected the stream header"},
        {"major version 2",
         [](Stream& s) { replaceOnce(s.header, hex("01000000 00000000"), hex("02000000 00000000")); },
         at(&Stream::header, 9), "the major version is 2, expected 1"},
        {"no library", [](Stream& s) { s.library.clear(); }, at(&Stream::gameDataClass, 0),
         "expected the library record, found record type 5"},
        {"root is another object", [](Stream& s) { replaceOnce(s.header, le32(1), le32(7)); },
         at(&Stream::gameDataClass, 1), "header names 7 as the root"},
        {"foreign class",
         [](Stream& s) { replaceOnce(s.gameDataClass, "Managers.GameData", "Managers.GameDate"); },
         at(&Stream::gameDataClass, 5), "the class name is \"VelmoEngine.Scripts.Managers.GameDate\""},
        {"nine members", [](Stream& s) { replaceOnce(s.gameDataClass, hex("08000000"), hex("09000000")); },
         at(&Stream::gameDataClass, 43), "the member count is 9, expected 8"},
        {"renamed member", [](Stream& s) { replaceOnce(s.gameDataClass, lps("Coins"), lps("Coinz")); },
         atText(lps("Coinz")), "member 3's name is \"Coinz\""},
        {"Income as a double",
         [](Stream& s) { replaceOnce(s.gameDataClass, hex("08 0b 7f"), hex("08 06 7f")); },
         atText(hex("08 06 7f"), 1), "the primitive type of Income is 6, expected 11"},
        {"list of another type",
         [](Stream& s) { replaceOnce(s.gameDataClass, "[[System.String", "[[System.Int32S"); },
         atText(hex("7f") + "System.Collections"), "the class of UnlockedPlayers is"},
        {"unknown library",
         [](Stream& s) {
             // The end of the class name ties the match to the library id, the last four bytes of
             // the record, hence the offset 4 before the values.
             replaceOnce(s.gameDataClass, "b77a5c561934e089]]" + le32(2), "b77a5c561934e089]]" + le32(5));
         },
         at(&Stream::values, -4), "the class names library 5 but the stream defines library 2"},
        {"list written in place",
         [](Stream& s) { replaceOnce(s.values, hex("09 03000000"), hex("04 03000000")); },
         at(&Stream::values, 28), "the value of UnlockedPlayers is record type 4"},
        {"list under another id",
         [](Stream& s) { replaceOnce(s.values, hex("09 03000000"), hex("09 08000000")); },
         at(&Stream::listRecord, 1), "the list's object id is 3 but GameData refers to 8"},
        {"list reuses the GameData class",
         [](Stream& s) { s.listRecord = hex("01 03000000 01000000 09 04000000 02000000 02000000"); },
         at(&Stream::listRecord, 5), "which is VelmoEngine.Scripts.Managers.GameData, not the list of names"},
        {"list reuses an undefined class",
         [](Stream& s) { s.listRecord = hex("01 03000000 2a000000 09 04000000 02000000 02000000"); },
         at(&Stream::listRecord, 5), "class of object 42, which the stream has not defined"},
        {"list of another class", [](Stream& s) { s.listRecord[0] = 0x05; }, at(&Stream::listRecord, 0),
         "expected the list record, found record type 5"},
        {"list members reordered",
         [](Stream& s) {
             replaceOnce(s.listRecord, lps("_items") + lps("_size"), lps("_size") + lps("_items"));
         },
         atText(lps("_size") + lps("_items")), "the list's member 1 name is \"_size\", expected \"_items\""},
        {"list without items",
         [](Stream& s) { replaceOnce(s.listRecord, hex("09 04000000 02000000"), hex("0a 02000000")); },
         atText(hex("0a 02000000 02000000")), "expected a reference to a string array"},
        {"negative size",
         [](Stream& s) { replaceOnce(s.listRecord, hex("04000000 02000000"), hex("04000000 ffffffff")); },
         at(&Stream::itemArray, -8), "the list's size is -1"},
        {"more names than slots",
         [](Stream& s) { replaceOnce(s.listRecord, hex("04000000 02000000"), hex("04000000 05000000")); },
         at(&Stream::itemArray, 5), "the list holds 5 names but its item array has only 4 slots"},
        {"negative length",
         [](Stream& s) {
             // Id and length are both 4, so the pattern spells out the two to reach the length,
             // which becomes -2.
             replaceOnce(s.itemArray, hex("11 04000000 04000000"), hex("11 04000000 feffffff"));
         },
         at(&Stream::itemArray, 5), "the item array's length is -2"},
        {"array under another id",
         [](Stream& s) { replaceOnce(s.itemArray, hex("11 04000000"), hex("11 05000000")); },
         at(&Stream::itemArray, 1), "the item array's object id is 5 but the list refers to 4"},
        {"empty slot among the names",
         [](Stream& s) {
             // One name and a run of 3 fill the four slots exactly, so only the list's size of 2
             // makes the empty slot 1 wrong. Slots count from 0.
             replaceOnce(s.itemArray, hex("06 06000000") + lps("CAT") + hex("0d 02"), hex("0d 03"));
         },
         atText(hex("0d 03")), "slot 1 is empty but the list holds 2 names"},
        {"name past the list's size",
         [](Stream& s) { replaceOnce(s.listRecord, hex("04000000 02000000"), hex("04000000 01000000")); },
         atText(hex("06 06000000")), "slot 1 holds a name but the list has only 1"},
        {"null run past the array", [](Stream& s) { replaceOnce(s.itemArray, hex("0d 02"), hex("0d 03")); },
         atText(hex("0d 03")), "a run of 3 empty slots goes past the array's 4 slots"},
        {"null run of none", [](Stream& s) { replaceOnce(s.itemArray, hex("0d 02"), hex("0d 00")); },
         atText(hex("0d 00")), "a run of 0 empty slots"},
        {"negative long null run",
         [](Stream& s) { replaceOnce(s.itemArray, hex("0d 02"), hex("0e ffffffff")); },
         atText(hex("0e ffffffff")), "a run of -1 empty slots"},
        {"shared name",
         [](Stream& s) { replaceOnce(s.itemArray, hex("06 06000000") + lps("CAT"), hex("09 05000000")); },
         atText(hex("09 05000000")), "refers to a shared string"},
        {"object id used twice",
         [](Stream& s) { replaceOnce(s.itemArray, hex("06 06000000"), hex("06 05000000")); },
         atText(hex("06 05000000") + lps("CAT"), 1), "object id 5 is already in use"},
        {"library id used as an object id",
         [](Stream& s) { replaceOnce(s.itemArray, hex("06 06000000"), hex("06 02000000")); },
         atText(hex("06 02000000"), 1), "object id 2 is already in use"},
        {"zero object id",
         [](Stream& s) { replaceOnce(s.itemArray, hex("06 06000000"), hex("06 00000000")); },
         atText(hex("06 00000000"), 1), "a name's object id is 0, not a positive id"},
        {"other record in the array", [](Stream& s) { replaceOnce(s.itemArray, hex("0d 02"), hex("03 02")); },
         atText(hex("03 02") + hex("0b")), "the item array holds record type 3 (ClassWithMembers)"},
        {"unknown record type", [](Stream& s) { replaceOnce(s.itemArray, hex("0d 02"), hex("fe 02")); },
         atText(hex("fe 02")), "record type 254 (unknown)"},
        {"name longer than the data",
         [](Stream& s) { replaceOnce(s.itemArray, lps("DOG"), hex("7f") + "DOG"); },
         atText(hex("7f") + "DOG"), "the length of a name (127 bytes) runs past the end of the data"},
        {"length of six bytes",
         [](Stream& s) { replaceOnce(s.itemArray, lps("DOG"), hex("ff ff ff ff ff 01") + "DOG"); },
         atText(hex("ff ff ff ff ff 01")), "the length of a name is out of range"},
        {"no end record", [](Stream& s) { s.end.clear(); }, [](const Stream& s) { return s.bytes().size(); },
         "the data ends inside the end of the message"},
        {"bytes after the end", [](Stream& s) { s.end += hex("0b 00"); },
         [](const Stream& s) { return s.bytes().size() - 2; }, "2 bytes follow the end of the message"},
    };
    for (const Case& c : cases) {
        Stream s;
        c.change(s);
        const GameDataDecodeResult read = NrbfGameDataCodec::Decode(s.bytes());
        ASSERT_FALSE(read.ok()) << c.name;
        EXPECT_EQ(read.errorOffset, c.offset(s)) << c.name << ": " << read.error;
        EXPECT_NE(read.error.find(c.message), std::string::npos) << c.name << ": " << read.error;
        // With a start of 0, rfind can match only at the beginning, so the error has to open with
        // its own offset.
        EXPECT_EQ(read.error.rfind("at byte " + std::to_string(read.errorOffset) + ": ", 0), 0u)
            << read.error;
    }
}

TEST(NrbfGameDataCodec, EveryShortenedStreamIsRejected) {
    for (const std::string& bytes : {Stream{}.bytes(), peerFile("level1-no-list.dat")}) {
        // Tries each proper prefix, from zero bytes up. The error may point at the cut itself but
        // not past it.
        for (size_t length = 0; length < bytes.size(); ++length) {
            const GameDataDecodeResult read =
                NrbfGameDataCodec::Decode(std::string_view(bytes).substr(0, length));
            ASSERT_FALSE(read.ok()) << length;
            EXPECT_LE(read.errorOffset, length);
        }
    }
}

// Damaged streams never crash the reader (the asan preset checks memory too), failures point
// inside the input, and whatever it accepts it can write back and read again the same.
TEST(NrbfGameDataCodec, SurvivesRandomDamage) {
    const std::vector<std::string> originals = {
        peerFile("level1-no-list.dat"), peerFile("level2-coins112-dog-cat.dat"),
        peerFile("level3-one-name.dat"), peerFile("level7-empty-list.dat"), Stream{}.bytes()};
    Random random(0x5eed);
    int accepted = 0;
    for (int round = 0; round < 30000; ++round) {
        std::string bytes =
            originals[static_cast<size_t>(random.rangeInt(0, static_cast<int>(originals.size())))];
        const int edits = random.rangeInt(1, 4);
        // A cut at 0 empties the stream and leaves no byte to edit, so the loop stops early.
        for (int e = 0; e < edits && !bytes.empty(); ++e) {
            const auto at = static_cast<size_t>(random.rangeInt(0, static_cast<int>(bytes.size())));
            // Flips a bit, replaces a byte, cuts the rest off, inserts a byte or removes a
            // stretch. Insertions and removals shift what follows, so ids, counts and lengths are
            // then read from the wrong places.
            switch (random.rangeInt(0, 5)) {
                case 0:
                    bytes[at] = static_cast<char>(bytes[at] ^ (1 << random.rangeInt(0, 8)));
                    break;
                case 1:
                    bytes[at] = static_cast<char>(random.rangeInt(0, 256));
                    break;
                case 2:
                    bytes.resize(at);
                    break;
                case 3:
                    bytes.insert(at, 1, static_cast<char>(random.rangeInt(0, 256)));
                    break;
                case 4:
                    bytes.erase(at, static_cast<size_t>(random.rangeInt(1, 9)));
                    break;
            }
        }
        const GameDataDecodeResult read = NrbfGameDataCodec::Decode(bytes);
        if (!read.ok()) {
            ASSERT_LE(read.errorOffset, bytes.size()) << read.error;
            ASSERT_FALSE(read.error.empty());
            continue;
        }
        ++accepted;
        // The second trip is compared as bytes, not as GameData, because damage can turn Income
        // into a NaN, which is not equal even to itself. The damaged input is no measure either:
        // Encode picks its own library name and null records.
        const std::string rewritten = NrbfGameDataCodec::Encode(*read.data);
        const GameDataDecodeResult again = NrbfGameDataCodec::Decode(rewritten);
        ASSERT_TRUE(again.ok()) << again.error;
        ASSERT_EQ(NrbfGameDataCodec::Encode(*again.data), rewritten);
    }
    // Edits to values and names leave valid streams: the check above did run.
    EXPECT_GT(accepted, 0);
}

/*
 * Checks a typed key-value store that lives in memory and is written to a JSON file on save.
 * Opening a store reads its file, setters mark it dirty only on a real change, and save writes
 * only while it is dirty. Damaged content is moved aside and the store starts empty, while a path
 * that cannot be read at all is left alone and blocks saving. Most tests reopen the same path with
 * a second store to see what really reached the disk.
 */
#include "platform/storage/preference_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

TEST(PreferenceStore, EachKeyHoldsOneValueOfOneType) {
    PreferenceStore store;
    EXPECT_EQ(store.getInt("MusicPreference", 1), 1);
    // Reading with a default does not create the key.
    EXPECT_FALSE(store.hasKey("MusicPreference"));

    store.setInt("MusicPreference", 0);
    store.setFloat("Volume", 0.25f);
    store.setString("CURRENT_CHARACTER", "DOG");
    EXPECT_EQ(store.getInt("MusicPreference", 1), 0);
    EXPECT_EQ(store.getFloat("Volume"), 0.25f);
    EXPECT_EQ(store.getString("CURRENT_CHARACTER"), "DOG");

    // Asking under another type gives the default; setting under another type replaces.
    EXPECT_EQ(store.getFloat("MusicPreference", 7.5f), 7.5f);
    EXPECT_EQ(store.getString("Volume", "none"), "none");
    store.setString("MusicPreference", "loud");
    // The string replaced the int under this key, so the int read falls back to its default; a key
    // never holds two types side by side.
    EXPECT_EQ(store.getInt("MusicPreference", -1), -1);
    EXPECT_EQ(store.getString("MusicPreference"), "loud");

    store.deleteKey("Volume");
    EXPECT_FALSE(store.hasKey("Volume"));
    EXPECT_EQ(store.getFloat("Volume", 3.0f), 3.0f);
}

TEST(PreferenceStore, OnlyRealChangesMakeItDirty) {
    PreferenceStore store;
    EXPECT_FALSE(store.isDirty());
    store.setInt("k", 1);
    EXPECT_TRUE(store.isDirty());
    // This store has no path, yet save succeeds and clears the dirty mark.
    EXPECT_TRUE(store.save());
    EXPECT_FALSE(store.isDirty());

    store.setInt("k", 1);
    // Setting an equal value and deleting an absent key both leave the contents as they were, so
    // neither may cause another write.
    store.deleteKey("absent");
    EXPECT_FALSE(store.isDirty());
    store.setFloat("k", 1.0f);  // same number, other type: a change
    EXPECT_TRUE(store.isDirty());
}

TEST(PreferenceStore, ValuesSurviveTheFileWithTheirTypes) {
    TempFolder temp;
    const std::string path = temp.file("data/prefs.json");
    {
        // The inner block ends this store before the file is opened again, so the checks below can
        // only see what was saved.
        PreferenceStore store(path);
        store.setInt("one", 1);
        store.setFloat("oneFloat", 1.0f);
        store.setFloat("tenth", 0.1f);
        // The smallest and largest floats and the sign of zero are the values most easily lost
        // when numbers are turned into text and back.
        store.setFloat("tiny", std::numeric_limits<float>::denorm_min());
        store.setFloat("huge", std::numeric_limits<float>::max());
        store.setFloat("negativeZero", -0.0f);
        store.setInt("min", std::numeric_limits<int>::min());
        store.setInt("max", std::numeric_limits<int>::max());
        // The literal is split because a hex escape takes in every hex digit that follows;
        // unsplit, the f and e of the next word would become part of it.
        store.setString("text",
                        "Sch\xC3\xA4"
                        "fer \"quoted\"\n");
        store.setString("", "empty key");
        ASSERT_TRUE(store.save());
    }
    PreferenceStore store(path);
    EXPECT_FALSE(store.isDirty());
    EXPECT_EQ(store.getInt("one", -1), 1);
    // The type has to survive as well: the file must tell int 1 from float 1.0, so asking for the
    // other type gives the default of -1.
    EXPECT_EQ(store.getFloat("one", -1.0f), -1.0f);
    EXPECT_EQ(store.getFloat("oneFloat", -1.0f), 1.0f);
    EXPECT_EQ(store.getInt("oneFloat", -1), -1);
    EXPECT_EQ(store.getFloat("tenth"), 0.1f);
    EXPECT_EQ(store.getFloat("tiny"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(store.getFloat("huge"), std::numeric_limits<float>::max());
    // Checked through the sign bit, because -0.0 == 0.0 is true and a plain comparison would miss
    // a lost sign.
    EXPECT_TRUE(std::signbit(store.getFloat("negativeZero", 1.0f)));
    EXPECT_EQ(store.getInt("min"), std::numeric_limits<int>::min());
    EXPECT_EQ(store.getInt("max"), std::numeric_limits<int>::max());
    EXPECT_EQ(store.getString("text"),
              "Sch\xC3\xA4"
              "fer \"quoted\"\n");
    EXPECT_EQ(store.getString(""), "empty key");
    // Readable by a person: the shortest decimal that reads back exactly.
    EXPECT_NE(readRawFile(path).find("\"tenth\": 0.1,"), std::string::npos) << readRawFile(path);
}

TEST(PreferenceStore, EveryFloatReadsBackExactly) {
    TempFolder temp;
    const std::string path = temp.file("prefs.json");
    // A fixed seed gives the same values on each run, so a failure can be repeated.
    Random random(20240611);
    std::vector<float> written;
    {
        PreferenceStore store(path);
        while (written.size() < 5000) {
            // Random bit patterns reach the whole range of exponents, tiny denormal values
            // included, which random numbers from an interval would hardly touch.
            const uint32_t bits = random.nextU32();
            float f = 0.0f;
            std::memcpy(&f, &bits, sizeof f);
            // Infinities and NaN are skipped because the store refuses them; the loop goes on
            // until 5000 finite values are written.
            if (!std::isfinite(f)) continue;
            store.setFloat("f" + std::to_string(written.size()), f);
            written.push_back(f);
        }
        ASSERT_TRUE(store.save());
    }
    const PreferenceStore store(path);
    for (size_t i = 0; i < written.size(); ++i) {
        // The default is NaN, which was never written, so a missing key cannot pass as a match.
        const float read = store.getFloat("f" + std::to_string(i), std::nanf(""));
        // Compares the bits and not the values, so that 0.0 and -0.0 count as different.
        ASSERT_EQ(std::memcmp(&read, &written[i], sizeof read), 0) << written[i];
    }
}

TEST(PreferenceStore, SaveWritesOnlyWhenSomethingChanged) {
    TempFolder temp;
    const std::string path = temp.file("prefs.json");
    PreferenceStore store(path);
    EXPECT_TRUE(store.save());
    // A store that was never changed has nothing to write and does not even create an empty file.
    EXPECT_FALSE(fs::exists(path));
    store.setString("a", "b");
    EXPECT_TRUE(store.save());
    ASSERT_TRUE(fs::exists(path));
    // Removing the file behind the store's back shows whether the next save writes: nothing has
    // changed since the last one, so the file stays gone.
    fs::remove(path);
    EXPECT_TRUE(store.save());
    EXPECT_FALSE(fs::exists(path));
}

TEST(PreferenceStore, MissingFileIsAnEmptyStoreWithoutComplaint) {
    TempFolder temp;
    LogCapture log;
    const PreferenceStore store(temp.file("nothing/prefs.json"));
    EXPECT_FALSE(store.hasKey("MusicPreference"));
    // No line of any level is logged, since a missing file is the normal state on a first start.
    EXPECT_TRUE(log.lines().empty());
}

TEST(PreferenceStore, DamagedFileIsReportedKeptAsideAndIgnored) {
    struct Case {
        const char* content;
        const char* problem;
    };
    // The cases go from text that is not JSON, through a top level that is not an object, to
    // values of a wrong type or range. The two integers lie just outside the int range, one past
    // each end, and 1e300 is far above the largest float.
    const Case cases[] = {
        {"", "not valid JSON"},
        {"{\"a\": 1", "not valid JSON"},
        {"{\"a\": \"\xFF\"}", "not valid JSON"},
        {"[1, 2]", "holds array"},
        {"42", "holds number"},
        {"{\"a\": true}", "\"a\" is boolean"},
        {"{\"a\": null}", "\"a\" is null"},
        {"{\"a\": [1]}", "\"a\" is array"},
        {"{\"a\": {\"b\": 1}}", "\"a\" is object"},
        {"{\"a\": 2147483648}", "\"a\" is out of range for an int"},
        {"{\"a\": -2147483649}", "\"a\" is out of range for an int"},
        {"{\"a\": 1e300}", "\"a\" is out of range for a float"},
    };
    for (const Case& c : cases) {
        TempFolder temp;
        const std::string path = temp.file("prefs.json");
        writeRawFile(path, c.content);
        LogCapture log;
        PreferenceStore store(path);
        ASSERT_EQ(log.errors().size(), 1u) << c.content;
        const std::string line = log.errors()[0];
        EXPECT_NE(line.find(path), std::string::npos) << line;
        EXPECT_NE(line.find(c.problem), std::string::npos) << line;
        EXPECT_FALSE(store.hasKey("a"));
        EXPECT_FALSE(fs::exists(path));
        // The bytes are kept exactly as they were found, so that nothing is lost to whoever looks
        // into the damage.
        EXPECT_EQ(readRawFile(path + ".corrupt"), c.content);

        // A second damaged file does not replace the first one kept aside.
        writeRawFile(path, c.content);
        PreferenceStore again(path);
        EXPECT_TRUE(fs::exists(path + ".corrupt.1"));
    }
}

TEST(PreferenceStore, ValuesTheFileCannotHoldAreRefused) {
    PreferenceStore store;
    store.setFloat("f", 2.0f);
    store.setString("s", "ok");
    // Saving first clears the dirty mark, so the last check can show that refused values do not
    // set it again.
    ASSERT_TRUE(store.save());
    LogCapture log;
    store.setFloat("f", std::numeric_limits<float>::infinity());
    store.setFloat("f", std::nanf(""));
    // These byte sequences are not valid UTF-8, which JSON text needs, so they are turned away
    // when set and not only when saving. The same rule holds for keys.
    store.setString("s", "bad \xC0\xAF overlong");
    store.setString("s", "bad \xED\xA0\x80 surrogate");
    store.setInt("bad key \xFF", 1);
    EXPECT_EQ(log.errors().size(), 5u);
    EXPECT_EQ(store.getFloat("f"), 2.0f);
    EXPECT_EQ(store.getString("s"), "ok");
    EXPECT_FALSE(store.isDirty());
}

TEST(PreferenceStore, FailedSaveKeepsValuesAndTheOldFile) {
    SKIP_WITHOUT_FILE_SIZE_LIMITS();
    TempFolder temp;
    const std::string path = temp.file("prefs.json");
    PreferenceStore store(path);
    store.setInt("level", 1);
    ASSERT_TRUE(store.save());
    // The saved bytes are kept for comparison, to show that the failed save does not touch them.
    const std::string before = readRawFile(path);

    store.setString("long", std::string(10000, 'z'));
    LogCapture log;
    bool saved = true;
    {
        // The 10000-character string cannot fit into 256 bytes, so the write fails partway. The
        // limit ends with the block, which lets the later save go through.
        FileSizeLimit limit(256);
        saved = store.save();
    }
    EXPECT_FALSE(saved);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find(path), std::string::npos) << log.errors()[0];
    EXPECT_TRUE(store.isDirty());
    EXPECT_EQ(readRawFile(path), before);
    // The store stayed dirty and kept its values, so simply saving again is enough once there is
    // room.
    EXPECT_TRUE(store.save());
    EXPECT_EQ(PreferenceStore(path).getString("long").size(), 10000u);
}

TEST(PreferenceStore, UnreadableFileIsLeftInPlaceAndNeverSavedOver) {
    TempFolder temp;
    const std::string path = temp.file("prefs.json");
    // A folder in the file's place exists but cannot be read as a file. That says nothing about
    // damaged content, so it must not be moved aside.
    fs::create_directories(path);
    writeRawFile(path + "/inside", "kept");
    // Named like a working file of an interrupted save of the same preferences; opening the store
    // clears it away even though reading the path itself fails.
    writeRawFile(temp.file(".prefs.json.tmp.Ab12Cd"), "{\"half\": ");
    LogCapture log;
    PreferenceStore store(path);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find(path), std::string::npos) << log.errors()[0];
    EXPECT_FALSE(fs::exists(path + ".corrupt"));
    EXPECT_FALSE(fs::exists(temp.file(".prefs.json.tmp.Ab12Cd"))) << "an interrupted save's leftover";

    store.setInt("level", 3);
    // The value is accepted in memory, but the save is refused without a second error line, as the
    // problem was already reported on opening.
    EXPECT_FALSE(store.save());
    EXPECT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(readRawFile(path + "/inside"), "kept");

    // With the obstacle gone the same store can save again, and the level set while it was blocked
    // is written.
    fs::remove_all(path);
    EXPECT_TRUE(store.save());
    EXPECT_EQ(PreferenceStore(path).getInt("level"), 3);
}

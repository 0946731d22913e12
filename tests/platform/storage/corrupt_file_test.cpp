/*
 * Checks that a damaged file is renamed out of the way under the first free name, so that earlier
 * damaged copies are kept. A missing file gives no name, only an error that mentions it.
 */
#include "platform/storage/corrupt_file.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

TEST(CorruptFile, EachDamagedCopyGetsAFreeName) {
    TempFolder temp;
    const std::string path = temp.file("prefs.json");
    const std::string expected[] = {path + ".corrupt", path + ".corrupt.1", path + ".corrupt.2"};
    for (int i = 0; i < 3; ++i) {
        // The file is written anew each round because the move took it away; the numbered text
        // shows later which copy landed where.
        writeRawFile(path, "copy " + std::to_string(i));
        std::string error;
        EXPECT_EQ(moveAsideAsCorrupt(path, &error), expected[i]) << error;
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(readRawFile(expected[i]), "copy " + std::to_string(i));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(CorruptFile, MissingFileIsReported) {
    TempFolder temp;
    std::string error;
    EXPECT_EQ(moveAsideAsCorrupt(temp.file("none"), &error), std::nullopt);
    EXPECT_NE(error.find(temp.file("none")), std::string::npos) << error;
    EXPECT_TRUE(folderEntries(temp.path()).empty());
}

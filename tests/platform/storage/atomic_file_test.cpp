/*
 * Checks that a file write either replaces the target whole or leaves it as it was, and that
 * failures return false with an error naming the path. Each test works in its own temporary folder
 * and lists it afterwards, so a leftover working file would show up as an extra entry.
 */
#include "platform/storage/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/file_size_limit.h"
#include "support/temp_folder.h"

namespace {
using Entries = std::vector<std::string>;
}

TEST(AtomicFile, WritesExactBytesIntoMissingFolders) {
    // The explicit length of 11 keeps the zero bytes at both ends, which a plain C string would
    // cut off.
    const std::string contents[] = {"", "plain text\n", std::string("\0\xFF\x01 binary\0", 11),
                                    std::string(100000, 'x')};
    for (const std::string& content : contents) {
        TempFolder temp;
        const std::string path = temp.file("a/b/c/file.dat");
        std::string error;
        ASSERT_TRUE(writeFileAtomically(path, content, &error)) << error;
        EXPECT_EQ(readRawFile(path), content);
        EXPECT_EQ(readWholeFile(path, &error), content);
        EXPECT_EQ(folderEntries(temp.file("a/b/c")), Entries{"file.dat"});
    }
}

TEST(AtomicFile, ReplacesALongerFileWhole) {
    TempFolder temp;
    const std::string path = temp.file("f.txt");
    // The old file is far longer than the new text, so overwriting it in place would leave old
    // bytes at the end.
    writeRawFile(path, std::string(5000, 'o'));
    ASSERT_TRUE(writeFileAtomically(path, "new", nullptr));
    EXPECT_EQ(readRawFile(path), "new");
    EXPECT_EQ(folderEntries(temp.path()), Entries{"f.txt"});
}

TEST(AtomicFile, WriteThatRunsOutOfSpaceKeepsTheOldFile) {
    SKIP_WITHOUT_FILE_SIZE_LIMITS();
    TempFolder temp;
    const std::string path = temp.file("save.dat");
    writeRawFile(path, "old content");
    std::string error;
    // Starts as true so that only a real failure result can pass the check below.
    bool written = true;
    {
        // The limit of 64 bytes stops the 4096-byte write partway and is lifted at the end of the
        // block, before the results are read.
        FileSizeLimit limit(64);
        written = writeFileAtomically(path, std::string(4096, 'n'), &error);
    }
    EXPECT_FALSE(written);
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(readRawFile(path), "old content");
    EXPECT_EQ(folderEntries(temp.path()), Entries{"save.dat"});
}

TEST(AtomicFile, TargetThatIsAFolderIsLeftAlone) {
    TempFolder temp;
    const std::string path = temp.file("taken");
    // A file inside makes the target a folder that is not empty, and shows that its contents
    // survive.
    writeRawFile(path + "/inside", "keep");
    std::string error;
    EXPECT_FALSE(writeFileAtomically(path, "x", &error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(readRawFile(path + "/inside"), "keep");
    EXPECT_EQ(folderEntries(temp.path()), Entries{"taken"});
}

TEST(AtomicFile, ParentThatIsAFileFailsWithItsName) {
    TempFolder temp;
    writeRawFile(temp.file("plain"), "x");
    std::string error;
    EXPECT_FALSE(writeFileAtomically(temp.file("plain/child.dat"), "x", &error));
    EXPECT_NE(error.find(temp.file("plain")), std::string::npos) << error;
}

TEST(AtomicFile, ReadingAMissingOrUnreadableFileNamesIt) {
    TempFolder temp;
    // The second path is the folder itself: it exists but cannot be read as a file, and must give
    // no value rather than an empty string.
    for (const std::string& path : {temp.file("missing.dat"), temp.path()}) {
        std::string error;
        EXPECT_EQ(readWholeFile(path, &error), std::nullopt) << path;
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
}

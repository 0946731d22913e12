#include "platform/storage/preferences.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "support/temp_folder.h"

TEST(Preferences, ChangesReachTheAttachedFileByTheEndOfTheFrame) {
    TempFolder folder;
    PreferenceStore store(folder.file("prefs.json"));
    Scene scene;
    scene.service<Preferences>().attach(store);
    scene.service<Preferences>().store().setInt("SoundPreference", 0);
    EXPECT_TRUE(store.isDirty());
    scene.frame(0.02f);
    EXPECT_FALSE(store.isDirty());
    EXPECT_EQ(PreferenceStore(folder.file("prefs.json")).getInt("SoundPreference", 1), 0);
}

// The store's folder is kept from it by a file, then by a folder in the file's own place: two
// different errors, each as lasting as a full disk, and root cannot write through either.
TEST(Preferences, AFailingSaveIsRetriedLessAndLessOftenAndEachErrorLoggedOnce) {
    TempFolder folder;
    const std::string path = folder.file("prefs/prefs.json");
    writeRawFile(folder.file("prefs"), "a file where the folder should be");
    PreferenceStore store(path);
    Scene scene;
    scene.service<Preferences>().attach(store);
    auto run = [&scene](double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5); ++i) scene.frame(0.1f);
    };
    LogCapture log;
    store.setInt("MusicPreference", 0);
    run(120);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find(path), std::string::npos) << log.errors()[0];
    EXPECT_TRUE(store.isDirty());

    std::filesystem::remove(folder.file("prefs"));
    std::filesystem::create_directories(path);
    run(120);
    EXPECT_EQ(log.errors().size(), 2u) << "a new error is reported once too";

    // By now the retries are a minute apart: freeing the path is not seen on the next frame.
    std::filesystem::remove(path);
    run(1);
    EXPECT_TRUE(store.isDirty());
    EXPECT_FALSE(std::filesystem::exists(path));
    run(Preferences::kMaxRetryDelay);
    EXPECT_FALSE(store.isDirty());
    EXPECT_EQ(PreferenceStore(path).getInt("MusicPreference", 1), 0);
    EXPECT_EQ(store.getInt("MusicPreference", 1), 0);
    EXPECT_EQ(log.errors().size(), 2u);
}

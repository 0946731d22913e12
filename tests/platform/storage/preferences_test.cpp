#include "platform/storage/preferences.h"

#include <gtest/gtest.h>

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

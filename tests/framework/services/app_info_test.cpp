/*
 * Starts a scene holding one AppInfo and checks that its links are completed with their ids at the
 * first frame and not again later.
 */
#include "framework/services/app_info.h"

#include <gtest/gtest.h>

#include "platform/core/scene.h"

using VelmoEngine::Scripts::Services::AppInfo;

TEST(AppInfo, BeginAppendsEachIdToItsLinksOnceAndLeavesTheRestAsAuthored) {
    Scene scene;
    auto& info = scene.createNode("AppInfo").addComponent<AppInfo>();
    info.AppStoreId = "id42";
    info.PlayStoreBundleId = "com.example.herd";
    info.FacebookId = "herdpage";
    info.TwitterName = "herdgame";
    // Copied before the scene starts, so the expected links are built from the values as they were
    // before any id was added.
    const AppInfo authored = info;
    scene.start();
    scene.frame(0.02f);
    // A second frame would expose repeated appending, such as a link ending in "id42id42".
    scene.frame(0.02f);

    EXPECT_EQ(info.AppStoreBaseLink, authored.AppStoreBaseLink + "id42");
    EXPECT_EQ(info.AppstoreShareLink, authored.AppstoreShareLink + "id42");
    EXPECT_EQ(info.PlayStoreBaseLink, authored.PlayStoreBaseLink + "com.example.herd");
    EXPECT_EQ(info.PlaystoreShareLink, authored.PlaystoreShareLink + "com.example.herd");
    EXPECT_EQ(info.FacebookBaseLink, authored.FacebookBaseLink + "herdpage");
    EXPECT_EQ(info.TwitterBaseLink, authored.TwitterBaseLink + "herdgame");
    // Fields that take no id have to keep their placeholder text.
    EXPECT_EQ(info.AppName, "[YOUR_APP_NAME]");
    EXPECT_EQ(info.AppstoreHomepage, "[YOUR_APPSTORE_PUBLISHER_LINK]");
    EXPECT_EQ(info.PlaystoreHomepage, "[YOUR_GOOGLEPLAY_PUBLISHER_NAME]");
    EXPECT_EQ(info.SupportEmail, "[YOUR_SUPPORT_EMAIL]");
    EXPECT_EQ(info.AppStoreId, "id42");
}

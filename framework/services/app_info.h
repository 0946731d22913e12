#pragma once
#include <string>

#include "framework/tools/persistent_singleton.h"

namespace VelmoEngine::Scripts::Services {

// The app's store and social links for share and rate controls. The publisher authors the ids
// and the link prefixes; onBegin appends each id to its prefixes once.
class AppInfo : public Tools::PersistentSingleton<AppInfo> {
public:
    COMPONENT_CLONE(AppInfo)

    std::string AppName = "[YOUR_APP_NAME]";
    std::string AppStoreId = "[YOUR_APPSTORE_ID]";
    std::string PlayStoreBundleId = "[YOUR_BUNDLE_ID]";
    // Placeholders for the publisher to replace.
    std::string AppStoreBaseLink = "store-one://apps.example.com/app/id";
    std::string PlayStoreBaseLink = "store-two://apps.example.com/details?id=";
    std::string AppstoreShareLink = "https://store-one.example.com/app/id";
    std::string PlaystoreShareLink = "https://store-two.example.com/details?id=";
    std::string AppstoreHomepage = "[YOUR_APPSTORE_PUBLISHER_LINK]";
    std::string PlaystoreHomepage = "[YOUR_GOOGLEPLAY_PUBLISHER_NAME]";
    std::string FacebookId = "[YOUR_FACEBOOK_PAGE_ID]";
    std::string TwitterName = "[YOUR_TWITTER_PAGE_NAME]";
    std::string SupportEmail = "[YOUR_SUPPORT_EMAIL]";
    std::string FacebookBaseLink = "https://social-one.example.com/";
    std::string TwitterBaseLink = "https://social-two.example.com/";

    void onBegin() override;
};

}  // namespace VelmoEngine::Scripts::Services

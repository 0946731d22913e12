/*
 * Completes the authored link prefixes in place by appending ids, so a second onBegin would append
 * them twice.
 */
#include "framework/services/app_info.h"

namespace VelmoEngine::Scripts::Services {

void AppInfo::onBegin() {
    AppStoreBaseLink += AppStoreId;
    AppstoreShareLink += AppStoreId;
    PlayStoreBaseLink += PlayStoreBundleId;
    PlaystoreShareLink += PlayStoreBundleId;
    FacebookBaseLink += FacebookId;
    TwitterBaseLink += TwitterName;
}

}  // namespace VelmoEngine::Scripts::Services

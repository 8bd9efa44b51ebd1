/*
 * Starts the platform services behind guards, so that a repeated call returns early. Social and
 * video ads keep their flags here, while the store step asks StoreManager for its own state.
 */
#include "services/ShopServices.h"

#include "engine/Platform/DeviceInfo.h"
#include "services/Social/FBHelper.h"
#include "services/Social/RatePrompt.h"
#include "services/Social/ReelcastClipsHelper.h"
#include "services/Social/TwitterHelper.h"
#include "services/Store/Products.h"
#include "services/Store/StoreManager.h"

namespace ZellCore::ShopServices {

namespace {
bool socialStarted = false, videoStarted = false;
}

void StartSocial() {
    if (socialStarted) return;
    socialStarted = true;
    Social::TwitterHelper::Available = Quenby::Platform::DeviceInfo::OSMajorVersion > 4;
    Social::RatePrompt::Init(Social::RatePrompt::AppStoreId);
    // From OS 6 on this returns without making a session, since posts then go through the compose
    // sheet.
    Quenby::APIs::Facebook::FBHelper::Init(FacebookAppId);
}

void StartVideoAds() {
    if (videoStarted) return;
    videoStarted = true;
    Quenby::APIs::Reelcast::ReelcastClipsHelper::Init();
}

void StartStore() {
    if (Store::StoreManager::IsInitialised()) return;
    // The product list has to be in place before the request that follows.
    Store::StoreManager::Init(Store::Products::All());
    Store::StoreManager::RequestProducts();
}

void Start() {
    StartSocial();
    StartVideoAds();
    StartStore();
}

}  // namespace ZellCore::ShopServices

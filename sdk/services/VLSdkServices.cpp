/*
 * Wires the SDK together at start by filling the session's service slots and choosing the adapters
 * for the game service, fetching and the store. The adapters are set only where none is present,
 * so a caller can put its own in first. The private session's result buffers are made here too.
 */
#include "sdk/services/VLSdkServices.h"

#include "sdk/navigation/VLSessionDialogs.h"
#include "sdk/globalnav/VLRootControllerFactory.h"
#include "sdk/embedded/VLEmbeddedServices.h"
#include "sdk/network/VLProtocolServices.h"
#include "sdk/padnav/VLPadRootController.h"
#include "sdk/services/VLAchievementBuffer.h"
#include "sdk/services/VLAnalyticsSession.h"
#include "sdk/services/VLFetchAdapter.h"
#include "sdk/services/VLGameCenterSession.h"
#include "sdk/services/VLPlatformGameKit.h"
#include "sdk/services/VLPlatformStoreKit.h"
#include "sdk/services/VLStoreKitHandling.h"
#include "sdk/pulltab/VLPullTabFactory.h"
#include "sdk/session/VLPrivateSession.h"
#include "sdk/views/VLToolkitWindow.h"

void VLInstallSdkServices() {
    auto& services = VLSessionServices::current();
    if (!VLGameKit::current()) VLGameKit::current() = std::make_shared<VLPlatformGameKit>();
    // These slots are replaced on every call, unlike the game-service adapter above.
    services.analytics = std::make_shared<VLAnalyticsSession>();
    services.gameCenter = std::make_shared<VLGameCenterSession>();
    services.storeKit = std::make_shared<VLStoreKitBridge>();
    services.gameCenterPostManager = []() -> std::shared_ptr<VLGameCenterPostService> {
        // Looked up at each call rather than captured, so the post manager follows the session
        // that is current then.
        auto gc = VLGameCenterSession::shared();
        return gc ? gc->_gcPostManagerShared() : nullptr;
    };
}

void VLInstallAllServices() {
    VLProtocolServices::install();
    VLInstallSdkServices();
    if (!VLServiceFetch::current()) VLServiceFetch::current() = std::make_shared<VLFetchAdapter>();
    // The transaction handler joins the queue only in its constructor, so the queue has to be set
    // before the handler is first used.
    if (!VLSKPaymentQueue::defaultQueue()) VLSKPaymentQueue::defaultQueue() = std::make_shared<VLPlatformPaymentQueue>();
    VLToolkitWindow::install();
    VLInstallEmbeddedServices();
    VLInstallRootControllerFactory();
    VLInstallPadNav();
    VLSessionDialogs::install();
    VLInstallPullTab();
}

// Each call replaces all three buffers. postOffer casts offerBuffer_ back to VLOffersBuffer, so
// another type put here would make it drop offers silently.
void VLPrivateSession::setupBuffers() {
    achievementBuffer_ = std::make_shared<VLAchievementBuffer>();
    offerBuffer_ = std::make_shared<VLOffersBuffer>();
    leaderboardBuffer_ = std::make_shared<VLLeaderboardBuffer>();
}

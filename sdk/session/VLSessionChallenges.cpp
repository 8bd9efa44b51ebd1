// Challenges, the result dialog, location and the common form fields of the session.
#include "platform/host/RunLoop.h"
#include "sdk/core/VLBuildKeys.h"
#include "sdk/core/VLFailure.h"
#include "sdk/core/VLLog.h"
#include "sdk/core/VLUrl.h"
#include "sdk/data/VLDataStore.h"
#include "sdk/session/VLPrivateSession.h"

// The ID is percent-encoded before it joins the query, so a character such as "&" inside it cannot
// start a new parameter. An empty result means the finished URL failed the validity check, and the
// caller has to handle that.
std::optional<std::string> VLPrivateSession::startChallengeURLForChallengeId(const std::string& challengeId) {
    std::string url = VLServerConfig::pageBase() + "challenge_start?challengeID=" + VLUrl::percentEncode(challengeId);
    if (!VLUrl::isValidUrl(url)) return std::nullopt;
    return url;
}

// Takes both IDs from the link's query and returns the page to open. With challengeID=42 and
// gameConfigID=7 it stores "42" and "7" and returns the challenge_start URL for 42. A link lacking
// either parameter raises.
std::optional<std::string> VLPrivateSession::notifyStartChallengeWithUrlString(const std::string& url) {
    auto params = paramDictionaryFromUrlString(url);
    if (!params || !params->count("challengeID") || !params->count("gameConfigID"))
        VLRaise("no challenge ID or game config at startChallengeWithUrlString " + url);
    const std::string& id = params->at("challengeID");
    auto start = startChallengeURLForChallengeId(id);
    if (!start) VLRaise("No challenge URL back from startChallengeURLForChallengeId:");
    // Stored only once the start URL exists, so a failure above leaves the previously saved
    // challenge in place. notifyStartChallengeConfirmed later reads the config, and the result
    // methods read the ID.
    auto& store = VLDataStore::sharedInstance();
    store.setValue("challengeid", id);
    store.setValue("challengeconfig", params->at("gameConfigID"));
    store.writeToFile();
    return start;
}

// Second half of the start: the SDK's UI is taken down before the delegate hears of the challenge.
// The config comes from the data store, so notifyStartChallengeWithUrlString must have saved one
// earlier.
void VLPrivateSession::notifyStartChallengeConfirmed() {
    deactivateVelluminUI();
    resetVelluminPullTabState();
    if (delegate_ && delegate_->implementsChallengeStarted()) {
        auto config = VLDataStore::sharedInstance().stringForKey("challengeconfig");
        if (!config) VLRaise("no game config stored at notifyStartChallengeConfirmed");
        delegate_->challengeStartedWithGameConfig(*config);
    } else {
        VLLog("*** You need to implement challengeStartedWithGameConfig: in the session delegate for challenge support! ***");
    }
}

void VLPrivateSession::showDialog(const VLDialogDescription& description) {
    auto& services = VLSessionServices::current();
    if (!services.makeDialog) {
        VLLog("[VLPrivateSession] no dialog host: dialog not shown");
        return;
    }
    VLDialogParameters p;
    p.uiDescription = description;
    p.parentView = getTopApplicationWindow();
    p.delegate = this;
    modalViewController_ = services.makeDialog(p);
}

// Needs a saved challenge ID, otherwise it raises. Without a dialog the result is posted at once;
// with one it waits in pendingResult_ until modalViewController receives the button press, and
// dialogState_ tells that method which question was asked.
void VLPrivateSession::postChallengeResultForLastChallenge(double result, bool withDialog) {
    if (!VLDataStore::sharedInstance().stringForKey("challengeid"))
        VLRaise("[VLPrivateSession] postChallengeResultForLastChallenge no saved challenge ID");
    pendingResult_ = result;
    if (!withDialog) {
        postChallengeResult(result, false);
        return;
    }
    auto theming = VLSessionServices::current().theming;
    if (!theming) VLRaise("Unable to show Vellumin UI - The theme is not setup");
    // The session's theme has to be made current before the descriptions below are built from it.
    if (currentTheme_) theming->setCurrentTheme(*currentTheme_);
    // A missing reachability object counts as offline here, so the player gets the one-button
    // dialog.
    if (reachability_ && reachability_->currentReachabilityStatus() != 0) {
        dialogState_ = 2;
        showDialog(theming->uiDescriptionForTwoButtonDialog(
            "Challenge Results", "You have completed a challenge. Would you like to view the results?", "Yes", "No"));
    } else {
        dialogState_ = 3;
        showDialog(theming->uiDescriptionForOneButtonDialog(
            "Challenge Results",
            "Thank you for completing the challenge. Please start this game again when you have an Internet connection in "
            "order to post your results.",
            "OK"));
    }
}

void VLPrivateSession::modalViewController(VLModalViewController* dialog, const std::string& buttonId) {
    if (dialog) dialog->removeViewFromSuperview();
    if (dialog == modalViewController_.get()) {
        // The dialog may still be running the call that led here, so it is not destroyed on the
        // spot. The empty task holds the last reference and releases it on a later turn of the
        // main run loop. The pointer is shared because the stored task must be copyable.
        std::shared_ptr<VLModalViewController> gone(std::move(modalViewController_));
        Platform::RunLoop::Main().PerformAfter(0, [gone] {});
    }
    if (!rootViewController_) ensureNotTopWindowDelegate();
    // Each case resets the state to 0 before it acts, so a dialog opened by that action can set
    // its own state without having it overwritten.
    switch (dialogState_) {
        case 0: VLRaise("[VLPrivateSession] idle dialog state at buttonPressedWithId");
        case 1:
            dialogState_ = 0;
            if (buttonId == "okbutton") activateMainUIOnTabId("profiletab");
            return;
        case 2:
            dialogState_ = 0;
            if (buttonId == "button1") {
                postChallengeResult(pendingResult_, true);
                return;
            }
            // "No" declines only the viewing: the result is still posted, just as after "OK" in
            // state 3, and the delegate is told that the UI has gone.
            [[fallthrough]];
        default:
            dialogState_ = 0;
            postChallengeResult(pendingResult_, false);
            if (delegate_ && delegate_->implementsUiDeactivated()) delegate_->velluminUiDeactivated();
    }
}

void VLPrivateSession::postChallengeResult(double result, bool startUi) {
    auto id = VLDataStore::sharedInstance().stringForKey("challengeid");
    if (!id) VLRaise("[VLPrivateSession] no saved challenge ID on postChallengeResult");
    std::string resultText = formatReal(result);
    // The signature covers the same result text that goes into the URL, followed by the app ID and
    // the key. Formatting the number differently in either place would make the two disagree.
    std::string sig = signatureForString(resultText + appId_.value_or("") + secretKey_);
    std::string url = VLServerConfig::pageBase() + "challenge_result?challengeID=" + VLUrl::percentEncode(*id) +
                      "&result=" + resultText + "&sig=" + sig;
    // With the UI, the result travels as the URL opened on the challenges tab and nothing is
    // queued; otherwise the URL goes to the post manager.
    if (startUi) {
        activateMainUIOnTabId("challengestab", url);
        return;
    }
    if (!VLUrl::isValidUrl(url)) VLRaise("[VLPrivateSession] postChallengeResult didn't get a URL from (an invalid result URL)");
    auto& services = VLSessionServices::current();
    if (!postManager_ || !services.makeNullPost) {
        VLLog("[VLPrivateSession] no post manager: challenge result not queued");
        return;
    }
    postManager_->scheduleDataForPost(services.makeNullPost(url));
}

void VLPrivateSession::startLocationManager() {
    // Created on first use and kept, so later calls only restart the updates.
    if (!locationManager_) {
        locationManager_ = std::make_unique<Platform::LocationManager>();
        locationManager_->DesiredAccuracyMetres = 1000;
        locationManager_->OnUpdate = [this](const Platform::Coordinate& c) { locationManagerDidUpdateToLocation(c); };
    }
    if (!locationManager_) VLRaise("Location manager invalid");
    locationManager_->StartUpdatingLocation();
}

// The manager and the last coordinate stay, so forms can still carry that position after updates
// stop.
void VLPrivateSession::stopLocationManager() {
    if (locationManager_) locationManager_->StopUpdatingLocation();
}

void VLPrivateSession::locationManagerDidUpdateToLocation(const Platform::Coordinate& location) { currentLocation_ = location; }

bool VLPrivateSession::locationServicesAvailable() const {
    return locationManager_ && Platform::LocationManager::LocationServicesEnabled();
}

void VLPrivateSession::addCommonFieldsToFormModel(VLValue::Dictionary& form) {
    // Tests whether a position has been received, not its value, so a latitude of 0 is still sent
    // as a number.
    if (locationServicesAvailable() && currentLocation_) {
        form["vellumin-latitude"] = currentLocation_->Latitude;
        form["vellumin-longitude"] = currentLocation_->Longitude;
    } else {
        form["vellumin-latitude"] = "unavailable";
        form["vellumin-longitude"] = "unavailable";
    }
    form["_spring_security_remember_me"] = "true";
}

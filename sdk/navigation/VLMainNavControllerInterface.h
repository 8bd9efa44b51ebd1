#pragma once
// What a page controller and the router ask of the container that shows the SDK's pages (the pull-tab overlay, or
// one of the full edition's containers). Optional operations have empty defaults, so a container answers only
// what it needs. Animation codes: 0 none (used with no-stack-push), 1 forward, 4 backward, 5 the page leaves to
// the left.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/themes/VLTheming.h"

class VLUIDescription;
class VLGenericTableViewController;
namespace VLPageUI {
class VLModalViewDelegate;
}

class VLMainNavControllerInterface {
public:
    virtual ~VLMainNavControllerInterface() = default;

    virtual void genericTableViewControllerFailedToLoadPage(VLGenericTableViewController* page) = 0;
    virtual void genericTableViewControllerLoadedPage(VLGenericTableViewController* page) = 0;
    virtual void displayIncomingPushNotice(const std::string& alert, const std::string& url, const std::string& tab) = 0;
    virtual void loadUiDescription() = 0;
    // Only the tablet container acts on it; the others report it as not implemented.
    virtual void activateWithDefaultTabId(const std::string& tab, const std::optional<std::string>& url, bool loginRequired);
    virtual void activateGlobalNavUiAsGuest(bool guest, const std::string& tab, const std::string& url) = 0;
    virtual void activateGlobalNavUiAsGuest(bool guest, const std::string& tab) = 0;
    virtual void activateBasicNavUiWithTab(bool tab) = 0;
    virtual void activateBasicNavUiWithTab(bool tab, const std::string& url) = 0;
    void pushView(std::shared_ptr<VLUIDescription> page, const std::optional<std::string>& tab, int animation) {
        pushView(std::move(page), tab, animation, false);
    }
    virtual void pushView(std::shared_ptr<VLUIDescription> page, const std::optional<std::string>& tab, int animation,
                          bool noStackPush) = 0;
    virtual void popViewWithAnimation(int animation) = 0;
    // Picker types: 0 photo library, 1 camera, 2 saved photos album.
    virtual void initiateImagePickerWithType(int type, const std::string& url, const VLRectF& rect, const void* view) = 0;
    virtual void initiateSendSMSMessage(const std::string& body, const std::vector<std::string>& recipients) = 0;
    virtual void initiateAffiliateRedirect(const std::string& url) = 0;
    virtual std::shared_ptr<VLUIDescription> currentDisplayedUiDescription() = 0;
    virtual void clearTopTableSelection() = 0;
    virtual void blockUserInput(bool block) = 0;
    virtual void displayDialogWithUiDescription(std::shared_ptr<VLUIDescription> dialog, VLPageUI::VLModalViewDelegate* delegate) = 0;
    virtual std::optional<std::string> tabUrlStringForTabId(const std::string&) { return std::nullopt; }
    // The form posted from the page is forgotten once its answer arrives.
    virtual void removeUrlStringFromFormModel(const std::string&) {}

    // ---- optional ----
    virtual void genericTableViewControllerGotTouchPoint(float x, float y, VLGenericTableViewController* page, const void* view) {}
    virtual void genericTableViewControllerGotBackNav() {}
    virtual void prefetchUrlLoaded() {}
    virtual void noPrefetchUrlsToLoad() {}
    // After a page arrived: the container's own page is reloaded, unless it is the page that arrived (that would
    // fetch it again on every arrival).
    virtual void loadUiDescriptionAfterArrivalOf(const std::string&) { loadUiDescription(); }
    // The pull tab's banner settings: taken from each arrival of a newsfeed page, and the height they give one of
    // its lite banner rows (nothing: the skin's height).
    virtual void takeBannerOverridesFromPage(const VLUIDescription&) {}
    virtual std::optional<float> liteBannerRowHeight(const VLUIDescription&, int) { return std::nullopt; }
};

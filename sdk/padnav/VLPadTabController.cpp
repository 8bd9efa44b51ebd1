// The pad tab controller's state, view and pad bar.
#include "sdk/padnav/VLPadTabController.h"

#include "sdk/data/VLJson.h"

#include "platform/host/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"
#include "sdk/core/VLBuildKeys.h"
#include "sdk/core/VLLog.h"
#include "sdk/data/VLDataStore.h"
#include "sdk/login/VLLoginHandler.h"
#include "sdk/network/VLFetchManager.h"
#include "sdk/protocol/VLUIDescription.h"
#include "sdk/views/VLSkinnedItemRenderer.h"

using Json = VLJson;
using Platform::UI::Animation;
using Platform::UI::AffineTransform;
using Platform::UI::Rect;
using Platform::UI::Size;

// The shorter constructors add one default at a time: no URL, then login required, then bar
// position 1.
VLPadTabController::VLPadTabController(const std::optional<std::string>& tab) : VLPadTabController(tab, std::nullopt) {}

VLPadTabController::VLPadTabController(const std::optional<std::string>& tab, const std::optional<std::string>& url)
    : VLPadTabController(tab, url, true) {}

VLPadTabController::VLPadTabController(const std::optional<std::string>& tab, const std::optional<std::string>& url, bool loginRequired)
    : VLPadTabController(tab, url, 1, loginRequired) {}

// Only records state; no view exists until loadView runs, which reads the tab and launch URLs
// stored here.
VLPadTabController::VLPadTabController(const std::optional<std::string>& tab, const std::optional<std::string>& url, int tabPosition,
                                       bool loginRequired) {
    useSinglePopover_ = true;
    // Room set aside up front, not a limit: the stack may still grow past 25.
    popoverInfoStack_.reserve(25);
    currentPadTabPosition_ = tabPosition;
    defaultTabId_ = tab;
    recreatePopoverPostOrientation_ = false;
    urlPostOrientation_.reset();
    if (tab) VLDataStore::sharedInstance().logUsageDataForTabActivated(*tab);
    if (loginRequired) {
        // A URL that needs a login waits for the full UI. If loadView ends up with the basic one,
        // it shows the splash page and leaves this URL waiting.
        launchUrlStringMainNav_ = url;
    } else {
        // The flag makes activationModeIsFull choose the basic UI when loadView asks, provided the
        // network is reachable.
        if (url && url->find("logout") != std::string::npos) VLLoginHandler::sharedInstance().setIsFirstUiActivationToday(true);
        launchUrlStringBasicNav_ = url;
    }
}

// The alive flag is cleared before anything else, so that work queued by later and animation
// callbacks do nothing, even while the members are still being torn down.
VLPadTabController::~VLPadTabController() {
    *alive_ = false;
    Platform::NotificationCenter::Default().RemoveObserver(this);
    // The callback is dropped first, so a redirect that finishes late cannot call into this
    // object.
    if (redirectViewController_) redirectViewController_->setRedirectDidComplete(nullptr);
    redirectViewController_.reset();
    blockUiViewController_.reset();
    smsViewController_.reset();
    if (mainView_) mainView_->RemoveFromSuperview();
    clearAllPopoversAndTellClient(true);
    if (pickerPopover_) pickerPopover_->Dismiss(false);
    for (auto& s : shown_) retire(std::move(s.page));
    shown_.clear();
    // The view tree or a running touch may hold the bars a little longer, and their delegate is a
    // plain pointer to this object.
    if (leftBarView_) leftBarView_->setDelegate(nullptr);
    if (outgoingBarView_) outgoingBarView_->setDelegate(nullptr);
}

// Runs work on the main loop unless the controller has gone by then. The weak pointer covers a
// destroyed controller and the flag one whose destructor is running; in both cases the work is
// silently dropped.
void VLPadTabController::later(std::function<void()> work, int64_t ticks) {
    std::weak_ptr<bool> alive = alive_;
    Platform::RunLoop::Main().PerformAfter(ticks, [alive, work = std::move(work)] {
        if (auto a = alive.lock(); a && *a) work();
    });
}

// A page the fetch manager already holds is reused with its data. If it holds none, or something
// other than a page, a new one is made for the URL.
std::shared_ptr<VLUIDescription> VLPadTabController::pageForUrl(const std::string& url) {
    if (auto held = std::dynamic_pointer_cast<VLUIDescription>(VLFetchManager::sharedInstance().serverDataForURL(url))) return held;
    return std::make_shared<VLUIDescription>(url, 10, 0);
}

// Decides between full and basic UI, and changes state as it does. With the network reachable, the
// first activation of the day or a missing login cookie gives basic and clears the
// first-activation flag. With a valid cookie the next call then gives full. Reachability 0 gives
// full whatever the login state.
bool VLPadTabController::activationModeIsFull() {
    auto& login = VLLoginHandler::sharedInstance();
    if ((login.isFirstUiActivationToday() || !login.hasValidLoginCookie()) && VLViewServices::current().reachabilityStatus() != 0) {
        login.setIsFirstUiActivationToday(false);
        return false;
    }
    // Set only for a full answer; after a basic one the callers decide the flag themselves.
    uiHasBeenActivated_ = true;
    return true;
}

// ---- view ----

void VLPadTabController::loadView() {
    VLNavControllerBase::loadView();
    mainView_ = std::make_shared<Platform::UI::View>();
    mainView_->SetOpaque(false);
    mainView_->SetCenter({0, 0});
    mainView_->SetTransform(AffineTransform::MakeRotation(VLViewServices::current().workaroundTransformAngle()));
    // The main view hangs in the top window, not in the controller's own view, so the destructor
    // has to remove it itself.
    Platform::UI::Window::Top().AddSubview(mainView_);

    auto button = std::make_shared<VLEventButton>();
    button->AddTarget([this](Platform::UI::Control& sender, unsigned) { do_bigButton(&sender); }, Platform::UI::ControlEventTouchUpInside);
    button->SetAlpha(1);
    // A plain pointer: the button is owned by mainView_ as its subview and is valid for as long as
    // it stays there.
    bigButton_ = button.get();
    mainView_->AddSubview(button);

    auto& center = Platform::NotificationCenter::Default();
    const void* fetcher = &VLFetchManager::sharedInstance();
    // The bar's own page is not known yet: this observer hears every fetch notification.
    center.AddObserver(this, currentUIDescription_ ? currentUIDescription_->_url() : std::string(), fetcher,
                       [this](const Platform::Notification& n) { fetchUpdateNotification(n); });

    std::optional<std::string> launch;
    if (activationModeIsFull()) {
        useNavBarWithLeftSkin("padnav_left", "padnav_bottom");
        VLFetchManager::sharedInstance().attemptToPrefetchTabs();
        // The full UI prefers the main launch URL, then the basic one, then the default tab's
        // href. A launch URL is cleared once taken, so it opens only once.
        if (launchUrlStringMainNav_) {
            launch = launchUrlStringMainNav_;
            launchUrlStringMainNav_.reset();
        } else if (launchUrlStringBasicNav_) {
            launch = launchUrlStringBasicNav_;
            launchUrlStringBasicNav_.reset();
        } else {
            launch = defaultTabUrlString();
        }
        loadUiDescription();
    } else {
        useNavBarWithLeftSkin("padnav_basic_left", "padnav_basic_bottom");
        if (launchUrlStringBasicNav_) {
            launch = launchUrlStringBasicNav_;
            launchUrlStringBasicNav_.reset();
        } else {
            // The default tab's page is looked up now in the full UI's skins, because the basic
            // bar's skin is the one loaded. It is kept for the switch to the full UI, and the
            // splash page is shown meanwhile.
            if (!launchUrlStringMainNav_ && defaultTabId_) {
                auto& theming = VLTheming::sharedInstance();
                launchUrlStringMainNav_ = defaultTabUrlStringInSkin(theming.getSkinDescription("padnav_left", false));
                if (!launchUrlStringMainNav_)
                    launchUrlStringMainNav_ = defaultTabUrlStringInSkin(theming.getSkinDescription("padnav_bottom", false));
            }
            launch = VLServerConfig::pageBase() + "splash.cuid";
            requestSplashScreenBanner();
        }
    }
    if (launch)
        center.AddObserver(this, *launch, fetcher, [this](const Platform::Notification& n) { fetchUpdateNotification(n); });
    if (launch) {
        if (launch->empty() || launch->find("://") == std::string::npos) {
            VLLog("[VLPadTabController] unable to generate URL from %s in loadView", launch->c_str());
        } else {
            auto page = pageForUrl(*launch);
            // Without a default tab there is nothing to push the page under, so none is left
            // pending.
            if (defaultTabId_) pendingUIDescription_ = page;
        }
    }
    isFirstPageOfSession_ = true;
}

void VLPadTabController::viewDidLoad() {
    // The system's rotation is not re-run here: the main view takes the session's transform as it is built.
    if (defaultTabId_ && pendingUIDescription_) later([this] { delayedViewDidLoad(); });
}

void VLPadTabController::delayedViewDidLoad() {
    // Both are tested again because the default tab may have been reset since the call was queued,
    // for example by do_bigButton.
    if (defaultTabId_ && pendingUIDescription_) pushView(pendingUIDescription_, defaultTabId_, 0);
}

void VLPadTabController::viewDidUnload() { blockUiViewController_.reset(); }

bool VLPadTabController::shouldAutorotateToInterfaceOrientation(int orientation) {
    return VLTheming::sharedInstance().shouldAutorotateToInterfaceOrientationStockAnswer(orientation);
}

// ---- bar ----

void VLPadTabController::redrawBar(VLSkinnedView* bar) {
    // Null is accepted so that callers can pass leftBarView_.get() without testing it.
    if (!bar) return;
    bar->SetNeedsDisplay();
    ++barRedraws_;
}

void VLPadTabController::showBarByPosition() {
    if (!leftBarView_) return;
    // Only position 1 shows the bar. An unknown position is logged and leaves the visibility
    // unchanged.
    switch (currentPadTabPosition_) {
    case 1: leftBarView_->SetHidden(false); break;
    case 0:
    case 2: leftBarView_->SetHidden(true); break;
    default: VLLog("[VLPadTabController] unknown pad tab position %d in useNavBarWith...", currentPadTabPosition_);
    }
}

void VLPadTabController::setPadTabPosition(int position) {
    if (position == currentPadTabPosition_) return;
    currentPadTabPosition_ = position;
    showBarByPosition();
}

// Replaces the bar and slides the two past each other. The old one moves to outgoingBarView_ and
// stays there until animationDidStop sees "barview". Only the left skin is used. mainView_ must
// exist, so loadView has to come first.
void VLPadTabController::useNavBarWithLeftSkin(const std::string& left, const std::string&) {
    std::optional<Json> element;
    // If the bar's page already has its data, the new bar starts with it; otherwise it starts from
    // an empty element until the fetch arrives.
    if (currentUIDescription_ && currentUIDescription_->dataAvailable()) element = currentUIDescription_->flatUIElement();
    leftBarSkin_.reset();
    // There is room for one outgoing bar, so one still sliding out from an earlier change is taken
    // away at once.
    if (outgoingBarView_) outgoingBarView_->RemoveFromSuperview();
    outgoingBarView_ = leftBarView_;
    leftBarView_.reset();
    leftBarSkin_ = VLTheming::sharedInstance().getSkinDescription(left);

    auto bar = std::make_shared<VLSkinnedView>(element.value_or(Json::object()), leftBarSkin_, Rect::Null(), VLFormModel{}, true);
    bar->set_badgesEnabled(true);
    bar->setDelegate(this);
    // The new bar shows the default tab as pressed, so callers settle defaultTabId_ before they
    // call.
    bar->setDepressedButton(defaultTabId_);
    leftBarView_ = bar;
    Size size = bar->SizeThatFits({});
    bar->SetFrame({0, 0, size.Width, size.Height});
    mainView_->AddSubview(bar);
    // Fits the main view to the new bar's size, so it must follow the assignment to leftBarView_.
    updateMainViewShouldIntercept(false, false);
    showBarByPosition();

    // The start position is set before Begin so that it is not animated itself. For a bar 90 wide,
    // the new one then slides from -90 to 0 while the old one goes from 0 to -90.
    bar->SetTransform(AffineTransform::MakeTranslation(-size.Width, 0));
    Animation::Begin("barview");
    Animation::SetDelegate([this, alive = std::weak_ptr<bool>(alive_)](const std::string& id, bool finished, void* context) {
        if (auto a = alive.lock(); a && *a) animationDidStop(id, finished, context);
    });
    bar->SetTransform(AffineTransform::Identity());
    if (outgoingBarView_)
        outgoingBarView_->SetTransform(AffineTransform::MakeTranslation(-outgoingBarView_->SizeThatFits({}).Width, 0));
    Animation::Commit();
}

// Only the left bar's skin is kept, so with isLeft false the search logs and finds nothing.
std::optional<Json> VLPadTabController::skinItemForId(const std::string& id, bool isLeft) {
    const Json* items = isLeft && leftBarSkin_ && leftBarSkin_->is_object() && leftBarSkin_->contains("items") ? &(*leftBarSkin_)["items"] : nullptr;
    if (!items || !items->is_array()) {
        VLLog("[VLPadTabController] no items in skin");
        return std::nullopt;
    }
    for (const auto& item : *items)
        if (item.is_object() && item.contains("id") && item["id"] == id) return item;
    return std::nullopt;
}

std::optional<Json> VLPadTabController::skinItemForId(const std::string& id, const std::optional<Json>& skin) {
    if (!skin) {
        VLLog("[VLPadTabController] no skin in skinItemForId:inSkin:");
        return std::nullopt;
    }
    if (!skin->is_object() || !skin->contains("items") || !(*skin)["items"].is_array()) {
        VLLog("[VLPadTabController] no items in skin in skinItemForId:inSkin:");
        return std::nullopt;
    }
    // The first item with the id wins, and a copy is returned, so the result does not depend on
    // the skin staying loaded.
    for (const auto& item : (*skin)["items"])
        if (item.is_object() && item.contains("id") && item["id"] == id) return item;
    return std::nullopt;
}

std::optional<Json> VLPadTabController::skinObjectForKey(const std::string& key, const std::string& id, bool isLeft) {
    auto item = skinItemForId(id, isLeft);
    if (!item || !item->contains(key)) return std::nullopt;
    return (*item)[key];
}

std::optional<Json> VLPadTabController::skinObjectForKey(const std::string& key, const std::string& id, const std::optional<Json>& skin) {
    auto item = skinItemForId(id, skin);
    if (!item || !item->contains(key)) return std::nullopt;
    return (*item)[key];
}

// Finds a URL only while the bar is at position 1. Elsewhere it returns nothing, and
// activateWithDefaultTabId then asks the full skins. A href of "home.cuid" is joined directly to
// the page base.
std::optional<std::string> VLPadTabController::tabUrlStringForTabId(const std::string& tab) {
    auto href = skinObjectForKey("href", tab, currentPadTabPosition_ == 1);
    if (!href || !href->is_string()) return std::nullopt;
    return VLServerConfig::pageBase() + href->get<std::string>();
}

std::optional<std::string> VLPadTabController::tabUrlStringForTabId(const std::string& tab, const std::optional<Json>& skin) {
    auto href = skinObjectForKey("href", tab, skin);
    if (!href || !href->is_string()) return std::nullopt;
    return VLServerConfig::pageBase() + href->get<std::string>();
}

std::optional<std::string> VLPadTabController::defaultTabUrlString() {
    if (!defaultTabId_) return std::nullopt;
    return tabUrlStringForTabId(*defaultTabId_);
}

std::optional<std::string> VLPadTabController::defaultTabUrlStringInSkin(const std::optional<Json>& skin) {
    if (!defaultTabId_) {
        VLLog("[VLPadTabController] no default tab ID set in defaultTabUrlStringInSkin");
        return std::nullopt;
    }
    return tabUrlStringForTabId(*defaultTabId_, skin);
}

// With lazy set, a call that would not change the back button skips the redraw; otherwise the bar
// is always redrawn.
void VLPadTabController::setBackButtonDisabled(bool disabled, bool lazy) {
    if (!leftBarView_) return;
    bool isDisabled = leftBarView_->disabledItem() == std::optional<std::string>("backbutton");
    if (disabled) {
        if (lazy && isDisabled) return;
        leftBarView_->setDisabledItem("backbutton");
    } else {
        if (lazy && !isDisabled) return;
        // The empty id replaces "backbutton", so no button is left disabled by this method.
        leftBarView_->setDisabledItem(std::string());
    }
    redrawBar(leftBarView_.get());
}

// Sets how much of the screen the main view takes. Intercepting, it covers 768 by 1024, so a touch
// beside the bar reaches the big button. Otherwise it shrinks to the bar, and touches elsewhere go
// to what lies beneath.
void VLPadTabController::updateMainViewShouldIntercept(bool intercept, bool opaque) {
    if (!mainView_ || !bigButton_) return;
    Size bar = leftBarView_ ? leftBarView_->SizeThatFits({}) : Size{};
    if (intercept) {
        mainView_->SetFrame({0, 0, 768, 1024});
        if (leftBarView_) leftBarView_->SetFrame({0, 0, bar.Width, bar.Height});
        bigButton_->SetFrame(mainView_->Bounds());
    } else {
        Rect b = mainView_->Bounds();
        // The size is set through the bounds because the main view may be rotated. Under a quarter
        // turn, bounds of 80 by 600 read back as a frame of 600 by 80, and the frame set below
        // then changes only the origin.
        mainView_->SetBounds({b.X, b.Y, bar.Width, bar.Height});
        bool status = VLTheming::sharedInstance().statusBarSkinInTheme();
        Platform::UI::Point origin{0, 0};
        // The origin depends on the orientation and on whether the full UI is active. In
        // orientation 2 before activation, a bar 100 wide and 600 high goes to x 668, y 424.
        // Orientations not listed stay at 0, 0.
        switch (VLViewServices::current().currentDeviceOrientation()) {
        case 3: origin = uiHasBeenActivated_ ? Platform::UI::Point{142, 0} : Platform::UI::Point{415, 0}; break;
        case 4:
            origin = uiHasBeenActivated_ ? Platform::UI::Point{0, status ? 924.0f : 932.0f} : Platform::UI::Point{0, 1024 - bar.Width};
            break;
        case 2:
            origin = uiHasBeenActivated_ ? Platform::UI::Point{status ? 668.0f : 676.0f, 398}
                                         : Platform::UI::Point{768 - bar.Width, 1024 - bar.Height};
            break;
        default: break;
        }
        Rect f = mainView_->Frame();
        mainView_->SetFrame({origin.X, origin.Y, f.Width, f.Height});
        bigButton_->SetFrame(mainView_->Bounds());
        if (leftBarView_) leftBarView_->SetFrame(mainView_->Bounds());
    }
    bigButton_->SetBackgroundColor(Platform::UI::Color::FromWhite(0, opaque ? 0.3f : 0));
    // The button goes to the back and the bar to the front, so the bar gets its touches first and
    // the button only the rest.
    mainView_->SendSubviewToBack(bigButton_);
    if (leftBarView_) mainView_->BringSubviewToFront(leftBarView_.get());
}

// Handles a touch that the covering button caught. It drops the selection and closes the popovers;
// if the single touch lies on the bar, it is replayed there, so one tap can close a popover and
// press a tab.
void VLPadTabController::do_bigButton(Platform::UI::View* sender) {
    // Cleared here so that the test after TouchesBegan sees only a press caused by this touch.
    // That press must reach skinnedView before TouchesBegan returns.
    tabViewGotButton_ = false;
    // With the selection cleared, skinnedView does not ignore a replayed press on the tab that was
    // selected.
    selectedTabId_.reset();
    defaultTabId_.reset();
    if (leftBarView_) leftBarView_->setDepressedButton(std::nullopt);
    redrawBar(leftBarView_.get());
    bool closeIntercept = true;
    std::vector<Platform::UI::Touch> touches;
    Platform::UI::Event event;
    if (bigButton_ && bigButton_->lastEndedEvent()) {
        event = *bigButton_->lastEndedEvent();
        touches = event.TouchesForView(sender);
    }
    if (touches.size() != 1 || !leftBarView_) {
        clearAllPopoversAndTellClient(true);
    } else {
        Platform::UI::Point p = touches[0].LocationInView(leftBarView_.get());
        if (!leftBarView_->HitTest(p, &event)) {
            clearAllPopoversAndTellClient(true);
        } else {
            // The client is not told yet, because a replayed press may open the next page straight
            // away.
            clearAllPopoversAndTellClient(false);
            // Holds the bar through the replay, since handling the press may replace leftBarView_.
            auto bar = leftBarView_;
            bar->TouchesBegan(touches, event);
            if (tabViewGotButton_) closeIntercept = false;
            // No button was pressed after all, so the client now gets the notice held back above.
            if (!bar->depressedButton()) tellClientiPadPopoversDeactivated();
        }
    }
    if (closeIntercept)
        updateMainViewShouldIntercept(false, false);
    else
        updateMainViewShouldIntercept(true, true);
}

// Slides the bar out to the left; animationDidStop then runs done. Without a bar it returns at
// once and does not call done.
void VLPadTabController::animatePadBarOutOfViewAndTell(std::function<void()> done) {
    if (!leftBarView_) return;
    Animation::Begin("animatePadBarOutOfView", leftBarView_.get());
    Animation::SetDelegate([this, alive = std::weak_ptr<bool>(alive_)](const std::string& id, bool finished, void* context) {
        if (auto a = alive.lock(); a && *a) animationDidStop(id, finished, context);
    });
    // Stored before the commit so that it is in place when the animation reports its end.
    animateOut_ = std::move(done);
    leftBarView_->SetTransform(AffineTransform::MakeTranslation(-leftBarView_->SizeThatFits({}).Width, 0));
    Animation::Commit();
}

// Finishes the animations by their id; an id not listed here is ignored.
void VLPadTabController::animationDidStop(const std::string& animationId, bool, void*) {
    if (animationId == "barview") {
        if (outgoingBarView_) {
            outgoingBarView_->setDelegate(nullptr);
            outgoingBarView_->RemoveFromSuperview();
        }
        outgoingBarView_.reset();
    } else if (animationId == "animatePadBarOutOfView") {
        if (auto done = std::move(animateOut_)) {
            // A moved-from function is in an unspecified state, so it is emptied explicitly. A
            // second stop then finds nothing to run.
            animateOut_ = nullptr;
            // The session's second stage may release this controller: it runs on the next turn, as a perform.
            Platform::RunLoop::Main().PerformAfter(0, std::move(done));
        }
    } else if (animationId == "rearrangePopovers") {
        // The top popover's start rectangle is shifted by the distance of the last rearrangement.
        // With a shift of -40, a start at x 300 becomes 260.
        if (lastPopoverAdded_ && lastPopoverShift_ != 0 && !popoverInfoStack_.empty()) {
            auto& top = popoverInfoStack_.back();
            if (!top.popover) {
                VLLog("[VLPadTabController] no currentRectValue in animationDidStop...");
                return;
            }
            top.startrect = top.startrect.Offset(lastPopoverShift_, 0);
        }
    }
}

// Passes on only a change of state: two calls in a row tell the client once. The buffer is updated
// even when no session operation is set.
void VLPadTabController::tellClientiPadPopoversActivated() {
    if (!popoversActivatedBuffer_) {
        if (session().tellClientiPadPopoversActivated) session().tellClientiPadPopoversActivated(true);
    }
    popoversActivatedBuffer_ = true;
}

// The counterpart of tellClientiPadPopoversActivated: silent unless an activation came before it,
// so the client does not hear of a closing without an opening.
void VLPadTabController::tellClientiPadPopoversDeactivated() {
    if (popoversActivatedBuffer_) {
        if (session().tellClientiPadPopoversActivated) session().tellClientiPadPopoversActivated(false);
    }
    popoversActivatedBuffer_ = false;
}

/*
 * Builds and lays out the full-screen global navigation UI: a root view turned to the device
 * orientation, skinned bars in portrait and landscape versions, and a 320-wide page between them.
 * The constructor only files the launch URL and starts listening for reachability; loadView, run
 * on the first call of view(), chooses basic or global navigation, makes the matching bars and
 * pushes the first page. The theme's status bar choice is read once there and afterwards decides
 * bar frames, page frame and parent view alike. Rotation and keyboard notices lay the same views
 * out again through pageFrame. Tab URLs come from the navigation bar skins held at the time, so
 * those must be set before a tab is looked up.
 */
#include "sdk/globalnav/VLGlobalNavController.h"

#include "sdk/data/VLJson.h"

#include "platform/ui/Window.h"
#include "sdk/core/VLBuildKeys.h"
#include "sdk/core/VLLog.h"
#include "sdk/globalnav/VLGlobalNavServices.h"
#include "sdk/network/VLFetchManager.h"
#include "sdk/protocol/VLUIDescription.h"
#include "sdk/themes/VLTheming.h"
#include "sdk/views/VLSkinnedItemRenderer.h"
#include "sdk/views/VLViewServices.h"

using Platform::UI::Rect;

namespace {
constexpr unsigned FlexibleSize = Platform::UI::FlexibleWidth | Platform::UI::FlexibleHeight;
// Orientations 3 and 4 are landscape; every other value, an unknown one included, is laid out as
// portrait.
bool isLandscape(int orientation) { return orientation == 3 || orientation == 4; }

// Status bars and banners are clear over a theme background, else in the table colour.
std::optional<Platform::UI::Color> barBackground() {
    auto& theming = VLTheming::sharedInstance();
    if (theming.backgroundImageInTheme()) return Platform::UI::Color::Clear();
    auto c = theming.getMasterConfigTableBackgroundColour();
    return c ? std::optional(VLUIConvert::color(*c)) : std::nullopt;
}
}  // namespace

// ---- creation and teardown ----

VLGlobalNavController::VLGlobalNavController(std::string defaultTabId, std::optional<std::string> url, bool loginRequired) {
    // The URL is filed under the navigation it belongs to, and loadView picks it up later. Without
    // a required login, a missing URL or one containing "logout" also marks this as the day's
    // first activation, which makes loadView choose basic navigation unless the reachability
    // status is 0. With no URL at all, that path ends at the splash page.
    defaultTabId_ = std::move(defaultTabId);
    if (loginRequired) {
        launchUrlStringMainNav_ = std::move(url);
    } else {
        if (!url || url->find("logout") != std::string::npos) VLGlobalNavServices::current().setIsFirstUiActivationToday(true);
        launchUrlStringBasicNav_ = std::move(url);
    }
    Platform::NotificationCenter::Default().AddObserver(this, "VelluminNetworkReachabilityChangedNotification", nullptr,
                                                        [this](const Platform::Notification&) { reachabilityChanged(); });
    VLGlobalNavServices::current().logUsageDataForTabActivated(*defaultTabId_);
}

// The flag is cleared first, so work queued with later() does nothing even if it comes up while
// the teardown is still under way. The observers hold a plain pointer to this controller and have
// to be removed before it is gone. The incoming page is told with willDealloc before its view
// leaves the screen.
VLGlobalNavController::~VLGlobalNavController() {
    *alive_ = false;
    setPrimaryViewControllerNil();
    if (incomingViewController_) {
        incomingViewController_->willDealloc();
        incomingViewController_->view()->RemoveFromSuperview();
    }
    redirectViewController_.reset();
    smsViewController_.reset();
    Platform::NotificationCenter::Default().RemoveObserver(this);
    if (modalViewController_) modalViewController_->removeViewFromSuperview();
    if (view_) view_->RemoveFromSuperview();
}

// The queued work holds only a weak reference to the flag, so it neither keeps the controller
// alive nor runs after it: once the controller is destroyed the lock fails, and during destruction
// the flag reads false.
void VLGlobalNavController::later(std::function<void()> work, int64_t ticks) {
    std::weak_ptr<bool> alive = alive_;
    Platform::RunLoop::Main().PerformAfter(ticks, [alive, work = std::move(work)] {
        if (auto a = alive.lock(); a && *a) work();
    });
}

// A cached answer is used only if it really is a page description. A cache miss and cached data of
// another type both fail the cast, and a new description is made for the URL.
std::shared_ptr<VLUIDescription> VLGlobalNavController::pageForUrl(const std::string& url) {
    auto cached = std::dynamic_pointer_cast<VLUIDescription>(VLFetchManager::sharedInstance().serverDataForURL(url));
    return cached ? cached : std::make_shared<VLUIDescription>(url, 10, 0);
}

// ---- geometry ----

bool VLGlobalNavController::landscape() const { return isLandscape(VLViewServices::current().currentDeviceOrientation()); }

bool VLGlobalNavController::statusBarTheme() const { return statusBarTheme_; }

// The page always keeps its 320 width, and the bars fill the rest of the 480 points. In landscape
// with a status bar theme that is 115 for the status bar, 320 for the page and 45 for the
// navigation bar; without one, a 160 wide navigation bar stands to the left of the page. In
// portrait the page starts at the top. With the keyboard out only the height shrinks, to 265 or
// 159.
Rect VLGlobalNavController::pageFrame() const {
    if (!landscape()) return {0, 0, 320, keyboardIsOut_ ? 265.0f : 320.0f};
    return {statusBarTheme_ ? 115.0f : 160.0f, 0, 320, keyboardIsOut_ ? 159.0f : 320.0f};
}

// With a status bar theme the content goes into the container, which lies over the background
// image. The root view is dereferenced otherwise, so it must exist before this is called.
Platform::UI::View& VLGlobalNavController::pageParent() const { return statusBarTheme_ && containerView_ ? *containerView_ : *view_; }

// Gives nothing until the current page has its data; the bar builders then start from an empty
// object instead.
std::optional<VLJson> VLGlobalNavController::barElement() const {
    if (currentUIDescription_ && currentUIDescription_->dataAvailable()) return currentUIDescription_->flatUIElement();
    return std::nullopt;
}

void VLGlobalNavController::placeRootView(bool inLandscape) {
    // The order matters: the frame read below is the box around the bounds after the turn, so
    // transform and bounds must both be set first. With a quarter turn, bounds of 480 x 320 give a
    // frame of 320 x 480 and a centre of (160, 240), which puts the box's corner at the window's
    // origin.
    view_->SetTransform(Platform::UI::AffineTransform::MakeRotation(VLViewServices::current().workaroundTransformAngle()));
    view_->SetBounds(inLandscape ? Rect{0, 0, 480, 320} : Rect{0, 0, 320, 480});
    // The turned view covers the window from its origin.
    Rect turned = view_->Frame();
    view_->SetCenter({turned.Width / 2, turned.Height / 2});
}

// ---- view ----

const std::shared_ptr<Platform::UI::View>& VLGlobalNavController::view() {
    if (!view_) loadView();
    return view_;
}

void VLGlobalNavController::loadView() {
    // A second call must not get through, as it would register the observers again. The view is
    // assigned early on, so calls of view() made further down get the view under construction and
    // do not start another load.
    if (view_) return;
    VLNavControllerBase::loadView();
    auto& theming = VLTheming::sharedInstance();
    auto& session = VLGlobalNavServices::current();
    // Kept for the life of the view: the bars are built for this answer, and the page frame has to
    // go on matching them.
    statusBarTheme_ = theming.statusBarSkinInTheme();
    bool inLandscape = landscape();
    Rect bounds = inLandscape ? Rect{0, 0, 480, 320} : Rect{0, 0, 320, 480};
    view_ = std::make_shared<Platform::UI::View>(bounds);
    placeRootView(inLandscape);
    view_->SetAutoresizingMask(FlexibleSize);
    bool background = theming.backgroundImageInTheme();
    if (statusBarTheme_) {
        // The image goes in before the container, so that it lies beneath the bars and everything
        // else added later.
        if (background) setBackgroundImageForView(*view_);
        containerView_ = std::make_shared<Platform::UI::View>(bounds);
        containerView_->SetAutoresizingMask(FlexibleSize);
        containerView_->SetBackgroundColor(Platform::UI::Color::Clear());
        containerView_->SetOpaque(false);
        view_->AddSubview(containerView_);
    } else if (!background) {
        view_->SetBackgroundColor(barBackground());
    }

    auto& center = Platform::NotificationCenter::Default();
    center.AddObserver(this, "", &VLFetchManager::sharedInstance(), [this](const Platform::Notification& n) { fetchUpdateNotification(n); });
    center.AddObserver(this, "VL_KeyboardWillAppear", nullptr, [this](const Platform::Notification& n) { keyboardWillAppearNotification(n); });
    center.AddObserver(this, "VL_KeyboardWillDisappear", nullptr,
                       [this](const Platform::Notification& n) { keyboardWillDisappearNotification(n); });

    // Global navigation is used straight away if the day's first activation is over and the login
    // cookie is valid, and also, whatever the cookie says, if the reachability status is 0.
    // Otherwise basic navigation is shown and the first activation is marked as done, so that a
    // later load with a valid cookie can take the global branch.
    if ((!session.isFirstUiActivationToday() && session.hasValidLoginCookie()) || VLViewServices::current().reachabilityStatus() == 0) {
        uiHasBeenActivated_ = true;
    } else {
        session.setIsFirstUiActivationToday(false);
    }

    if (!uiHasBeenActivated_) {
        if (statusBarTheme_) {
            // Here the status bar takes the whole 160 points below the page, from 320 to 480. The
            // banner added next covers its lowest 45, because it goes into the root view above the
            // container.
            useStatusBarWithPortraitSkin("basicstatusbar_portrait", {0, 320, 320, 160}, "basicstatusbar_landscape");
            useLandscapeBasicNavBannerWithPortraitSkin("basicnav_portrait", "basicnav_landscape");
        } else {
            useNavBarWithPortraitSkin("basicnav_portrait", "basicnav_landscape");
        }
        showBackgroundImage(false);
    } else {
        // The navigation bar has to be made before the status bar, because making it throws away
        // any status bars there are.
        useNavBarWithPortraitSkin("globalnav_portrait", "globalnav_landscape");
        if (statusBarTheme_) useStatusBarWithPortraitSkin("globalstatusbar_portrait", {0, 320, 320, 115}, "globalstatusbar_landscape");
        showBackgroundImage(true);
        VLFetchManager::sharedInstance().attemptToPrefetchTabs();
    }
    showBarsForOrientation();

    std::optional<std::string> url;
    if (!uiHasBeenActivated_) {
        if (launchUrlStringBasicNav_) {
            // Launch URLs are taken out as they are used, so each opens a page just once.
            url = std::exchange(launchUrlStringBasicNav_, std::nullopt);
        } else {
            if (!launchUrlStringMainNav_) {
                // The main navigation's URL is worked out now for use after the splash page. The
                // global skins are named explicitly because the navigation bar skins held at this
                // point are the basic ones, or not set at all with a status bar theme. The
                // landscape skin is asked only if the portrait one has no link for the default
                // tab.
                launchUrlStringMainNav_ = defaultTabUrlStringInSkin(theming.getSkinDescription("globalnav_portrait", false));
                if (!launchUrlStringMainNav_)
                    launchUrlStringMainNav_ = defaultTabUrlStringInSkin(theming.getSkinDescription("globalnav_landscape", false));
            }
            url = VLServerConfig::pageBase() + "splash.cuid";
            requestSplashScreenBanner();
        }
    } else {
        if (launchUrlStringMainNav_)
            url = std::exchange(launchUrlStringMainNav_, std::nullopt);
        else if (launchUrlStringBasicNav_)
            url = std::exchange(launchUrlStringBasicNav_, std::nullopt);
        else
            url = defaultTabUrlString();
        loadUiDescription();
    }
    // Without a URL, for example when the skin has no link for the default tab, a null page is
    // pushed.
    pushView(url ? pageForUrl(*url) : nullptr, defaultTabId_, 0);
    isFirstPageOfSession_ = true;
}

// Both versions of a bar exist side by side, and turning only changes which one is hidden. Bars
// that the current navigation does not have are passed over.
void VLGlobalNavController::showBarsForOrientation() {
    bool l = landscape();
    for (auto& [portrait, land] : {std::pair{portraitNavBarView_.get(), landscapeNavBarView_.get()},
                                   std::pair{portraitStatusBarView_.get(), landscapeStatusBarView_.get()}}) {
        if (land) land->SetHidden(!l);
        if (portrait) portrait->SetHidden(l);
    }
}

// Does nothing until setBackgroundImageForView has made the image view; the flag chooses between
// the theme's global and basic picture.
void VLGlobalNavController::showBackgroundImage(bool global) {
    auto& theming = VLTheming::sharedInstance();
    if (imageView_ && theming.backgroundImageInTheme()) imageView_->SetImage(VLUIConvert::image(theming.getBackgroundImageForTheme(global)));
}

bool VLGlobalNavController::shouldAutorotateToInterfaceOrientation(int orientation) {
    return VLTheming::sharedInstance().shouldAutorotateToInterfaceOrientationStockAnswer(orientation);
}

void VLGlobalNavController::willRotateToInterfaceOrientation(int, double) {
    // The push notice's dialog turns with the session's orientation notifications, which follow this call.
}

void VLGlobalNavController::didRotateFromInterfaceOrientation(int) {
    // Before the view is loaded there is nothing to turn, and loadView reads the orientation
    // itself.
    if (!view_) return;
    std::optional<Platform::UI::Point> offset;
    // The scroll position is taken before anything is resized and put back once the page has its
    // new frame, so that the user stays at the same place in the table.
    if (primaryViewController_) offset = primaryViewController_->tableView().ContentOffset();
    bool l = landscape();
    placeRootView(l);
    // With a status bar theme the navigation bars belong to global navigation, so they stay hidden
    // until that has been activated; without one they are shown in both kinds of navigation.
    bool showNav = !statusBarTheme_ || uiHasBeenActivated_;
    if (landscapeNavBarView_) landscapeNavBarView_->SetHidden(!(l && showNav));
    if (portraitNavBarView_) portraitNavBarView_->SetHidden(!(!l && showNav));
    redrawBars(l ? landscapeNavBarView_.get() : portraitNavBarView_.get(), nullptr);
    if (statusBarTheme_) {
        if (landscapeStatusBarView_) landscapeStatusBarView_->SetHidden(!l);
        if (portraitStatusBarView_) portraitStatusBarView_->SetHidden(l);
        redrawBars(l ? landscapeStatusBarView_.get() : portraitStatusBarView_.get(), nullptr);
    }
    if (primaryViewController_) primaryViewController_->view()->SetFrame(pageFrame());
    showBackgroundImage(uiHasBeenActivated_);
    if (primaryViewController_) {
        if (offset) primaryViewController_->tableView().SetContentOffset(*offset);
        primaryViewController_->view()->SetNeedsDisplay();
    }
    view_->SetNeedsDisplay();
}

void VLGlobalNavController::keyboardWillAppearNotification(const Platform::Notification& n) {
    // Set even when there is no page yet, so that pageFrame gives the short height to a page
    // placed while the keyboard is out.
    keyboardIsOut_ = true;
    if (!primaryViewController_) return;
    // The table is shortened before it scrolls, so the row is brought into the part the keyboard
    // leaves free. A notice lacking the row or the section only resizes the page.
    primaryViewController_->view()->SetFrame(pageFrame());
    auto row = n.Integer("row"), section = n.Integer("section");
    if (row && section)
        primaryViewController_->tableView().ScrollToRow({int(*section), int(*row)}, Platform::UI::TableViewScrollPosition(0), true);
}

void VLGlobalNavController::keyboardWillDisappearNotification(const Platform::Notification&) {
    keyboardIsOut_ = false;
    if (primaryViewController_) primaryViewController_->view()->SetFrame(pageFrame());
}

void VLGlobalNavController::reachabilityChanged() {
    if (view_) view_->SetNeedsDisplay();
}

// ---- bars ----

void VLGlobalNavController::redrawBars(VLSkinnedView* a, VLSkinnedView* b) {
    if (a) a->SetNeedsDisplay();
    if (b) b->SetNeedsDisplay();
}

// Replaces the navigation bars for a change of skin. The old bars are taken off the screen before
// their references are dropped, since the parent view holds on to its subviews. The skins set here
// are also the ones skinItemForId searches, so changing the bars changes which tabs can be found.
void VLGlobalNavController::useNavBarWithPortraitSkin(const std::string& portrait, const std::string& landscapeName) {
    Json element = barElement().value_or(Json::object());
    for (auto* bar : {portraitNavBarView_.get(), landscapeNavBarView_.get(), portraitBasicNavBannerView_.get(),
                      landscapeBasicNavBannerView_.get()})
        if (bar) bar->RemoveFromSuperview();
    if (statusBarTheme_)
        for (auto* bar : {portraitStatusBarView_.get(), landscapeStatusBarView_.get()})
            if (bar) bar->RemoveFromSuperview();
    navBarPortraitSkin_.reset();
    navBarLandscapeSkin_.reset();
    // The status bars go as well, so a caller that wants them must call
    // useStatusBarWithPortraitSkin after this method and not before it.
    portraitStatusBarView_.reset();
    landscapeStatusBarView_.reset();
    landscapeBasicNavBannerView_.reset();
    portraitNavBarView_.reset();
    landscapeNavBarView_.reset();

    auto& theming = VLTheming::sharedInstance();
    navBarPortraitSkin_ = theming.getSkinDescription(portrait, false);
    navBarLandscapeSkin_ = theming.getSkinDescription(landscapeName, false);
    // With a status bar theme the bar is the last 45 of the 480 points, as 435 + 45 = 480, leaving
    // 115 between page and bar for the status bar. Without one it takes all 160 points the page
    // leaves, below the page in portrait and to its left in landscape.
    Rect portraitFrame = statusBarTheme_ ? Rect{0, 435, 320, 45} : Rect{0, 320, 320, 160};
    Rect landscapeFrame = statusBarTheme_ ? Rect{435, 0, 45, 320} : Rect{0, 0, 160, 320};
    auto make = [&](const VLJsonHolder& skin, Rect frame) {
        auto bar = std::make_shared<VLSkinnedView>(element, skin, frame, nullptr, true);
        bar->set_badgesEnabled(true);
        bar->setDelegate(this);
        // The default tab starts out pressed, matching the page loadView opens.
        bar->setDepressedButton(defaultTabId_);
        return bar;
    };
    landscapeNavBarView_ = make(navBarLandscapeSkin_, landscapeFrame);
    portraitNavBarView_ = make(navBarPortraitSkin_, portraitFrame);
    Platform::UI::View& parent = pageParent();
    parent.AddSubview(portraitNavBarView_);
    parent.AddSubview(landscapeNavBarView_);
    bool l = landscape();
    landscapeNavBarView_->SetHidden(!l);
    portraitNavBarView_->SetHidden(l);
}

// Only the portrait frame is passed in, because its height differs: 160 with basic navigation, 115
// with global navigation, where the navigation bar needs the last 45. The landscape bar is 115
// wide in both.
void VLGlobalNavController::useStatusBarWithPortraitSkin(const std::string& portrait, const Rect& portraitRect,
                                                         const std::string& landscapeName) {
    Json element = barElement().value_or(Json::object());
    for (auto* bar : {portraitStatusBarView_.get(), landscapeStatusBarView_.get()})
        if (bar) bar->RemoveFromSuperview();
    portraitStatusBarView_.reset();
    landscapeStatusBarView_.reset();
    auto& theming = VLTheming::sharedInstance();
    statusBarPortraitSkin_ = theming.getSkinDescription(portrait, false);
    statusBarLandscapeSkin_ = theming.getSkinDescription(landscapeName, false);
    landscapeStatusBarView_ = std::make_shared<VLSkinnedView>(element, statusBarLandscapeSkin_, Rect{0, 0, 115, 320}, nullptr, true);
    portraitStatusBarView_ = std::make_shared<VLSkinnedView>(element, statusBarPortraitSkin_, portraitRect, nullptr, true);
    Platform::UI::View& parent = containerView_ ? *containerView_ : *view_;
    for (auto& bar : {portraitStatusBarView_, landscapeStatusBarView_}) {
        bar->setDelegate(this);
        parent.AddSubview(bar);
    }
    auto colour = barBackground();
    portraitStatusBarView_->SetBackgroundColor(colour);
    landscapeStatusBarView_->SetBackgroundColor(colour);
    bool l = landscape();
    landscapeStatusBarView_->SetHidden(!l);
    portraitStatusBarView_->SetHidden(l);
}

void VLGlobalNavController::useLandscapeBasicNavBannerWithPortraitSkin(const std::string& portrait, const std::string& landscapeName) {
    Json element = barElement().value_or(Json::object());
    for (auto* bar : {portraitBasicNavBannerView_.get(), landscapeBasicNavBannerView_.get()})
        if (bar) bar->RemoveFromSuperview();
    portraitBasicNavBannerView_.reset();
    landscapeBasicNavBannerView_.reset();
    auto& theming = VLTheming::sharedInstance();
    navBannerBasicLandscapeSkin_ = theming.getSkinDescription(landscapeName, false);
    navBannerBasicPortraitSkin_ = theming.getSkinDescription(portrait, false);
    landscapeBasicNavBannerView_ =
        std::make_shared<VLSkinnedView>(element, navBannerBasicLandscapeSkin_, Rect{435, 0, 45, 320}, nullptr, true);
    portraitBasicNavBannerView_ = std::make_shared<VLSkinnedView>(element, navBannerBasicPortraitSkin_, Rect{0, 435, 320, 45}, nullptr, true);
    // Neither banner has to be hidden for the other orientation, because it then lies outside the
    // root's bounds: the landscape one starts at x = 435 while portrait is 320 wide, and the
    // portrait one at y = 435 while landscape is 320 high.
    view_->AddSubview(landscapeBasicNavBannerView_);
    view_->AddSubview(portraitBasicNavBannerView_);
    auto colour = barBackground();
    landscapeBasicNavBannerView_->SetBackgroundColor(colour);
    portraitBasicNavBannerView_->SetBackgroundColor(colour);
}

void VLGlobalNavController::setBackButtonDisabled(bool disabled, bool lazy) {
    // The back button is on the status bar if the theme has one, else on the navigation bar.
    VLSkinnedView* portrait = statusBarTheme_ ? portraitStatusBarView_.get() : portraitNavBarView_.get();
    VLSkinnedView* land = statusBarTheme_ ? landscapeStatusBarView_.get() : landscapeNavBarView_.get();
    bool isDisabled = portrait && portrait->disabledItem() == "backbutton";
    // A lazy call returns if the button is already in the wanted state, which saves a redraw; a
    // call that is not lazy always sets and redraws. The portrait bar answers for both, as the two
    // are changed together below. Without a portrait bar the button counts as enabled.
    if (disabled ? (lazy && isDisabled) : (lazy && !isDisabled)) return;
    for (auto* bar : {portrait, land})
        if (bar) {
            bar->setDisabledItem(std::string(disabled ? "backbutton" : ""));
            bar->SetNeedsDisplay();
        }
}

void VLGlobalNavController::setBackgroundImageForView(Platform::UI::View& view) {
    if (!VLTheming::sharedInstance().backgroundImageInTheme()) return;
    Rect b = view.Bounds();
    // The image view starts without a picture; showBackgroundImage supplies it once the kind of
    // navigation is known.
    imageView_ = std::make_shared<Platform::UI::ImageView>(Rect{0, 0, b.Width, b.Height});
    imageView_->SetAutoresizingMask(FlexibleSize);
    view.AddSubview(imageView_);
}

// ---- skin lookups ----

std::optional<VLJson> VLGlobalNavController::skinItemForId(const std::string& id, bool) {
    // Both skins are required although only the portrait one is searched. With a status bar theme,
    // basic navigation sets neither, so a lookup then logs this and finds nothing.
    if (!navBarPortraitSkin_ || !navBarLandscapeSkin_) {
        VLLog("[VLGlobalNavController] need both skins set in skinItemForId");
        return std::nullopt;
    }
    // The portrait skin holds every tab, whichever orientation asks.
    return skinItemForId(id, navBarPortraitSkin_.optional());
}

std::optional<VLJson> VLGlobalNavController::skinItemForId(const std::string& id, const std::optional<Json>& skin) {
    if (!skin) {
        VLLog("[VLGlobalNavController] No skin specified to search for item");
        return std::nullopt;
    }
    // The skin is checked step by step, so one that is not an object, or whose items are missing
    // or not a list, ends in the log line and an empty answer.
    const Json* items = skin->is_object() && skin->contains("items") ? &(*skin)["items"] : nullptr;
    if (!items || !items->is_array()) {
        VLLog("[VLGlobalNavController] no items in skin");
        return std::nullopt;
    }
    // The first item with the id wins, and items without a string id are skipped. An unknown id
    // gives an empty answer without a log line.
    for (const Json& item : *items)
        if (const std::string* i = VLJsonRead::string(&item, "id"); i && *i == id) return item;
    return std::nullopt;
}

std::optional<VLJson> VLGlobalNavController::skinObjectForKey(const std::string& key, const std::string& itemId, bool forPortrait) {
    auto item = skinItemForId(itemId, forPortrait);
    if (!item || !item->is_object() || !item->contains(key)) return std::nullopt;
    return (*item)[key];
}

std::optional<VLJson> VLGlobalNavController::skinObjectForKey(const std::string& key, const std::string& itemId,
                                                                      const std::optional<Json>& skin) {
    auto item = skinItemForId(itemId, skin);
    if (!item || !item->is_object() || !item->contains(key)) return std::nullopt;
    return (*item)[key];
}

std::optional<std::string> VLGlobalNavController::tabUrlStringForTabId(const std::string& tab) {
    auto href = skinObjectForKey("href", tab, !landscape());
    if (!href || !href->is_string()) return std::nullopt;
    // The link is appended to the page base as it stands, so skins have to give paths relative to
    // that base.
    return VLServerConfig::pageBase() + href->get<std::string>();
}

// Searches the skin it is given and not the one on screen, which lets loadView find a global tab
// while the basic bars are showing.
std::optional<std::string> VLGlobalNavController::tabUrlStringForTabId(const std::string& tab, const std::optional<Json>& skin) {
    auto href = skinObjectForKey("href", tab, skin);
    if (!href || !href->is_string()) return std::nullopt;
    return VLServerConfig::pageBase() + href->get<std::string>();
}

std::optional<std::string> VLGlobalNavController::defaultTabUrlString() {
    if (!defaultTabId_) {
        VLLog("[VLGlobalNavController] no default tab ID set in defaultTabUrlString");
        return std::nullopt;
    }
    return tabUrlStringForTabId(*defaultTabId_);
}

std::optional<std::string> VLGlobalNavController::defaultTabUrlStringInSkin(const std::optional<Json>& skin) {
    if (!defaultTabId_) {
        VLLog("[VLGlobalNavController] no default tab ID set in defaultTabUrlStringInSkin");
        return std::nullopt;
    }
    return tabUrlStringForTabId(*defaultTabId_, skin);
}

// Gives the link as the skin has it, without the page base that defaultTabUrlStringInSkin puts in
// front. A link that is missing or not a string gives nothing.
std::optional<std::string> VLGlobalNavController::defaultTabPathStringInSkin(const std::optional<Json>& skin) {
    if (!defaultTabId_) {
        VLLog("[VLGlobalNavController] no default tab ID set in defaultTabUrlStringInSkin");
        return std::nullopt;
    }
    auto href = skinObjectForKey("href", *defaultTabId_, skin);
    if (!href || !href->is_string()) return std::nullopt;
    return href->get<std::string>();
}

/*
 * Runs one table page described by a VLUIDescription. The constructor takes the page as it is if
 * its data is there, or else puts up a progress view and queues a fetch, whose answer comes in
 * through fetchUpdateNotification and pageArrived. Rows are read from the description, and their
 * look and height from the theme. A tapped row, a redirect or a confirmed dialog leads to
 * openUrlString, which flips form switches in place or sends a VLTableLink out a moment later.
 * Work queued through later() and the refresh timer checks the alive_ flag, which the destructor
 * lowers first.
 */
#include "sdk/navigation/VLGenericTableViewController.h"

#include "sdk/data/VLJson.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/host/HostClock.h"
#include "platform/userdata/ImagePicker.h"
#include "sdk/core/VLLog.h"
#include "sdk/data/VLValueJson.h"
#include "sdk/navigation/VLAddressBookUtils.h"
#include "sdk/network/VLFetchManager.h"
#include "sdk/protocol/VLUIDescription.h"
#include "sdk/themes/VLTheming.h"
#include "sdk/views/VLSkinnedItemRenderer.h"
#include "sdk/views/VLViewServices.h"

using Platform::UI::IndexPath;
using Platform::UI::Rect;
using Json = VLJson;

namespace {
// A string shorter than the prefix does not match, as compare() then sees just the characters that
// are there.
bool tableLinkBeginsWith(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }
}  // namespace

// ---- the table ----

void VLGenericTableView::TouchesBegan(const std::vector<Platform::UI::Touch>& touches, const Platform::UI::Event& event) {
    // A new touch starts with a clean slate: a drag taken over during the last one no longer
    // swallows moves.
    isTouching_ = true;
    dragTaken_ = false;
    // The start is kept in window coordinates, which do not shift when the table scrolls under the
    // finger.
    if (!touches.empty()) dragStart_ = touches.front().WindowLocation;
    for (auto r : recognizers_) r->TouchesBegan(touches, event);
    TableView::TouchesBegan(touches, event);
}
void VLGenericTableView::TouchesMoved(const std::vector<Platform::UI::Touch>& touches, const Platform::UI::Event& event) {
    if (dragTaken_) return;
    // The handler is offered the start and the current point of the drag, and returns true to take
    // it over. Recognisers and the base table are then told the touch was cancelled, so they do
    // not go on to treat it as a swipe, scroll or tap, and dragTaken_ silences the moves that
    // follow.
    if (dragHandler_ && !touches.empty() && dragHandler_(dragStart_, touches.front().WindowLocation)) {
        dragTaken_ = true;
        VLGenericTableView::TouchesCancelled(touches, event);
        return;
    }
    TableView::TouchesMoved(touches, event);
}
void VLGenericTableView::TouchesEnded(const std::vector<Platform::UI::Touch>& touches, const Platform::UI::Event& event) {
    // The cancel sent when the drag was taken over has already closed this touch for the
    // recognisers and the base table, so its end is not passed on.
    if (dragTaken_) {
        dragTaken_ = false;
        return;
    }
    isTouching_ = false;
    // A recogniser's action may take recognisers away.
    for (auto r : std::vector(recognizers_)) r->TouchesEnded(touches);
    TableView::TouchesEnded(touches, event);
}
void VLGenericTableView::TouchesCancelled(const std::vector<Platform::UI::Touch>& touches, const Platform::UI::Event& event) {
    isTouching_ = false;
    for (auto r : recognizers_) r->TouchesCancelled();
    TableView::TouchesCancelled(touches, event);
}
// Recognisers are matched by address. The page's destructor passes null where no swipe recognisers
// were made, and that removes nothing.
void VLGenericTableView::removeGestureRecognizer(const Platform::UI::SwipeGestureRecognizer* recognizer) {
    std::erase_if(recognizers_, [recognizer](const auto& r) { return r.get() == recognizer; });
}

void VLEventButton::TouchesBegan(const std::vector<Platform::UI::Touch>& touches, const Platform::UI::Event& event) {
    // The event is stored before the base class handles the touch, because a touch-down target
    // such as do_dimmingButton reads it back through lastBeganEvent().
    lastBeganEvent_ = event;
    Button::TouchesBegan(touches, event);
}
void VLEventButton::TouchesEnded(const std::vector<Platform::UI::Touch>& touches, const Platform::UI::Event& event) {
    lastEndedEvent_ = event;
    Button::TouchesEnded(touches, event);
}

// ---- creation ----

VLGenericTableViewController::VLGenericTableViewController(std::shared_ptr<VLUIDescription> page, VLFormModel formModel,
                                                           VLMainNavControllerInterface* navController,
                                                           std::optional<std::string> progressSkin,
                                                           std::optional<std::string> progressSkinNoBack, bool backBar) {
    tableView_ = std::make_shared<VLGenericTableView>(Rect{}, Platform::UI::TableViewStyle::Plain);
    tableView_->SetAutoresizingMask(Platform::UI::FlexibleWidth | Platform::UI::FlexibleHeight);
    tableView_->SetContentMode(Platform::UI::ContentMode::Redraw);
    setBackgroundForTableView();
    auto& theming = VLTheming::sharedInstance();
    tableView_->SetSeparatorStyle(Platform::UI::TableViewCellSeparatorStyle(theming.getMasterConfigTableSeparatorStyle()));
    if (auto c = theming.getMasterConfigTableItemSeparatorColor()) tableView_->SetSeparatorColor(VLUIConvert::color(*c));
    tableView_->SetSectionHeaderHeight(float(theming.getMasterConfigTableHeaderHeight()));
    // The table holds plain pointers to this page from here on; the destructor and willDealloc
    // clear both.
    tableView_->SetDataSource(this);
    tableView_->SetDelegate(this);
    initGestureHandling();

    // Without a page the table is set up but stays empty: no observer, no fetch and no navigation
    // controller.
    if (!page) {
        VLLog("[VLGenericTableViewController] initWithUIDescription - no uiDescription supplied");
        return;
    }
    currentUIDescription_ = std::move(page);
    formModel_ = std::move(formModel);
    navController_ = navController;
    progressSkin_ = std::move(progressSkin);
    progressSkinNoBack_ = std::move(progressSkinNoBack);
    shouldHaveBackBar_ = backBar;

    auto& center = Platform::NotificationCenter::Default();
    center.RemoveObserver(this);
    // Fetch results are posted under the page's URL as the notification name. The observer is in
    // place before a fetch is queued below, so the answer finds it.
    center.AddObserver(this, currentUIDescription_->_url(), &VLFetchManager::sharedInstance(),
                       [this](const Platform::Notification& n) { fetchUpdateNotification(n); });
    auto& services = VLViewServices::current();
    if (currentUIDescription_->dataAvailable()) {
        // Unsupported rows go before prefetching is queued, so nothing is fetched for a row that
        // will not be shown. The back bar is added after that.
        removeUnsupportedElementsFromUiDescription(currentUIDescription_.get());
        currentUIDescription_->queuePrefetchItemsWithBasePriority(100);
        // Put off to a later turn, since the check may call the navigation controller, which
        // should not hear from a page whose constructor is still running.
        later([this] { doCheckPrefetchImageUrls(); });
        if (shouldHaveBackBar_) theming.addBackButttonBarToUiDescription(currentUIDescription_.get());
        if (currentUIDescription_->isCacheControlUpdatePlayerData()) services.sendUpdatePlayerNotification();
        if (currentUIDescription_->isCacheControlSwitchedUser()) services.userWasSwitched();
        // A mutable page is shown from the data at hand and asked for again a second later.
        if (currentUIDescription_->isCacheControlMutable()) startRefreshTimerForUIDescription(currentUIDescription_);
    } else {
        showProgressIndicator();
        VLFetchManager::sharedInstance().queueServerDataForFetch(currentUIDescription_, 10, 0);
    }
    if (auto t = currentUIDescription_->viewTitle()) title_ = *t;
    tableView_->SetIndicatorStyle(Platform::UI::ScrollIndicatorStyle(theming.getMasterConfigScrollIndicatorStyle()));
    if (auto redirect = currentUIDescription_->uiElementForRedirect()) {
        // The element is copied into the closure, as it has to outlast this constructor and the
        // description may be replaced before the closure runs.
        Json element = *redirect;
        later([this, element] { handleRedirectElement(element); });
    }
}

// The order matters. The alive flag falls first, so closures still queued by later() do nothing;
// then the timer and the observers go, so no callback starts on a page being torn down. Only after
// that are the delegate links cut and the views taken off the table.
VLGenericTableViewController::~VLGenericTableViewController() {
    *alive_ = false;
    cancelRefreshTimer();
    Platform::NotificationCenter::Default().RemoveObserver(this);
    willDealloc();
    // The table may outlive its page: nothing on it may call the page any more.
    if (dimmingButton_) dimmingButton_->RemoveFromSuperview();
    tableView_->removeGestureRecognizer(leftSwipeRecognizer_.get());
    tableView_->removeGestureRecognizer(rightSwipeRecognizer_.get());
    if (tabLoadingView_) tabLoadingView_->RemoveFromSuperview();
    if (progressIndicator_) progressIndicator_->RemoveFromSuperview();
    // The dialog was created with a plain pointer to the table, so it is let go while the table
    // still exists.
    modalViewController_.reset();
    tableView_->SetDataSource(nullptr);
    tableView_->RemoveFromSuperview();
}

// Cuts the links back to this page that are held as plain pointers. A visible cell's view is
// touched only if its delegate is this page, so one that reports elsewhere keeps its delegate.
// With navController_ null, the checks on it across this class turn later calls into no-ops.
void VLGenericTableViewController::willDealloc() {
    tableView_->SetDelegate(nullptr);
    navController_ = nullptr;
    for (auto* cell : tableView_->VisibleCells())
        if (auto* skinned = dynamic_cast<VLSkinnedTableViewCell*>(cell))
            if (auto* view = skinned->skinnedView(); view && view->delegate() == this) view->setDelegate(nullptr);
}

// The amount is used directly as the alpha of a black button laid over the rows: 0.5 darkens them
// by half. Zero takes the button away; other values create it on first use and then reuse it.
void VLGenericTableViewController::setDimAmount(float amount) {
    if (amount == 0) {
        if (dimmingButton_) {
            dimmingButton_->RemoveFromSuperview();
            // The table owned the button, so the plain pointer must not outlive its removal.
            dimmingButton_ = nullptr;
        }
        return;
    }
    if (!dimmingButton_) {
        auto button = std::make_shared<VLEventButton>(Rect{0, 0, 3000, 3000});
        button->SetShowsTouchWhenHighlighted(true);
        button->SetBackgroundColor(Platform::UI::Color{0, 0, 0, 1});
        button->AddTarget([this](Platform::UI::Control& sender, unsigned) { do_dimmingButton(static_cast<VLEventButton&>(sender)); },
                          Platform::UI::ControlEventTouchDown);
        tableView_->AddSubview(button);
        // Only the plain pointer is kept; the subview list holds the button alive once this block
        // ends.
        dimmingButton_ = button.get();
    }
    dimmingButton_->SetAlpha(amount);
    // Views added since the last call would otherwise lie above the dimming.
    tableView_->BringSubviewToFront(dimmingButton_);
}

// The selection is cleared whatever follows. Only a single touch is handed on, with its point in
// the button's coordinates; with two fingers down there is no one point to report.
void VLGenericTableViewController::do_dimmingButton(VLEventButton& button) {
    clearSelection();
    if (!navController_ || !button.lastBeganEvent()) return;
    const auto touches = button.lastBeganEvent()->TouchesForView(&button);
    if (touches.size() != 1) return;
    const Platform::UI::Point p = touches[0].LocationInView(&button);
    navController_->genericTableViewControllerGotTouchPoint(p.X, p.Y, this, &button);
}

void VLGenericTableViewController::initGestureHandling() {
    // Elsewhere than on an iPad both recognisers stay null, and the code that removes them copes
    // with that.
    if (!VLViewServices::current().isRunningOniPad()) return;
    auto swiped = [this](Platform::UI::SwipeGestureRecognizer& r) { handleSwipeGesture(r); };
    leftSwipeRecognizer_ = std::make_shared<Platform::UI::SwipeGestureRecognizer>(Platform::UI::SwipeDirectionLeft, swiped);
    rightSwipeRecognizer_ = std::make_shared<Platform::UI::SwipeGestureRecognizer>(Platform::UI::SwipeDirectionRight, swiped);
    tableView_->addGestureRecognizer(leftSwipeRecognizer_);
    tableView_->addGestureRecognizer(rightSwipeRecognizer_);
}

void VLGenericTableViewController::handleSwipeGesture(Platform::UI::SwipeGestureRecognizer& recognizer) {
    if (!navController_) return;
    // Both recognisers share one callback, so the address tells which one fired.
    if (&recognizer == leftSwipeRecognizer_.get()) navController_->popViewWithAnimation(5);
    else if (&recognizer == rightSwipeRecognizer_.get()) navController_->popViewWithAnimation(4);
}

// Runs work on the main run loop unless the page has gone by then. The closure holds the flag
// weakly and tests it twice over: the pointer may have expired, or the flag may still exist but
// already be false because the destructor has begun. Work that captures this should be queued here
// and not on the run loop directly.
void VLGenericTableViewController::later(std::function<void()> work, int64_t ticks) {
    std::weak_ptr<bool> alive = alive_;
    Platform::RunLoop::Main().PerformAfter(ticks, [alive, work = std::move(work)] {
        if (auto a = alive.lock(); a && *a) work();
    });
}

// With a background image in the theme the table is made clear so that the image can show through.
// Otherwise it takes the theme's colour, or none if the theme names none.
void VLGenericTableViewController::setBackgroundForTableView() {
    auto& theming = VLTheming::sharedInstance();
    if (!theming.backgroundImageInTheme()) {
        auto c = theming.getMasterConfigTableBackgroundColour();
        tableView_->SetBackgroundColor(c ? std::optional(VLUIConvert::color(*c)) : std::nullopt);
    } else {
        tableView_->SetBackgroundColor(Platform::UI::Color::Clear());
    }
}

// ---- unsupported rows ----

void VLGenericTableViewController::removeUnsupportedElementsFromUiDescription(VLUIDescription* page) {
    // Takes out rows whose feature this device or session cannot offer, so it has to run before
    // the table counts its rows. The Game Center login row is the mirror of the other two: enabled
    // but not signed in, login stays while achievements and leaderboards go; once signed in it is
    // the other way round.
    if (!page) return;
    auto& services = VLViewServices::current();
    bool gameCenter = services.isGameCenterSupportEnabled(), signedIn = services.isLocalPlayerAuthenticated();
    auto unsupported = [&](const Json& element) {
        const std::string* formid = VLJsonRead::string(&element, "formid");
        const std::string* href = VLJsonRead::string(&element, "href");
        std::string f = formid ? *formid : "", h = href ? *href : "";
        if (f == "imagesubmitlibrary") return !Platform::ImagePicker::IsSourceTypeAvailable(0);
        if (f == "imagesubmitcamera") return !Platform::ImagePicker::IsSourceTypeAvailable(1);
        if (f == "imagesubmitalbum") return !Platform::ImagePicker::IsSourceTypeAvailable(2);
        if (f == "submitcontactsnumbers") return !services.isSMSMessagingSupported();
        if (h == "vellumin://twitterinvite") return !services.canSendTweet();
        if (h == "vellumin://gamecenterlogin") return !gameCenter || signedIn;
        if (h == "vellumin://gamecenterachievements") return !gameCenter || !signedIn;
        if (tableLinkBeginsWith(h, "vellumin://gamecenterleaderboards")) return !gameCenter || !signedIn;
        if (const Json* product = VLJsonRead::member(&element, "productID")) {
            // A product ID may be a JSON string or a number. A number 42 is dumped as "42", while
            // a string is read with get(), since dump() would put quotes around it and the lookup
            // would miss.
            std::string id = product->is_string() ? product->get<std::string>() : product->dump();
            if (!services.productExists(id)) {
                VLLog("Vellumin Warning: Removing IAP product from table because the product id '%s' is invalid or setup incorrectly.", id.c_str());
                return true;
            }
        }
        return false;
    };
    // Removing a row shifts the ones after it and may change the groups, so the scan starts over
    // after each removal and ends with a pass that removes nothing. With rows A, B, C and B
    // unsupported, the first pass removes B and the second checks A and C.
    for (bool removed = true; removed;) {
        removed = false;
        for (int g = 0; g < page->numberOfGroups() && !removed; ++g)
            for (int i = 0; i < page->itemsInGroup(g); ++i) {
                auto element = page->elementForItem(i, g);
                if (element && unsupported(*element)) {
                    page->removeElementForItem(i, g);
                    removed = true;
                    break;
                }
            }
    }
}

// ---- loading and updates ----

void VLGenericTableViewController::fetchUpdateNotification(const Platform::Notification& n) {
    // Status 1 means the page has arrived, 0 brings up the no-connection dialog, and 3 hands the
    // URL to the navigation controller and reports this page as failed. A missing status reads as
    // -1 and matches none of them. A notification without a URL is taken to be about the current
    // page.
    if (!currentUIDescription_) return;
    std::string pageUrl = currentUIDescription_->_url();
    auto url = n.String("url");
    if (!url) {
        VLLog("[VLGenericTableViewController] fetchUpdateNotification with no URL");
        url = pageUrl;
    }
    VLLog("[VLGenericTableViewController] fetchUpdateNotification Incoming URL '%s' Current URL %s", url->c_str(), pageUrl.c_str());
    auto& fetch = VLFetchManager::sharedInstance();
    if (*url == pageUrl) {
        int64_t status = n.Integer("status").value_or(-1);
        if (status == 1) {
            // Noted before removeProgressIndicator, which clears tabLoadingView_; pageArrived uses
            // it to decide whether to flash the scroll indicators.
            bool hadLoadingView = tabLoadingView_ != nullptr;
            removeProgressIndicator();
            if (auto page = std::dynamic_pointer_cast<VLUIDescription>(fetch.serverDataForURL(*url)))
                pageArrived(page, n.UserInfo.count("waspost") != 0, hadLoadingView);
            if (!navController_) return;
        } else if (status == 0) {
            if (progressIndicator_) {
                progressIndicator_->RemoveFromSuperview();
                progressIndicator_.reset();
            }
            putUpDialog(VLTheming::sharedInstance().uiDescriptionForNoConnection(), this);
            // This marker makes modalViewController treat whatever button closes the dialog as a
            // failed load, so the page is left instead of a link being opened.
            pendingConfirmedURLString_ = "vellumin://goback";
            if (navController_) navController_->genericTableViewControllerLoadedPage(this);
        } else if (status == 3) {
            if (navController_) {
                // The pointer is read once, so both calls reach the same controller even if the
                // first changes navController_. The return keeps the code below from running after
                // the page was reported as failed.
                auto* nav = navController_;
                nav->loadUiDescriptionAfterArrivalOf(*url);
                nav->genericTableViewControllerFailedToLoadPage(this);
                return;
            }
        }
    }
    // Reached for other URLs and statuses too, not just after a load. A page that activates the UI
    // starts the prefetch of the tabs, unless it is the inbox.cuid page, and lets the controller
    // load its own description, provided there is a network.
    if (currentUIDescription_ && currentUIDescription_->containsActivateUi() && VLViewServices::current().reachabilityStatus() != 0) {
        if (currentUIDescription_->_url().find("inbox.cuid") == std::string::npos) fetch.attemptToPrefetchTabs();
        if (navController_) navController_->loadUiDescriptionAfterArrivalOf(*url);
    }
}

// Swaps in the fetched page and brings table and controller up to date. The description is
// replaced and stripped before the reload, because the reload counts and builds rows from
// currentUIDescription_.
void VLGenericTableViewController::pageArrived(const std::shared_ptr<VLUIDescription>& page, bool wasPost, bool hadLoadingView) {
    currentUIDescription_ = page;
    if (page->dataAvailable()) {
        removeUnsupportedElementsFromUiDescription(page.get());
        if (shouldHaveBackBar_) VLTheming::sharedInstance().addBackButttonBarToUiDescription(page.get());
    }
    // A redirecting page is never shown: the link is opened and the title, reload, events and
    // loaded callback below are skipped.
    if (auto redirect = page->uiElementForRedirect()) return handleRedirectElement(*redirect);
    if (auto t = page->viewTitle()) title_ = *t;
    // Comes before the reload, since HeightForRow asks the controller for the height of a
    // lite_banner row.
    if (navController_) navController_->takeBannerOverridesFromPage(*page);
    tableView_->ReloadData();
    page->queuePrefetchItemsWithBasePriority(100);
    doCheckPrefetchImageUrls();
    if (page->isCacheControlUpdateGlobalNav() && navController_) navController_->loadUiDescription();
    if (page->isCacheControlSwitchedUser()) VLViewServices::current().userWasSwitched();
    if (auto event = page->eventDictionary()) {
        std::map<std::string, Platform::NotificationValue> info;
        // Strings are passed as they are and other values as JSON text: {"name":"x","level":3} is
        // posted with name "x" and level "3".
        for (const auto& [k, v] : event->items()) info[k] = v.is_string() ? v.get<std::string>() : v.dump();
        Platform::NotificationCenter::Default().Post("vellumin-event", this, info);
    }
    if (hadLoadingView) flashScrollIndicators();
    if (navController_) navController_->genericTableViewControllerLoadedPage(this);
    // After a form post the controller is told to drop the source URL from the form model. A page
    // that asks to retain its post data, or one with no source URL, leaves it alone.
    if (wasPost && !page->_sourceUrl().empty() && !page->isCacheControlRetainPostData() && navController_)
        navController_->removeUrlStringFromFormModel(page->_sourceUrl());
}

void VLGenericTableViewController::prefetchUpdateNotification(const Platform::Notification& n) {
    // Just a finished prefetch is passed on; a failed one, or one without a status, is ignored.
    if (n.Integer("status") == 1 && navController_) navController_->prefetchUrlLoaded();
}

// Queues the page's images and watches each URL, since results are posted under the URL as the
// name. With nothing to load the controller is told at once, so it does not wait for a
// prefetchUrlLoaded that would not come. With prefetchImageUrls_ off it hears nothing at all.
void VLGenericTableViewController::doCheckPrefetchImageUrls() {
    if (!prefetchImageUrls_ || !currentUIDescription_) return;
    auto urls = currentUIDescription_->queuePrefetchImageUrls();
    if (!urls || urls->empty()) {
        if (navController_) navController_->noPrefetchUrlsToLoad();
        return;
    }
    for (const auto& url : *urls)
        Platform::NotificationCenter::Default().AddObserver(this, url, &VLFetchManager::sharedInstance(),
                                                            [this](const Platform::Notification& n) { prefetchUpdateNotification(n); });
}

void VLGenericTableViewController::handleRedirectElement(const Json& element) {
    const std::string* href = VLJsonRead::string(&element, "href");
    // An href of fewer than two characters is taken as no link.
    if (!href || href->size() < 2)
        return VLLog("[VLGenericTableViewController] No url string for redirect in handleRedirectElement");
    const std::string* flags = VLJsonRead::string(&element, "flags");
    // No row was tapped, so the rectangle of the first row stands in as the place the link came
    // from.
    openUrlString(*href, element, flags ? std::optional(*flags) : std::nullopt, rowRect({0, 0}), tableView_.get());
}

// Queues the page for fetching again after one second. The timer fires once, and the cancel at the
// start keeps at most one pending. The closure shares ownership of the page, so the fetch has its
// description even if currentUIDescription_ is replaced meanwhile.
void VLGenericTableViewController::startRefreshTimerForUIDescription(const std::shared_ptr<VLUIDescription>& page) {
    cancelRefreshTimer();
    std::weak_ptr<bool> alive = alive_;
    refreshPageTimer_ = Platform::RunLoop::Main().PerformAfter(Platform::HostClock::TicksPerSecond, [this, alive, page] {
        // Must come before the first use of a member, as the page itself may be gone.
        if (auto a = alive.lock(); !a || !*a) return;
        // Zero means no timer is pending; without this a later cancel would invalidate one that
        // has already fired.
        refreshPageTimer_ = 0;
        if (!page) return VLLog("[VLGenericTableViewController] refreshPageTimerMethod no userInfo for the notification dict");
        VLFetchManager::sharedInstance().queueServerDataForFetch(page, 10, 0);
    });
}

void VLGenericTableViewController::cancelRefreshTimer() {
    if (refreshPageTimer_) Platform::RunLoop::Main().Invalidate(refreshPageTimer_);
    refreshPageTimer_ = 0;
}

// ---- progress ----

void VLGenericTableViewController::showProgressIndicator() {
    // There are two kinds of progress view and a page uses one of them: the skinned indicator if
    // it was given a progress skin, the plain tab loading view if not. Each refuses to appear
    // while the other is up.
    if (!progressSkin_) return showTabLoadingView();
    if (tabLoadingView_) return VLLog("[VLGenericTableViewController] got _tabLoadingView in showProgressIndicator");
    auto& theming = VLTheming::sharedInstance();
    auto first = theming.getSkinDescription(*progressSkin_);
    if (!first) return VLLog("[VLGenericTableViewController] got no skin description for %s.ctd - have you skinned for iPad?", progressSkin_->c_str());
    auto second = progressSkinNoBack_ ? theming.getSkinDescription(*progressSkinNoBack_) : std::nullopt;
    // The first skin serves pages with a back bar, the second those without. If the second is not
    // named or not found, the first is used in both cases.
    auto skin = (shouldHaveBackBar_ || !second) ? first : second;
    auto background = theming.itemForId(std::string("background"), &*skin);
    Rect frame = background ? VLUIConvert::itemRect(*background) : Rect{};
    progressIndicator_ = std::make_shared<VLSkinnedView>(Json{{"type", "back_bar"}, {"backtext", "Back"}}, skin, frame, nullptr, false);
    // The indicator can carry a back button; as its delegate the page hears the press in
    // skinnedView() and can go back while still loading.
    progressIndicator_->setDelegate(this);
    setBackgroundForTableView();
    tableView_->AddSubview(progressIndicator_);
}

void VLGenericTableViewController::removeProgressIndicator() {
    // Mirrors the choice in showProgressIndicator: the tab loading view is put up there only when
    // no progress skin was given.
    if (!progressSkin_) removeTabLoadingView();
    if (progressIndicator_) {
        progressIndicator_->RemoveFromSuperview();
        progressIndicator_.reset();
    }
}

void VLGenericTableViewController::showTabLoadingView() {
    if (progressIndicator_) return VLLog("[VLGenericTableViewController] got _progressIndicator in showTabLoadingView");
    Rect b = tableView_->Bounds();
    tabLoadingView_ = std::make_shared<VLTabLoadingView>(Rect{b.X, b.Y, b.Width, b.Height});
    tableView_->AddSubview(tabLoadingView_);
}

void VLGenericTableViewController::removeTabLoadingView() {
    if (!tabLoadingView_) return;
    tabLoadingView_->cleanup();
    tabLoadingView_->RemoveFromSuperview();
    tabLoadingView_.reset();
}

void VLGenericTableViewController::viewDidAppear() {
    // The data may have been there before the page came on screen, so the controller is told again
    // on appearing. A page still loading reports through fetchUpdateNotification instead.
    if (currentUIDescription_ && currentUIDescription_->dataAvailable() && navController_)
        navController_->genericTableViewControllerLoadedPage(this);
}

// ---- table ----

int VLGenericTableViewController::NumberOfSections(Platform::UI::TableView&) {
    // The table is given at least one section, even with no page or no groups; the row count is
    // then what makes it empty.
    if (!currentUIDescription_ || currentUIDescription_->numberOfGroups() == 0) return 1;
    return currentUIDescription_->numberOfGroups();
}

int VLGenericTableViewController::NumberOfRowsInSection(Platform::UI::TableView&, int section) {
    return currentUIDescription_ ? currentUIDescription_->itemsInGroup(section) : 0;
}

std::optional<std::string> VLGenericTableViewController::TitleForHeaderInSection(Platform::UI::TableView&, int section) {
    return currentUIDescription_ ? currentUIDescription_->titleForGroup(section) : std::nullopt;
}

// The element's type does double duty as reuse identifier and as name of the skin. A recycled cell
// is refilled, otherwise a new one is built from the skin. A type without a skin gives no cell, as
// does a page whose data has not arrived.
std::shared_ptr<Platform::UI::TableViewCell> VLGenericTableViewController::CellForRow(Platform::UI::TableView& table, IndexPath path) {
    if (!currentUIDescription_ || !currentUIDescription_->dataAvailable()) return nullptr;
    auto type = currentUIDescription_->elementTypeForItem(path.Row, path.Section);
    auto element = currentUIDescription_->elementForItem(path.Row, path.Section);
    if (!type || !element) return nullptr;
    bool shouldCache = currentUIDescription_->isCacheControlInitial();
    std::shared_ptr<VLSkinnedTableViewCell> cell = std::dynamic_pointer_cast<VLSkinnedTableViewCell>(table.DequeueReusableCell(*type));
    if (cell) {
        cell->updateWithUIElement(*element, formModel_, shouldCache);
        cell->setIndexPath(path);
    } else if (auto skin = VLTheming::sharedInstance().getSkinDescription(*type, false)) {
        cell = std::make_shared<VLSkinnedTableViewCell>(*element, skin, *type, formModel_, shouldCache, this);
        cell->setIndexPath(path);
    }
    // Only a back bar in the very first row is wired up here, recycled or new, so that its button
    // reaches skinnedView(). willDealloc undoes this for cells still visible.
    if (cell && shouldHaveBackBar_ && path.Row == 0 && path.Section == 0) {
        const std::string* t = VLJsonRead::string(&*element, "type");
        if (t && *t == "back_bar" && cell->skinnedView()) cell->skinnedView()->setDelegate(this);
    }
    return cell;
}

// The first source that applies wins: an override for this row, the measured height of a stretchy
// skin, the height of the skin's background item, then the table's default. A lite_banner may
// still replace the background or default height with the one the controller gives: a background
// of 60 and a banner height of 90 give 90.
std::optional<float> VLGenericTableViewController::HeightForRow(Platform::UI::TableView& table, IndexPath path) {
    if (!currentUIDescription_ || !currentUIDescription_->dataAvailable()) return table.RowHeight();
    auto type = currentUIDescription_->elementTypeForItem(path.Row, path.Section);
    if (!type) {
        VLLog("[VLGenericTableViewController] no cell type for item at group %d row %d", path.Section, path.Row);
        return table.RowHeight();
    }
    auto& theming = VLTheming::sharedInstance();
    auto skin = theming.getSkinDescription(*type, false);
    if (auto o = rowHeightOverrides_.find(path); o != rowHeightOverrides_.end()) return o->second;
    if (!skin) return table.RowHeight();
    if (theming.itemIsStretchy(*skin)) {
        auto element = currentUIDescription_->elementForItem(path.Row, path.Section);
        // A throwaway cell, laid out at the table's current width, is used to measure the row. It
        // gets no form model, and a result of zero or less falls through to the background height.
        VLSkinnedTableViewCell probe(element.value_or(Json::object()), skin, "", nullptr, false, this);
        probe.SetFrame({0, 0, table.Bounds().Width, table.RowHeight()});
        float h = probe.determineHeightForRow();
        if (h > 0) return h;
    }
    float height = table.RowHeight();
    if (auto background = theming.itemForId(std::string("background"), &*skin))
        height = VLUIConvert::itemRect(*background).Height;
    else
        VLLog("[VLGenericTableViewController] no 'background' skin item in theme definition. Every theme definition needs a "
              "'background' item so that we can get the dimensions.");
    // A lite banner takes the height its page gives it in the pull tab.
    if (*type == "lite_banner" && navController_)
        if (auto banner = navController_->liteBannerRowHeight(*currentUIDescription_, path.Row)) height = *banner;
    return height;
}

std::optional<IndexPath> VLGenericTableViewController::WillSelectRow(Platform::UI::TableView& table, IndexPath path) {
    // Asked before the selection changes, so the table still names the previously selected row.
    // The flag is true when the tap lands on the row that was already selected.
    willSelectCurrentlySelectedRow_ = table.IndexPathForSelectedRow() == path;
    return path;
}

// A skinned progress indicator decides the height alone while it is up. Otherwise the content
// height counts, with a floor of 45; a content size not set yet is computed first and used without
// that floor. An open dialog needs at least 320: content of 30 gives 45, and 320 with a dialog
// over it.
float VLGenericTableViewController::totalHeight() {
    float h;
    if (progressIndicator_) {
        h = progressIndicator_->SizeThatFits({}).Height;
    } else {
        Platform::UI::Size size = tableView_->ContentSize();
        if (size.Width == 0 && size.Height == 0) {
            setContentSizeForTableView();
            h = tableView_->ContentSize().Height;
        } else {
            h = std::max(size.Height, 45.0f);
        }
    }
    if (modalViewController_) h = std::max(h, 320.0f);
    return h;
}

void VLGenericTableViewController::setContentSizeForTableView() {
    float sum = 0;
    // Adds up the section rectangles, so the data source must already answer for the current page.
    // The width is fixed at 320.
    for (int s = 0; s < tableView_->NumberOfSections(); ++s) sum += tableView_->RectForSection(s).Height;
    tableView_->SetContentSize({320, sum});
}

void VLGenericTableViewController::clearSelection() {
    if (auto selected = tableView_->IndexPathForSelectedRow()) tableView_->DeselectRow(*selected, false);
}

// Assigning the new dialog lets go of any former one. Creation may yield nothing, and then there
// is no delegate to set. Callers that expect an answer also fill the pending fields, which
// modalViewController reads when a button is pressed.
void VLGenericTableViewController::putUpDialog(std::shared_ptr<VLUIDescription> dialog, VLPageUI::VLModalViewDelegate* delegate) {
    modalViewController_ = VLPageUI::VLModalViewController::create(std::move(dialog), tableView_.get(), false, false,
                                                                   VLViewServices::current().isRunningOniPad());
    if (modalViewController_) modalViewController_->setDelegate(delegate);
}

void VLGenericTableViewController::displayDialogWithUiDescription(std::shared_ptr<VLUIDescription> dialog,
                                                                  VLPageUI::VLModalViewDelegate* delegate) {
    // The answer goes to the delegate passed in, which need not be this page; the pending fields
    // are left as they are.
    putUpDialog(std::move(dialog), delegate);
    if (navController_) navController_->genericTableViewControllerLoadedPage(this);
}

void VLGenericTableViewController::skinnedView(VLSkinnedView*, const std::string& buttonId, const std::string&,
                                               const std::optional<std::string>&) {
    if (buttonId == "backbutton" && navController_) navController_->genericTableViewControllerGotBackNav();
}

VLRectF VLGenericTableViewController::rowRect(IndexPath path) const {
    Rect r = tableView_->RectForRow(path);
    return {r.X, r.Y, r.Width, r.Height};
}

// ---- row actions ----

void VLGenericTableViewController::DidSelectRow(Platform::UI::TableView&, IndexPath path) {
    if (!currentUIDescription_) return;
    auto element = currentUIDescription_->elementForItem(path.Row, path.Section);
    // A row without an element becomes an empty object, so the lookups below find nothing and the
    // tap has no effect.
    Json e = element.value_or(Json::object());
    const std::string* hrefp = VLJsonRead::string(&e, "href");
    std::optional<std::string> href = hrefp ? std::optional(*hrefp) : std::nullopt;
    const std::string* confirm = VLJsonRead::string(&e, "yesnoconfirm");
    const std::string* flagsp = VLJsonRead::string(&e, "flags");
    std::optional<std::string> flags = flagsp ? std::optional(*flagsp) : std::nullopt;
    auto& services = VLViewServices::current();
    // Usage is logged on the tap itself, before a confirmation is asked or a purchase turned down.
    if (const Json* usage = VLJsonRead::member(&e, "usage")) services.logUsageData(*usage);
    VLRectF rect = rowRect(path);
    if (const Json* product = VLJsonRead::member(&e, "productID"); product && href) {
        std::string id = product->is_string() ? product->get<std::string>() : product->dump();
        if (!services.productExists(id)) {
            putUpDialog(VLTheming::sharedInstance().uiDescriptionForOneButtonDialog(
                            "Unable to Purchase",
                            "Unfortunately it's not possible to communicate with the StoreKit servers to purchase this item.\n\n"
                            "Please try again later.",
                            "OK"),
                        this);
            // With no pending URL, closing this dialog does no more than clear the selection. The
            // href is reset below so that the purchase link is not opened at the end of this
            // method either.
            pendingConfirmedURLString_.reset();
            pendingConfirmedUiElement_ = e;
            pendingFlags_.reset();
            pendingRect_ = rect;
            if (navController_) navController_->genericTableViewControllerLoadedPage(this);
            href.reset();
        }
    }
    if (confirm) {
        putUpDialog(VLTheming::sharedInstance().uiDescriptionForTwoButtonDialog("Confirmation", *confirm, "Yes", "No"), this);
        // The link is parked with the element, flags and rectangle it needs, and
        // modalViewController opens it if the answer is button1. Nothing is opened on this tap.
        pendingConfirmedURLString_ = href;
        pendingConfirmedUiElement_ = e;
        pendingFlags_ = flags;
        pendingRect_ = rect;
        if (navController_) navController_->genericTableViewControllerLoadedPage(this);
        return;
    }
    if (href) openUrlString(*href, e, flags, rect, tableView_.get());
}

void VLGenericTableViewController::modalViewController(VLPageUI::VLModalViewController*, const std::string& buttonId) {
    clearSelection();
    // Set after a failed connection: here the button does not matter, and the page is reported as
    // failed to load.
    if (pendingConfirmedURLString_ == "vellumin://goback") {
        if (navController_) navController_->genericTableViewControllerFailedToLoadPage(this);
        return;
    }
    // Other buttons leave the parked link unopened.
    if (buttonId == "button1" && pendingConfirmedURLString_)
        openUrlString(*pendingConfirmedURLString_, pendingConfirmedUiElement_ ? *pendingConfirmedUiElement_ : Json::object(), pendingFlags_, pendingRect_,
                      tableView_.get());
}

// Turns an element's link into a VLTableLink. The common part is filled in first; the formid then
// adds flags that tell the receiver how to send the form, and for contacts or friends also puts
// data into the form model. The link itself goes out through scheduleLink, after that data is in
// place.
void VLGenericTableViewController::openUrlString(const std::string& link, const Json& element, const std::optional<std::string>& flags,
                                                 const VLRectF& rect, const void* view) {
    // The user is moving on, so a pending refresh must not fetch this page again underneath the
    // new link.
    cancelRefreshTimer();
    const std::string* formidp = VLJsonRead::string(&element, "formid");
    std::string formid = formidp ? *formidp : "";
    const Json* publishinfo = VLJsonRead::member(&element, "publishinfo");
    const std::string* sms = VLJsonRead::string(&element, "sms-text");
    const std::string* templatetext = VLJsonRead::string(&element, "templatetext");
    if (link == "vellumin://facebooklogin") {
        VLLog("%s:%d Deselecting facebook selection item", __func__, __LINE__);
        clearSelection();
    }
    std::optional<std::string> smsText = sms ? std::optional(*sms) : std::nullopt;
    // The row's own text wins, even an empty one; the page's "defaults" are consulted only if the
    // row has none.
    if (!smsText && currentUIDescription_ && currentUIDescription_->_mainDataDictionary()) {
        const Json* defaults = VLJsonRead::member(currentUIDescription_->_mainDataDictionary().get(), "defaults");
        if (const std::string* d = VLJsonRead::string(defaults, "sms-text")) smsText = *d;
    }
    // These two act on the form model of this page and end here, with no link sent.
    if (link == "vellumin://selectall") return setAllSwitchesToOn();
    if (link == "vellumin://selectitem") return toggleSwitch(element);

    VLTableLink info;
    info.page = this;
    // The link is delivered later, when the page may be gone. The token travels with the plain
    // page pointer so that a receiver can check before using it.
    info.pageAlive = aliveToken();
    info.object = this;
    info.url = link;
    if (currentUIDescription_) info.sourceurl = currentUIDescription_->_url();
    // The flags are one text searched for names, so several can stand in it together. They are
    // sent on under the receiver's spelling: "no_stack_push" becomes "nostackpush".
    if (flags && flags->find("no_stack_push") != std::string::npos) info.flags.insert("nostackpush");
    if (flags && flags->find("stack_use_redirect") != std::string::npos) info.flags.insert("stackuseredirect");
    info.rect = VLStringFromRect(rect);
    info.view = view;
    info.smsText = smsText;

    auto storeContacts = [&](VLValue contacts, bool empty) {
        // Needs both a contact to store and a form model to store it in; failing either, the form
        // is left as it was and the link still goes out.
        if (!empty && formModel_) (*formModel_)["contacts"] = std::move(contacts);
    };
    if (formid == "submit") {
        info.flags.insert({"formsubmit", "nostackpush"});
    } else if (formid == "submiturlencoded") {
        info.flags.insert({"formsubmiturlencoded", "nostackpush"});
    } else if (formid == "submitcontactsnumbers" || formid == "submitcontactsextv2") {
        info.flags.insert("formsubmit");
        // The numbers are sums of wanted bits: 13 is 8 + 4 + 1, for picture, phone numbers and
        // name; 15 adds 2 for e-mail addresses.
        auto contacts = VLAddressBookUtils::getArrayOfContactsWith(formid == "submitcontactsnumbers" ? 13 : 15, 4);
        // Read before the move on the next line, after which the collection can no longer be
        // relied on to tell.
        bool empty = contacts.empty();
        storeContacts(VLValue(std::move(contacts)), empty);
    } else if (formid == "submitcontactsext") {
        info.flags.insert("formsubmit");
        auto contacts = VLAddressBookUtils::getArrayOfAddressBookEmailAddressesNamesAndContactIDs();
        bool empty = contacts.empty();
        storeContacts(VLValue(std::move(contacts)), empty);
    } else if (formid == "submitcontacts") {
        info.flags.insert("formsubmit");
        auto contacts = VLAddressBookUtils::getArrayOfAddressBookEmailAddresses();
        bool empty = contacts.empty();
        storeContacts(VLValue(std::move(contacts)), empty);
    } else if (formid == "getGameCenterFriends") {
        auto& services = VLViewServices::current();
        // Without Game Center no link is sent at all.
        if (!services.isGameCenterSupportEnabled()) return;
        std::weak_ptr<bool> alive = alive_;
        // The friends arrive in a callback, so the link waits for them; the closure carries its
        // own copy. On an error the link goes out without "formsubmit".
        services.getFriends([this, alive, info](std::vector<VLGameCenterFriend> friends, const std::optional<std::string>& error) mutable {
            if (error) {
                VLLog("%s", error->c_str());
                return scheduleLink(info);
            }
            if (auto a = alive.lock(); a && *a && formModel_) {
                VLValue::Dictionary byId;
                // Friends are keyed by player ID, and one without an alias is stored with an empty
                // string.
                for (const auto& f : friends) byId[f.playerID] = f.alias.value_or("");
                (*formModel_)["gcfriends"] = VLValue(std::move(byId));
            }
            info.flags.insert("formsubmit");
            scheduleLink(info);
        });
        return;
    } else if (formid == "imagesubmitlibrary" || formid == "imagesubmitcamera" || formid == "imagesubmitalbum") {
        // The formid itself serves as the flag that names the picture source.
        info.flags.insert({formid, "nostackpush"});
    } else if (publishinfo) {
        // Reached only if no formid above matched. A row with both publishinfo and templatetext
        // sends the first.
        info.publishinfo = *publishinfo;
    } else if (templatetext) {
        info.invitetext = *templatetext;
    }
    scheduleLink(std::move(info));
}

void VLGenericTableViewController::scheduleLink(VLTableLink link) {
    // The link goes out on its own, even when the page is gone by then.
    Platform::RunLoop::Main().PerformAfter(Platform::HostClock::TicksPerSecond / 100, [link = std::move(link)] {
        VLTableLinkCenter::post(link);
    });
}

void VLGenericTableViewController::postLinkNotificationTimerMethod(const std::optional<VLTableLink>& userInfo) {
    if (!userInfo) {
        VLLog("[VLGenericTableViewController] postLinkNotificationTimerMethod no userInfo for the notification dict");
        // Receivers still get a link, one that names just the page and its token and has no URL.
        VLTableLink empty;
        empty.page = this;
        empty.pageAlive = aliveToken();
        empty.object = this;
        return VLTableLinkCenter::post(empty);
    }
    VLTableLinkCenter::post(*userInfo);
}

void VLGenericTableViewController::toggleSwitch(const Json& element) {
    const std::string* formid = VLJsonRead::string(&element, "formid");
    if (!formid) return VLLog("Key for selectitem not found");
    // Checked before the lookups below, as operator[] would add a missing key to the form.
    if (!formModel_ || !formModel_->count(*formid)) return VLLog("Value for selectitem key not found");
    // Flips 0 and 1, and a value that is no integer reads as 0 and becomes 1. Anything else falls
    // out of range and leaves the form unchanged: 2 gives -1.
    int value = 1 - (*formModel_)[*formid].intValue().value_or(0);
    if (value != 0 && value != 1) return VLLog("New switch value '%d' out of range", value);
    (*formModel_)[*formid] = int32_t(value);
    clearSelection();
    reloadOnNextTurn();
}

void VLGenericTableViewController::setAllSwitchesToOn() {
    if (formModel_) {
        std::vector<std::string> keys;
        keys.reserve(10);
        // Numbers are taken to be switches and set to 1 whatever they held; text fields stay.
        // {"a":0,"b":"x"} becomes {"a":1,"b":"x"}.
        for (const auto& [k, v] : *formModel_)
            if (v.isNumber()) keys.push_back(k);
        for (const auto& k : keys) (*formModel_)[k] = int32_t(1);
    }
    reloadOnNextTurn();
}

void VLGenericTableViewController::reloadOnNextTurn() {
    // Both callers run inside the handling of a row tap, so the reload waits until the table has
    // finished with that row.
    later([this] { tableView_->ReloadData(); });
}

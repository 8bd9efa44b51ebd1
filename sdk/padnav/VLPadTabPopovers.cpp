// The pad tab controller's popover stack: pushes, pops, placement, dimming and the rebuild around a rotation.
#include "platform/host/RunLoop.h"

#include "sdk/data/VLJson.h"

#include "platform/ui/Animation.h"
#include "platform/ui/ScrollView.h"
#include "sdk/core/VLLog.h"
#include "sdk/network/VLFetchManager.h"
#include "sdk/padnav/VLPadTabController.h"
#include "sdk/protocol/VLUIDescription.h"

using Json = VLJson;
using Platform::UI::Animation;
using Platform::UI::PopoverController;
using Platform::UI::Rect;
using Platform::UI::View;

namespace {

constexpr float PopoverWidth = 320;
// Ten million ticks make a second here, so this is twice the 0.01 s delay of a posted link. A
// value under 100,000 would free the page before its link goes out.
constexpr int64_t RetiredPageTicks = 200'000;  // 0.02 s

}  // namespace

// Takes the page over and frees it later: willDealloc runs at once, while the memory stays until
// the delayed lambda is destroyed. The shared pointer is there because a lambda holding a
// unique_ptr could not be copied. A null page is ignored, so callers need not check.
void VLPadTabController::retire(std::unique_ptr<VLGenericTableViewController> page) {
    if (!page) return;
    page->willDealloc();
    // A link the page posted goes out 0.01 s after the tap and names the page: the page outlives it, no longer
    // ours, so that no container takes the link for its own.
    std::shared_ptr<VLGenericTableViewController> gone(std::move(page));
    Platform::RunLoop::Main().PerformAfter(RetiredPageTicks, [gone] {});
}

// Makes shown_ the owner of the page. A popover already listed there has its old page retired and
// replaced, which keeps it to one entry; an unknown popover gets a new one.
void VLPadTabController::setPageOfPopover(const std::shared_ptr<PopoverController>& popover, std::unique_ptr<VLGenericTableViewController> page) {
    // Fetched before the moves below, after which page is null.
    std::shared_ptr<View> content = page->view();
    bool found = false;
    for (auto& s : shown_)
        if (s.popover == popover) {
            retire(std::move(s.page));
            s.page = std::move(page);
            found = true;
        }
    if (!found) shown_.push_back({popover, std::move(page)});
    popover->SetContentView(content);
    // A page that came with its data loads its rows now, so that its height is known before the popover is sized.
    content->LayoutIfNeeded();
}

// The pointer is borrowed from shown_. It stops being current as soon as dropPopover or
// setPageOfPopover retires that page, so look it up again rather than keep it.
VLGenericTableViewController* VLPadTabController::pageOfPopover(const PopoverController* popover) const {
    for (const auto& s : shown_)
        if (s.popover.get() == popover) return s.page.get();
    return nullptr;
}

// Dismisses a popover and lets go of what this controller holds for it in shown_, in the picker
// fields and in lastPopoverAdded_. It does not touch popoverInfoStack_: callers take the entry off
// themselves, before the call.
void VLPadTabController::dropPopover(PopoverController* popover, bool animated) {
    if (!popover) return;
    popover->Dismiss(animated);
    for (auto it = shown_.begin(); it != shown_.end(); ++it)
        if (it->popover.get() == popover) {
            retire(std::move(it->page));
            // The popover itself may be in the middle of a call: it too leaves on the next turn.
            std::shared_ptr<PopoverController> keep = it->popover;
            Platform::RunLoop::Main().PerformAfter(0, [keep] {});
            // The erase invalidates the iterator, so the loop has to end here.
            shown_.erase(it);
            break;
        }
    if (pickerPopover_.get() == popover) {
        std::shared_ptr<PopoverController> keep = std::move(pickerPopover_);
        Platform::RunLoop::Main().PerformAfter(0, [keep] {});
        picker_.reset();
    }
    // This is a bare pointer that popViewWithAnimation later looks a page up with, so it must not
    // outlast the popover.
    if (lastPopoverAdded_ == popover) lastPopoverAdded_ = nullptr;
}

// Works out the tab and the anchor, then hands over to the other overload. A requested tab the
// skin lacks falls back to "profiletab", then "splashtab"; with no tab requested, "splashtab" is
// tried directly. If none exists, the selected tab still supplies the anchor, though no tab is
// passed on, unless noStackPush is set.
void VLPadTabController::pushView(std::shared_ptr<VLUIDescription> page, const std::optional<std::string>& tabId, int animation,
                                  bool noStackPush) {
    auto& theming = VLTheming::sharedInstance();
    const Json* skin = leftBarSkin_ ? &*leftBarSkin_ : nullptr;
    auto has = [&](const std::string& id) { return theming.itemForId(id, skin).has_value(); };
    std::optional<std::string> tab;
    if (tabId) {
        if (has(*tabId)) tab = tabId;
        else if (has("profiletab")) tab = std::string("profiletab");
        else if (has("splashtab")) tab = std::string("splashtab");
    }
    if (!tab && has("splashtab")) tab = std::string("splashtab");
    // A null rectangle means there is no anchor and is kept apart from the empty Rect{} used when
    // there is no bar: the other overload leaves a null one unadjusted.
    Rect anchor = Rect::Null();
    if (tab) {
        anchor = leftBarView_ ? leftBarView_->popoverRectForSkinItem(*tab, 4, 0) : Rect{};
    } else if (!noStackPush && selectedTabId_) {
        anchor = leftBarView_ ? leftBarView_->popoverRectForSkinItem(*selectedTabId_, 4, 0) : Rect{};
    }
    pushView(std::move(page), tab, animation, anchor, leftBarView_.get(), noStackPush);
}

// Records the page in the URL history, builds its controller, then either swaps it into the top
// popover (noStackPush or single-popover mode) or presents a new popover beside the others. A null
// page changes nothing.
void VLPadTabController::pushView(std::shared_ptr<VLUIDescription> page, const std::optional<std::string>& tab, int animation,
                                  const Rect& rect, View* view, bool noStackPush) {
    if (!page) return;
    isFirstPageOfSession_ = false;
    updateMainViewShouldIntercept(true, true);
    Rect anchor = rect;
    // The width may go below zero, which moves the right edge left of the origin. An item 100 wide
    // gives 95 for the first popover and -170 for a later one; normalisedRectForRect keeps the
    // sign.
    if (!anchor.IsNull()) anchor.Width -= popoverInfoStack_.empty() ? 5 : 270;
    if (tab && leftBarView_) leftBarView_->setDepressedButton(tab);
    const std::string url = page->_url();
    // A form already in the heap is used again, so values held for this URL carry over. An empty
    // URL that is not in the heap gets a blank form.
    VLFormModel form;
    if (auto f = _formModelHeap().find(url); f != _formModelHeap().end()) form = f->second;
    else if (!url.empty()) form = formModelForUrl(url);
    // The new page takes the place of the current one, so its history entry goes first and the
    // count ends up unchanged.
    if (noStackPush && urlHistoryCount() > 0) removeLastUrlHistoryItem();
    // The offset is read from the page on top of the stack, so this has to run before that page is
    // replaced or covered.
    if (animation != 0 && animation != 4) updatePreviousUrlHistoryItemWithOffset(getCurrentRowOffset());
    // Added before the controller is built, because in single-popover mode the controller's last
    // argument depends on the count including this page.
    addUrlHistoryItemWithUrl(url);

    std::unique_ptr<VLGenericTableViewController> controller;
    if (useSinglePopover_)
        controller = std::make_unique<VLGenericTableViewController>(page, form, this, std::string("progress_indicator_big"),
                                                                    std::string("progress_indicator_big_noback"), urlHistoryCount() > 1);
    else
        controller = std::make_unique<VLGenericTableViewController>(page, form, this, std::string("progress_indicator"),
                                                                    std::string("progress_indicator_big_noback"), false);
    if (!controller) {
        VLLog("[VLPadTabController] couldn't get a new VLGenericTableViewController");
        return;
    }
    // The unique_ptr is moved into shown_ below; this pointer stays usable because the page lives
    // on there.
    VLGenericTableViewController* raw = controller.get();
    if ((noStackPush || useSinglePopover_) && !popoverInfoStack_.empty() && popoverInfoStack_.back().popover) {
        auto popover = popoverInfoStack_.back().popover;
        setPageOfPopover(popover, std::move(controller));
        popover->SetContentSize({PopoverWidth, raw->totalHeight()}, true);
        raw->viewDidAppear();
    } else {
        auto popover = std::make_shared<PopoverController>(nullptr);
        setPageOfPopover(popover, std::move(controller));
        lastPopoverAdded_ = popover.get();
        popover->SetContentSize({PopoverWidth, raw->totalHeight()}, false);
        popover->SetDelegate(this);
        // The new popover is not on the stack yet, so the list holds only the contents of those
        // already open and the big button.
        popover->SetPassthroughViews(popoverPassthroughViews());
        // The weak pointer lets a popover dropped in the meantime go; the delayed call then does
        // nothing.
        later([this, weak = std::weak_ptr<PopoverController>(popover)] {
            if (auto p = weak.lock()) delayedAddPopover(p);
        });
        // Runs while the new popover is still off the stack, so leaveGap has to reserve the slot
        // it will take.
        rearrangePopoversWithForce(false, true);
        popover->PresentFromRect(anchor, view, Platform::UI::PopoverArrowLeft, true);
        // Comes after presenting, because addPopoverToStack reads the x position from the popover
        // view found above the content, and records 0 when there is none.
        addPopoverToStack(popover, normalisedRectForRect(anchor, view));
        // The dimming done during the rearrangement did not count the new popover, so the amounts
        // are set again now that it is on top.
        dimPopovers();
        raw->viewDidAppear();
    }
    if (uiHasBeenActivated_ && popoverInfoStack_.size() == 1)
        setBackButtonDisabled(true, true);
    else
        setBackButtonDisabled(false, false);
    previousRectRect_ = anchor;
    previousRectView_ = view;
    tellClientiPadPopoversActivated();
}

// Sizes the popover again from the height its page has by now, which may differ from the one
// measured in pushView. A popover whose page has been dropped is left alone.
void VLPadTabController::delayedAddPopover(const std::shared_ptr<PopoverController>& popover) {
    if (auto* page = pageOfPopover(popover.get())) popover->SetContentSize({PopoverWidth, page->totalHeight()}, false);
}

void VLPadTabController::addPopoverToStack(const std::shared_ptr<PopoverController>& popover, const Rect& rect) {
    VLPopoverInfo info;
    info.popover = popover;
    info.startrect = rect;
    View* v = popoverViewForController(popover.get());
    info.startx = v ? v->Frame().X : 0;
    popoverInfoStack_.push_back(std::move(info));
    // Zero stands for "not set". The right edge of the first anchor becomes the base from which
    // rearrangePopoversWithForce spaces the whole stack, and later pushes do not move it.
    if (firstPopoverNormalisedX_ == 0) firstPopoverNormalisedX_ = rect.X + rect.Width;
}

// Brings an anchor into the big button's coordinates, the common space in which popovers from
// different views are compared. Only the origin is converted. Without a view the result is an
// empty rectangle; without a big button the input comes back as it was.
Rect VLPadTabController::normalisedRectForRect(const Rect& rect, View* view) {
    if (!view) {
        VLLog("[VLPadTabController] no view in normalisedRectForRect:");
        return Rect{};
    }
    if (!bigButton_) {
        VLLog("[VLPadTabController] no big button in normalisedRectForRect");
        return rect;
    }
    if (rect.IsNull()) return rect;
    // Converted as the platform does, the width kept as given (it may be negative).
    Platform::UI::Point o = view->ConvertPointToView({rect.X, rect.Y}, bigButton_);
    return {o.X, o.Y, rect.Width, rect.Height};
}

// Spreads the stack evenly between the first anchor's edge and w - 370. With w = 1024, a first
// edge of 100 and two popovers plus leaveGap, n is 2 and the step (654 - 100) / 2 = 277, so they
// go to 100 and 377 and the new one has room at 654. Without force or leaveGap the last popover
// keeps its place, as n is then one less than the stack size.
void VLPadTabController::rearrangePopoversWithForce(bool force, bool leaveGap) {
    if (!bigButton_) return VLLog("[VLPadTabController] no big button in rearrangePopoversWithForce");
    Rect r = popoverInfoStack_.empty() ? Rect{} : popoverInfoStack_.back().startrect;
    if (r.IsNull()) r = Rect{};
    float w = bigButton_->Bounds().Width;
    // No popover has set the base yet, as on the very first push, so there is nothing to space
    // out.
    if (firstPopoverNormalisedX_ == 0) return;
    // Force counts only once a gap has been recorded, that is, after the stack has been crowded at
    // least once. Otherwise the last anchor's right edge must pass w - 390.
    if ((force && firstPopoverGap_ != 0) || r.X + r.Width > w - 390) {
        float n = float(popoverInfoStack_.size()) - 1 + ((force || leaveGap) ? 1 : 0);
        // Keeps the division from a zero or negative n: a single popover without flags gives 0, an
        // empty stack without flags -1.
        if (n > 0) {
            float s = ((w - 370) - firstPopoverNormalisedX_) / n;
            // The first gap computed becomes the upper limit. A third popover narrows 277 to about
            // 184.7, and closing it widens the step back to 277 but no further.
            if (firstPopoverGap_ == 0) firstPopoverGap_ = s;
            else if (s > firstPopoverGap_) s = firstPopoverGap_;
            for (size_t i = 0; float(i) < n && i < popoverInfoStack_.size(); ++i)
                popoverInfoStack_[i].wantedx = firstPopoverNormalisedX_ + s * float(i);
        }
        for (auto& info : popoverInfoStack_) {
            float current = info.currentx.value_or(0), wanted = info.wantedx.value_or(0);
            // Zero means no place was assigned, as for a last popover that was not counted in n.
            if (wanted == 0) continue;
            info.currentx = wanted;
            lastPopoverShift_ = wanted - current;
            if (View* v = popoverViewForController(info.popover.get())) {
                Rect f = v->Frame();
                v->SetFrame({wanted, f.Y, f.Width, f.Height});
            }
        }
    }
    dimPopovers();
    animationDidStop("rearrangePopovers", false, nullptr);
}

// The top page is clear, the one below it dimmed by 0.2 and the rest by 0.6, so four popovers get
// 0.6, 0.6, 0.2 and 0. It depends only on stack order and must run again after each change to it.
void VLPadTabController::dimPopovers() {
    size_t n = popoverInfoStack_.size();
    for (size_t i = 0; i < n; ++i) {
        float amount = i + 1 == n ? 0.0f : i + 2 == n ? 0.2f : 0.6f;
        if (auto* page = pageOfPopover(popoverInfoStack_[i].popover.get())) page->setDimAmount(amount);
    }
}

// Each entry leaves the stack before its popover is dismissed, while the local copy keeps the
// popover alive for dropPopover. Unlike clearLastPopover, this empties the URL history and keeps
// the selected tab.
void VLPadTabController::clearAllPopoversAndTellClient(bool tell) {
    while (!popoverInfoStack_.empty()) {
        auto popover = popoverInfoStack_.back().popover;
        popoverInfoStack_.pop_back();
        dropPopover(popover.get(), false);
    }
    emptyUrlHistory();
    if (tell) tellClientiPadPopoversDeactivated();
}

void VLPadTabController::clearLastPopover() {
    if (popoverInfoStack_.empty()) return;
    auto popover = popoverInfoStack_.back().popover;
    popoverInfoStack_.pop_back();
    dropPopover(popover.get(), true);
    // Forced, so that the remaining popovers move apart again after having been squeezed.
    rearrangePopoversWithForce(true, false);
    // With the last popover gone, the tab is released and the main view stops intercepting before
    // the client hears of it.
    if (popoverInfoStack_.empty()) {
        selectedTabId_.reset();
        if (leftBarView_) leftBarView_->setDepressedButton(std::nullopt);
        redrawBar(leftBarView_.get());
        updateMainViewShouldIntercept(false, false);
        tellClientiPadPopoversDeactivated();
    }
}

// Removes a popover at any depth. It neither rearranges the stack nor tells the client, so a
// caller closing several does that once at the end.
void VLPadTabController::clearPopover(PopoverController* popover) {
    if (!popover) return;
    std::optional<size_t> last;
    for (size_t i = 0; i < popoverInfoStack_.size(); ++i)
        if (popoverInfoStack_[i].popover.get() == popover) {
            popover->Dismiss(true);
            last = i;
        }
    if (last) {
        // The argument may be a bare pointer taken from this very entry, so a copy holds the
        // popover while the entry is erased.
        auto keep = popoverInfoStack_[*last].popover;
        popoverInfoStack_.erase(popoverInfoStack_.begin() + long(*last));
        dropPopover(keep.get(), true);
    }
}

// Climbs from the content to its second, third and fourth ancestors in search of a
// "UIPopoverView"; the direct superview is passed over unchecked. The result is null while the
// content is not inside such a view, so each caller has to check it.
View* VLPadTabController::popoverViewForController(PopoverController* popover) {
    if (!popover) return nullptr;
    View* content = nullptr;
    if (auto* page = pageOfPopover(popover)) content = page->view().get();
    else content = popover->ContentView().get();
    if (!content) return nullptr;
    View* up = content->Superview();
    for (int level = 2; level <= 4 && up; ++level) {
        up = up->Superview();
        if (up && std::string(up->ClassName()) == "UIPopoverView") return up;
    }
    return nullptr;
}

std::vector<std::weak_ptr<View>> VLPadTabController::popoverPassthroughViews() {
    std::vector<std::weak_ptr<View>> views;
    for (const auto& info : popoverInfoStack_)
        if (info.popover && info.popover->ContentView()) views.push_back(info.popover->ContentView());
    if (bigButton_) views.push_back(bigButton_->SharedFromThis());
    return views;
}

VLGenericTableViewController* VLPadTabController::currentDisplayedGenericTableViewController() {
    if (popoverInfoStack_.empty()) return nullptr;
    return pageOfPopover(popoverInfoStack_.back().popover.get());
}

std::shared_ptr<VLUIDescription> VLPadTabController::currentDisplayedUiDescription() {
    auto* page = currentDisplayedGenericTableViewController();
    return page ? page->_currentUIDescription() : nullptr;
}

VLPointF VLPadTabController::getCurrentRowOffset() {
    if (auto* page = currentDisplayedGenericTableViewController()) {
        auto o = page->tableView().ContentOffset();
        return {o.X, o.Y};
    }
    return {};
}

// The history entry goes first, so that the last one left is the page to return to. 4 and 5 slide
// the popover out by the main view's width, to the right and to the left; 0 goes back within the
// single popover or closes the top one. Other values change only the history and
// lastPopoverAdded_.
void VLPadTabController::popViewWithAnimation(int animation) {
    std::shared_ptr<PopoverController> p = popoverInfoStack_.empty() ? nullptr : popoverInfoStack_.back().popover;
    removeLastUrlHistoryItem();
    if (p && (animation == 4 || animation == 5)) {
        Animation::Begin("popoverPopView");
        Animation::SetDuration(0.5);
        float d = mainView_ ? mainView_->Bounds().Width : 0;
        if (animation == 5) d = -d;
        if (View* v = popoverViewForController(p.get())) v->SetTransform(v->Transform().Concat(Platform::UI::AffineTransform::MakeTranslation(d, 0)));
        Animation::Commit();
        clearLastPopover();
    } else if (p && animation == 0) {
        if (useSinglePopover_ && urlHistoryCount() > 0) {
            // Copied, because pushView with noStackPush removes this entry and adds a new one, and
            // the row offset is still needed afterwards.
            VLViewUrlHistory entry = *lastUrlHistoryItem();
            pushView(pageForUrl(entry._url()), std::nullopt, 0, true);
            PopoverController* target = lastPopoverAdded_ ? lastPopoverAdded_ : p.get();
            if (auto* page = pageOfPopover(target)) page->tableView().SetContentOffset({entry._rowOffset().x, entry._rowOffset().y});
        } else {
            clearLastPopover();
        }
    }
    lastPopoverAdded_ = nullptr;
}

void VLPadTabController::genericTableViewControllerLoadedPage(VLGenericTableViewController* page) {
    for (size_t i = 0; i < popoverInfoStack_.size(); ++i) {
        const auto& info = popoverInfoStack_[i];
        if (!info.popover) {
            VLLog("[VLPadTabController] No controller in the info stack");
            continue;
        }
        if (pageOfPopover(info.popover.get()) != page) continue;
        // Only the top popover follows its page's new height; a page that finishes loading
        // underneath keeps its popover's size.
        if (i + 1 == popoverInfoStack_.size())
            info.popover->SetContentSize({info.popover->ContentSize().Width, page->totalHeight()}, true);
        return;
    }
}

// Until pushView has cleared the first-page flag, a failure shuts the whole UI through the
// session's hook, if one is set. After that the failed page is taken off as if the user had gone
// back.
void VLPadTabController::genericTableViewControllerFailedToLoadPage(VLGenericTableViewController*) {
    if (isFirstPageOfSession_) {
        if (session().deactivateVelluminUI) session().deactivateVelluminUI();
    } else {
        popViewWithAnimation(0);
    }
}

// A touch in a lower popover closes those above it. The point goes through window coordinates,
// since the views share no parent, and the loop runs on after a match so that the topmost popover
// containing the point wins. A touch outside them all changes nothing.
void VLPadTabController::genericTableViewControllerGotTouchPoint(float x, float y, VLGenericTableViewController*, const void* view) {
    const View* from = static_cast<const View*>(view);
    std::optional<size_t> hit;
    for (size_t i = 0; i < popoverInfoStack_.size(); ++i) {
        const auto& info = popoverInfoStack_[i];
        View* content = info.popover ? info.popover->ContentView().get() : nullptr;
        if (!content || !from || !content->GetWindow()) continue;
        Platform::UI::Point p = content->ConvertPointFromView(from->ConvertPointToView({x, y}, nullptr), nullptr);
        if (content->PointInside(p, nullptr)) hit = i;
    }
    if (!hit) return;
    while (popoverInfoStack_.size() > *hit + 1) clearPopover(popoverInfoStack_.back().popover.get());
    rearrangePopoversWithForce(true, false);
}

void VLPadTabController::genericTableViewControllerGotBackNav() { popViewWithAnimation(0); }

// ---- rotation ----

void VLPadTabController::willRotateToInterfaceOrientation(int, double) {
    if (popoverInfoStack_.empty()) return;
    if (leftBarView_) leftBarView_->SetHidden(true);
    if (VLViewServices::current().isOnPreiOS5()) {
        recreatePopoverPostOrientation_ = true;
        return;
    }
    // All but the bottom popover are closed, and that one stays long enough for its URL to be read
    // below; doRemoveLastPopoverForOrientationChange then closes it too.
    while (popoverInfoStack_.size() >= 2) {
        auto top = popoverInfoStack_.back().popover;
        popoverInfoStack_.pop_back();
        dropPopover(top.get(), false);
    }
    if (auto* page = currentDisplayedGenericTableViewController(); page && page->_currentUIDescription())
        urlPostOrientation_ = page->_currentUIDescription()->_url();
    doRemoveLastPopoverForOrientationChange();
    recreatePopoverPostOrientation_ = true;
}

void VLPadTabController::doRemoveLastPopoverForOrientationChange() {
    if (!popoverInfoStack_.empty()) {
        auto top = popoverInfoStack_.back().popover;
        popoverInfoStack_.pop_back();
        dropPopover(top.get(), false);
    }
    // Reopening goes through pushView, which adds an entry again.
    removeLastUrlHistoryItem();
    lastPopoverAdded_ = nullptr;
}

void VLPadTabController::didRotateFromInterfaceOrientation(int) {
    if (mainView_)
        mainView_->SetTransform(Platform::UI::AffineTransform::MakeRotation(VLViewServices::current().workaroundTransformAngle()));
    if (recreatePopoverPostOrientation_) {
        if (leftBarView_) showBarByPosition();
        updateMainViewShouldIntercept(true, true);
        if (!VLViewServices::current().isOnPreiOS5() && !backgroundThreadRunning_) {
            // Stays set until doOpenLastPopoverForOrientationChange has run, so that at most one
            // reopening is pending.
            backgroundThreadRunning_ = true;
            later([this, url = urlPostOrientation_] { doOpenLastPopoverForOrientationChange(url); }, 1000000);
        }
        recreatePopoverPostOrientation_ = false;
    } else {
        updateMainViewShouldIntercept(false, false);
    }
}

// Pushes the remembered page with no tab named, so it is anchored to "splashtab" if the skin has
// one, else to the selected tab. Text without "://" is only logged. Whatever happened, the state
// is reset and the notification posted, so observers hear of it even if nothing was reopened.
void VLPadTabController::doOpenLastPopoverForOrientationChange(const std::optional<std::string>& url) {
    if (url && url->find("://") != std::string::npos)
        pushView(pageForUrl(*url), std::nullopt, 0);
    else if (url)
        VLLog("[VLPadTabController] didn't get a url on doOpenLastPopover");
    urlPostOrientation_.reset();
    backgroundThreadRunning_ = false;
    Platform::NotificationCenter::Default().Post("VLPopoverRecreatedPostOrientationChange", this);
}

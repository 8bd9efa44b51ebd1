#pragma once
// What the pull tab's state machine and banner strip ask of the rest of the pull tab: the hosted pages, the
// page history, opening a tab's page, teardown and a few session values. The page-hosting side implements it.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

// A hosted page: a table of rows, section 0 holding the banner rows on the newsfeed.
class VLPullTabPage {
public:
    virtual ~VLPullTabPage() = default;
    virtual std::shared_ptr<Platform::UI::View> view() = 0;
    // Whether it is a table page with a table view (the banner strip scrolls only those).
    virtual bool isTablePage() const { return true; }
    // The banner row's image is ready.
    virtual bool rowReadyForDisplay() const = 0;
    // Items in group 0 of the page's description.
    virtual int itemsInGroup0() const = 0;
    // The row of the first visible index path, when rows are shown.
    virtual std::optional<int> firstVisibleRow() const = 0;
    // The rectangle of row (section 0), when the table has such a row.
    virtual std::optional<Platform::UI::Rect> rectForRow(int row) const = 0;
    virtual void scrollToRowAtTop(int row, bool animated) = 0;
    virtual void prefetchImageOfRow(int row) = 0;
    // A finger is on the table, and whether it drags the table.
    virtual bool isTouching() const = 0;
    virtual bool isDragging() const { return false; }
    virtual void setUserScrollingEnabled(bool on) = 0;
    // Scrolls a row (for the text field being edited) into view, animated.
    virtual void scrollRowIntoView(int row, int section) {}
};

class VLPullTabHost {
public:
    virtual ~VLPullTabHost() = default;
    // The page shown, and the one being brought in during a transition (nullptr when none).
    virtual VLPullTabPage* primaryPage() = 0;
    virtual VLPullTabPage* incomingPage() { return nullptr; }
    virtual int currentDeviceOrientation() const = 0;
    // Pages.
    virtual size_t urlHistoryCount() const = 0;
    virtual void emptyHistoryAndFormModels() = 0;
    virtual void openTabPage(const std::optional<std::string>& href) = 0;
    virtual void popViewWithAnimation(int animation) = 0;
    // Registers the fetch observer again, so it is registered exactly once.
    virtual void reregisterFetchObserver() {}
    // Shows the tab as pressed on both pull-tab views (nullopt: none).
    virtual void setDepressedButton(const std::optional<std::string>&) {}
    // Ends editing in the skinned view's text field.
    virtual void resignTextField(Platform::UI::View* editingItem) {}
    // The session's rotation for views laid on the window, and the screen's portrait size.
    virtual Platform::UI::AffineTransform workaroundTransform() const { return Platform::UI::AffineTransform::Identity(); }
    virtual Platform::UI::Size screenSize() const { return {320, 480}; }
    virtual bool isRunningOniPad() const { return false; }
    virtual void closeImagePickerPopover() {}
    // The session and data store.
    virtual void disableAvoidBackgroundActivity() {}
    virtual void logUsageDataForTabActivated(const std::string&) {}
    virtual int appSessionCountSinceInstall() const { return 0; }
    virtual bool userOptOut() const { return false; }
    virtual std::optional<std::string> storedLastBannerId() const { return std::nullopt; }
    virtual void setLastBannerId(const std::string&) {}
    // Removes the page, cleans up and tells the session the pull tab has gone. The controller is not used after.
    virtual void doDeactivation() = 0;
};

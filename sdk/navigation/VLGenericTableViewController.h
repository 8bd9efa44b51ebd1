#pragma once
// The page controller: one server page shown as a table, one section per group and one skinned row per item,
// each drawn with the theme's skin for the item's type. It loads the page through the fetch manager when it has
// no data yet (showing progress meanwhile), refreshes a mutable page once, takes out the rows this device cannot
// serve, follows a redirect the page asks for, keeps its container informed and puts dialogs over itself. A
// selected row logs its usage, asks its confirmation, toggles a switch or posts its link as "tablelink" 0.01 s
// later with what the router needs (the page's URL, the row's rectangle, the flags and the form's data).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "sdk/data/VLJson.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/host/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TableView.h"
#include "sdk/navigation/VLMainNavControllerInterface.h"
#include "sdk/navigation/VLModalViewController.h"
#include "sdk/views/VLFormModel.h"
#include "sdk/views/VLSkinnedTableViewCell.h"
#include "sdk/views/VLSkinnedView.h"
#include "sdk/views/VLTableLink.h"

class VLUIDescription;

// The table of every page: it knows whether a finger is on it, and feeds its swipe recognisers its touches.
class VLGenericTableView : public Platform::UI::TableView {
public:
    using TableView::TableView;
    bool _isTouching() const { return isTouching_; }
    void set_isTouching(bool on) { isTouching_ = on; }
    void addGestureRecognizer(std::shared_ptr<Platform::UI::SwipeGestureRecognizer> recognizer) {
        recognizers_.push_back(std::move(recognizer));
    }
    void removeGestureRecognizer(const Platform::UI::SwipeGestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<Platform::UI::SwipeGestureRecognizer>>& gestureRecognizers() const { return recognizers_; }
    // Offered every move of a touch with where it began and where it is (window points). A handler that answers
    // true takes the touch: the table lets go of it as if cancelled, so no row is selected, and ignores its rest.
    using DragHandler = std::function<bool(Platform::UI::Point from, Platform::UI::Point to)>;
    void setDragHandler(DragHandler handler) { dragHandler_ = std::move(handler); }
    void TouchesBegan(const std::vector<Platform::UI::Touch>& touches, const Platform::UI::Event& event) override;
    void TouchesMoved(const std::vector<Platform::UI::Touch>& touches, const Platform::UI::Event& event) override;
    void TouchesEnded(const std::vector<Platform::UI::Touch>& touches, const Platform::UI::Event& event) override;
    void TouchesCancelled(const std::vector<Platform::UI::Touch>& touches, const Platform::UI::Event& event) override;

private:
    bool isTouching_ = false;
    std::vector<std::shared_ptr<Platform::UI::SwipeGestureRecognizer>> recognizers_;
    DragHandler dragHandler_;
    Platform::UI::Point dragStart_{0, 0};
    bool dragTaken_ = false;
};

// The button of a page's dimming layer: it keeps the events of its last touch began and ended.
class VLEventButton : public Platform::UI::Button {
public:
    using Button::Button;
    const std::optional<Platform::UI::Event>& lastBeganEvent() const { return lastBeganEvent_; }
    void setLastBeganEvent(std::optional<Platform::UI::Event> e) { lastBeganEvent_ = std::move(e); }
    const std::optional<Platform::UI::Event>& lastEndedEvent() const { return lastEndedEvent_; }
    void setLastEndedEvent(std::optional<Platform::UI::Event> e) { lastEndedEvent_ = std::move(e); }
    void TouchesBegan(const std::vector<Platform::UI::Touch>& touches, const Platform::UI::Event& event) override;
    void TouchesEnded(const std::vector<Platform::UI::Touch>& touches, const Platform::UI::Event& event) override;

private:
    std::optional<Platform::UI::Event> lastBeganEvent_, lastEndedEvent_;
};

class VLGenericTableViewController : public VLSkinnedViewDelegate,
                                     public VLPageUI::VLModalViewDelegate,
                                     public Platform::UI::TableViewDataSource,
                                     public Platform::UI::TableViewDelegate {
public:
    VLGenericTableViewController(std::shared_ptr<VLUIDescription> page, VLFormModel formModel, VLMainNavControllerInterface* navController,
                                 std::optional<std::string> progressSkin, std::optional<std::string> progressSkinNoBack, bool backBar);
    ~VLGenericTableViewController() override;
    VLGenericTableViewController(const VLGenericTableViewController&) = delete;
    VLGenericTableViewController& operator=(const VLGenericTableViewController&) = delete;

    // Called by the container just before it lets the page go.
    void willDealloc();

    // The page's view (its table).
    const std::shared_ptr<VLGenericTableView>& view() const { return tableView_; }
    VLGenericTableView& tableView() const { return *tableView_; }
    const std::string& title() const { return title_; }

    // ---- table ----
    int NumberOfSections(Platform::UI::TableView&) override;
    int NumberOfRowsInSection(Platform::UI::TableView&, int section) override;
    std::shared_ptr<Platform::UI::TableViewCell> CellForRow(Platform::UI::TableView& table, Platform::UI::IndexPath path) override;
    std::optional<std::string> TitleForHeaderInSection(Platform::UI::TableView&, int section) override;
    std::optional<float> HeightForRow(Platform::UI::TableView& table, Platform::UI::IndexPath path) override;
    std::optional<Platform::UI::IndexPath> WillSelectRow(Platform::UI::TableView& table, Platform::UI::IndexPath path) override;
    void DidSelectRow(Platform::UI::TableView& table, Platform::UI::IndexPath path) override;

    // ---- loading ----
    void fetchUpdateNotification(const Platform::Notification& notification);
    void prefetchUpdateNotification(const Platform::Notification& notification);
    void removeUnsupportedElementsFromUiDescription(VLUIDescription* page);
    void handleRedirectElement(const VLJson& element);
    void doCheckPrefetchImageUrls();
    void startRefreshTimerForUIDescription(const std::shared_ptr<VLUIDescription>& page);
    void cancelRefreshTimer();
    void showProgressIndicator();
    void removeProgressIndicator();
    void showTabLoadingView();
    void removeTabLoadingView();
    void setBackgroundForTableView();
    void setContentSizeForTableView();
    void viewDidAppear();

    // ---- for the containers ----
    float totalHeight();
    void flashScrollIndicators() { tableView_->FlashScrollIndicators(); }
    void clearSelection();
    void displayDialogWithUiDescription(std::shared_ptr<VLUIDescription> dialog, VLPageUI::VLModalViewDelegate* delegate);
    void setPrefetchImageUrls(bool on) { prefetchImageUrls_ = on; }
    // The dimming layer over the page (the tablet's lower popovers): 0 takes it away; a touch on it goes to the
    // container with its place in the layer.
    void setDimAmount(float amount);
    void do_dimmingButton(VLEventButton& button);
    VLEventButton* _dimmingButton() const { return dimmingButton_; }
    // The tablet's swipes on the table go back one page (left 5, right 4).
    void initGestureHandling();
    void handleSwipeGesture(Platform::UI::SwipeGestureRecognizer& recognizer);
    bool prefetchImageUrls() const { return prefetchImageUrls_; }

    // ---- rows ----
    void openUrlString(const std::string& link, const VLJson& element, const std::optional<std::string>& flags,
                       const VLRectF& rect, const void* view);
    void setAllSwitchesToOn();
    void postLinkNotificationTimerMethod(const std::optional<VLTableLink>& userInfo);
    void modalViewController(VLPageUI::VLModalViewController* dialog, const std::string& buttonId) override;

    // ---- skinned view delegate ----
    void skinnedView(VLSkinnedView* view, const std::string& buttonId, const std::string& itemType,
                     const std::optional<std::string>& themeUrl) override;
    void dataForRowReady(VLSkinnedView*) override { rowReadyForDisplay_ = true; }

    // ---- fields ----
    const std::shared_ptr<VLUIDescription>& _currentUIDescription() const { return currentUIDescription_; }
    const VLFormModel& _formModel() const { return formModel_; }
    VLMainNavControllerInterface* _navController() const { return navController_; }
    VLPageUI::VLModalViewController* _modalViewController() const { return modalViewController_.get(); }
    const std::optional<std::string>& _pendingConfirmedURLString() const { return pendingConfirmedURLString_; }
    VLTabLoadingView* _tabLoadingView() const { return tabLoadingView_.get(); }
    VLSkinnedView* _progressIndicator() const { return progressIndicator_.get(); }
    bool _rowReadyForDisplay() const { return rowReadyForDisplay_; }
    // Expires when the page goes (the links it posts carry it).
    std::weak_ptr<bool> aliveToken() const { return alive_; }
    bool _shouldHaveBackBar() const { return shouldHaveBackBar_; }
    bool refreshPending() const { return refreshPageTimer_ != 0; }
    std::map<Platform::UI::IndexPath, float>& _rowHeightOverrides() { return rowHeightOverrides_; }

private:
    void pageArrived(const std::shared_ptr<VLUIDescription>& page, bool wasPost, bool hadLoadingView);
    void toggleSwitch(const VLJson& element);
    void scheduleLink(VLTableLink link);
    void putUpDialog(std::shared_ptr<VLUIDescription> dialog, VLPageUI::VLModalViewDelegate* delegate);
    void reloadOnNextTurn();
    void later(std::function<void()> work, int64_t ticks = 0);
    VLRectF rowRect(Platform::UI::IndexPath path) const;

    std::shared_ptr<VLUIDescription> currentUIDescription_;
    bool shouldHaveBackBar_ = false;
    VLFormModel formModel_;
    std::optional<std::string> pendingConfirmedURLString_;
    VLJsonHolder pendingConfirmedUiElement_;
    std::optional<std::string> pendingFlags_;
    VLRectF pendingRect_;
    std::unique_ptr<VLPageUI::VLModalViewController> modalViewController_;
    std::shared_ptr<VLTabLoadingView> tabLoadingView_;
    std::shared_ptr<VLSkinnedView> progressIndicator_;
    std::optional<std::string> progressSkin_, progressSkinNoBack_;
    std::map<Platform::UI::IndexPath, float> rowHeightOverrides_;
    bool willSelectCurrentlySelectedRow_ = false;
    Platform::RunLoop::TimerId refreshPageTimer_ = 0;
    bool rowReadyForDisplay_ = false;
    bool prefetchImageUrls_ = false;
    VLEventButton* dimmingButton_ = nullptr;  // the page's view holds it
    std::shared_ptr<Platform::UI::SwipeGestureRecognizer> leftSwipeRecognizer_, rightSwipeRecognizer_;
    VLMainNavControllerInterface* navController_ = nullptr;
    std::shared_ptr<VLGenericTableView> tableView_;
    std::string title_ = "Shouldn't See This";
    // Work scheduled on the run loop does nothing once the page has gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

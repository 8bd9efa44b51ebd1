#pragma once
// The pull tab over the game: a transparent overlay on the top window holding two pull-tab views (portrait and
// landscape, one visible) that slide in from a screen edge between four states, hidden, tab, banner and full
// page. Every move goes through one primitive that takes the views from the offset they have to the offset of
// the target state, so moves may overlap and each still lands where its state says. In the banner state the
// hosted newsfeed shows one row at a time and steps through them on the run loop. A rotation places the views
// from the state alone; the keyboard lifts the full page and shortens it while a field is edited. Pages, history
// and teardown belong to the host (VLPullTabHost).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/data/VLJson.h"

#include "platform/host/RunLoop.h"
#include "platform/ui/View.h"
#include "sdk/pulltab/VLPullTabGeometry.h"
#include "sdk/pulltab/VLPullTabHost.h"

// The overlay: touches outside every visible subview fall through to the game below.
class VLPullTabView : public Platform::UI::View {
public:
    using View::View;
    bool PointInside(Platform::UI::Point p, const Platform::UI::Event* event) const override;
    const char* ClassName() const override { return "VLPullTabView"; }
};

// One banner row's settings, read from the newsfeed page.
struct VLBannerOverride {
    int elementIndex = 0;
    float height = 0;   // points: the element's "height" / 2
    double delay = 0;   // seconds; 0 means the default
    std::string bannerType;
    std::optional<std::string> bannerId;
};

// A group-0 item of a page: its element type and element dictionary.
struct VLBannerElement {
    std::string type;
    VLJsonHolder element;
};

class VLPullTabViewController {
public:
    static constexpr double DefaultBannerDelay = 5.0;

    VLPullTabViewController(VLPullTabHost& host, const VLPullTabThemeGeometry& geometry, int fromEdge, int initialState,
                            std::string minsSinceInstall, std::optional<std::string> lastBannerId);
    ~VLPullTabViewController();
    VLPullTabViewController(const VLPullTabViewController&) = delete;
    VLPullTabViewController& operator=(const VLPullTabViewController&) = delete;

    // The overlay and the two pull-tab views it holds (the visible one follows the orientation).
    const std::shared_ptr<VLPullTabView>& view() const { return overlay_; }
    const VLPullTabThemeGeometry& geometry() const { return geometry_; }
    void setPullTabViews(std::shared_ptr<Platform::UI::View> portrait, std::shared_ptr<Platform::UI::View> landscape);
    const std::shared_ptr<Platform::UI::View>& _portraitPullTabView() const { return portraitPullTabView_; }
    const std::shared_ptr<Platform::UI::View>& _landscapePullTabView() const { return landscapePullTabView_; }

    int _state() const { return state_; }
    int initialState() const { return initialState_; }
    void setInitialState(int state) { initialState_ = state; }
    Platform::UI::Point _offset() const { return offset_; }
    bool twoStageMode() const { return twoStageMode_; }
    void setTwoStageMode(bool on) { twoStageMode_ = on; }
    int fromEdge() const { return fromEdge_; }
    const std::optional<std::string>& _selectedTabId() const { return selectedTabId_; }
    void set_selectedTabId(std::optional<std::string> id) { selectedTabId_ = std::move(id); }
    bool deactivateOnShow() const { return deactivateOnShow_; }
    bool _bannerTouchActivation() const { return bannerTouchActivation_; }
    void set_isDragging(bool on) { isDragging_ = on; }
    bool _userScrollEnabled() const { return userScrollEnabled_; }
    int _currentBannerRow() const { return currentBannerRow_; }
    const std::vector<VLBannerOverride>& _bannerOverrides() const { return bannerOverrides_; }
    void set_bannerOverrides(std::vector<VLBannerOverride> overrides) { bannerOverrides_ = std::move(overrides); }
    void setIPadNewsBannersSupported(bool on) { iPadNewsBannersSupported_ = on; }

    // States and slides.
    void showPullTab();
    void changeState();
    void changeStateFrom(int from, int to, float duration, const std::string& animRef);
    void pullTabStateChangeComplete(const std::string& animRef, bool finished);
    Platform::UI::Point offsetForState(int state);
    Platform::UI::AffineTransform transformForAnimation(bool shown) const;
    void resetVelluminPullTabState();
    void deactivateWithAnimation(bool animated);
    void doDeactivationForCleanup() { deactivateWithAnimation(false); }

    // Presses on the pull-tab views, and the page's back gesture.
    void skinnedViewButtonPressed(Platform::UI::View* view, const std::string& buttonId, const std::string& itemType,
                                  const std::optional<std::string>& themeUrl);
    void genericTableViewControllerGotBackNav();
    // A finger dragged on the hosted page (window points): in the banner state a drag of more than DragToOpen
    // points is the pull tab's (true), and one that far away from the screen edge opens the full page.
    static constexpr float DragToOpen = 10;
    bool bannerDragged(Platform::UI::Point from, Platform::UI::Point to);

    // Rotation and the keyboard.
    void willRotate();
    void didRotate();
    void keyboardWillAppearNotification(Platform::UI::View* editingItem, std::optional<int> row, std::optional<int> section);
    void keyboardWillDisappearNotification();
    float keyboardSquishAmountForTableView();
    void closeKeyboard();
    Platform::UI::Point _keyboardViewOffset() const { return keyboardViewOffset_; }
    float _keyboardSquishAmount() const { return keyboardSquishAmount_; }

    // The banner strip.
    std::map<std::string, std::string> paramDictionary(const std::string& path) const;
    static std::optional<std::vector<VLBannerOverride>> bannerOverridesFromElements(const std::string& pageUrl,
                                                                                 const std::vector<VLBannerElement>& group0);
    double bannerItemDelay() const;
    void initBannerScroll();
    void endBannerScroll();
    void doBannerScroll();
    bool canDoScroll();
    float getHeightOfCurrentRow();
    void setHeightAndTransformForBanner();
    void disableNewsfeedScrolling();

private:
    void moveViews(float dx, float dy);
    void scheduleBannerScroll();
    void bannerStateReached();
    void performAfter(double seconds, std::function<void()> call, std::vector<Platform::RunLoop::TimerId>* list);
    void cancel(std::vector<Platform::RunLoop::TimerId>& list);
    bool landscape() const { return VLPullTabGeometry::isLandscape(host_.currentDeviceOrientation()); }

    VLPullTabHost& host_;
    VLPullTabThemeGeometry geometry_;
    std::shared_ptr<VLPullTabView> overlay_;
    std::shared_ptr<Platform::UI::View> portraitPullTabView_, landscapePullTabView_;
    int fromEdge_;
    int state_ = VLPullTabStateHidden;
    int initialState_;
    Platform::UI::Point offset_{0, 0};
    Platform::UI::Point keyboardViewOffset_{0, 0};
    float keyboardSquishAmount_ = 0;
    Platform::UI::View* currentEditingItem_ = nullptr;  // not owned
    bool twoStageMode_ = false;
    std::optional<std::string> selectedTabId_;
    bool deactivateOnShow_ = false;
    bool backButtonPressed_ = false;
    bool bannerTouchActivation_ = false;
    bool isDragging_ = false;
    bool userScrollEnabled_ = true;
    bool iPadNewsBannersSupported_ = false;
    int currentBannerRow_ = 0;
    std::vector<VLBannerOverride> bannerOverrides_;
    std::string minsSinceInstall_;
    std::optional<std::string> lastBannerId_;
    // Pending delayed calls, cancelled by kind and all at release; the token tells late callbacks the controller went.
    std::vector<Platform::RunLoop::TimerId> bannerScrollRequests_, otherRequests_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The tablet's full edition driven by the input's bytes: taps through the toolkit window (bar, popovers, the big
// button, dimmed pages, dialogs), fetch results (pages, the bar's own page, failures, redirects, the router's
// pending challenge, earn-currency and text-message pages), pushes and pops of every animation, bar presses,
// activations, rotations, push notices, pictures, text messages, time on the virtual clock, the multi-popover
// mode and the session letting the controller go. After every step the popover stack and the pages on screen
// agree: each entry's popover is up on the window with its page as content, no other popover is, the top page is
// the one the controller reports, and the session hears each change of popover state once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "sdk/data/VLJson.h"

#include "platform/alerts/AlertView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/host/Folders.h"
#include "platform/host/HostClock.h"
#include "platform/host/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"
#include "platform/userdata/ImagePicker.h"
#include "sdk/core/VLBuildKeys.h"
#include "sdk/core/VLLog.h"
#include "sdk/data/VLDataStore.h"
#include "sdk/login/VLLoginHandler.h"
#include "sdk/network/VLFetchManager.h"
#include "sdk/padnav/VLPadTabController.h"
#include "sdk/protocol/VLUIDescription.h"
#include "sdk/session/VLPrivateSession.h"
#include "sdk/themes/VLTheming.h"
#include "sdk/views/VLViewServices.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/UiFuzzSupport.h"

using Json = VLJson;
using Platform::UI::PopoverController;

namespace {

using ZellFuzz::Bytes;
using ZellFuzz::RunFor;

class FuzzServices : public VLViewServices {
public:
    bool isRunningOniPad() override { return true; }
    int reachabilityStatus() override { return reachability; }
    int currentDeviceOrientation() override { return orientation; }
    bool isOnPreiOS5() override { return false; }
    bool openURL(const std::string&) override { return true; }
    void writeDataStoreToFile() override {}
    int reachability = 2, orientation = 1;
};

const std::vector<std::string>& Urls() {
    static const std::vector<std::string> urls = [] {
        std::string base = VLServerConfig::pageBase();
        return std::vector<std::string>{base + "profile.cuid",  base + "challenges.cuid", base + "friends.cuid", base + "splash.cuid",
                                        base + "detail.cuid",   base + "globalnav.cuid",  base + "logout",       base + "gone.cuid"};
    }();
    return urls;
}

const std::vector<std::string>& Tabs() {
    static const std::vector<std::string> tabs{"profiletab", "challengestab", "friendstab", "splashtab", "leaderboardtab", "nosuchtab"};
    return tabs;
}

// A page whose rows link to the other pages, to the router's actions, or nowhere; with kind's high bits, the data
// the router's pending pages look for.
Json PageData(uint8_t kind, const std::string& url) {
    if (url.find("globalnav.cuid") != std::string::npos)
        return {{"title", "Bar"}, {"uitype", "flat"}, {"uidata", {{"profiletab_label", "P" + std::to_string(kind)}}}};
    Json items = Json::array();
    int rows = kind % 6;
    for (int i = 0; i < rows; ++i) {
        Json row = {{"type", "row"}, {"text", "Row " + std::to_string(i)}};
        switch ((kind / 6 + i) % 6) {
        case 0: row["href"] = Urls()[size_t(kind + i) % Urls().size()]; break;
        case 1: row["href"] = "vellumin://activateui"; break;
        case 2: row["href"] = Urls()[size_t(kind + i) % Urls().size()], row["flags"] = "nostackpush"; break;
        case 3: row["href"] = "vellumin://deactivateui"; break;
        case 4: row["href"] = "vellumin://goback"; break;
        default: break;
        }
        items.push_back(row);
    }
    Json data = {{"title", "Page " + std::to_string(kind)}, {"uitype", "table"}, {"groups", Json::array({{{"items", items}}})}};
    if (kind & 0x40) data["vellumin-affiliate"] = "https://127.0.0.1:1/away";
    if (kind & 0x80) data["createsms"] = {{"recipients", Json::array({"555"})}, {"sms-text", "hi"}, {"formId", "submitcontactsnumbers"}};
    return data;
}

struct Reports {
    std::vector<bool> said;
    int deactivations = 0;
};

void Check(VLPadTabController& pad, const Reports& reports, bool singleOnly) {
    const auto& stack = pad._popoverInfoStack();
    std::set<const PopoverController*> seen;
    for (const auto& info : stack) {
        if (!info.popover || !seen.insert(info.popover.get()).second) std::abort();
        if (!info.popover->IsPopoverVisible() || info.popover->PopoverView()->GetWindow() != &Platform::UI::Window::Top()) std::abort();
        if (auto* page = pad.pageOfPopover(info.popover.get())) {
            if (page->_navController() != &pad) std::abort();
            if (info.popover->ContentView() != page->view() || !page->view()->Superview()) std::abort();
        }
    }
    size_t onWindow = 0;
    for (const auto& v : Platform::UI::Window::Top().Subviews())
        if (std::string(v->ClassName()) == "UIPopoverView") ++onWindow;
    if (onWindow != stack.size()) std::abort();
    auto* top = pad.currentDisplayedGenericTableViewController();
    if (top != (stack.empty() ? nullptr : pad.pageOfPopover(stack.back().popover.get()))) std::abort();
    if (top && pad.currentDisplayedUiDescription() != top->_currentUIDescription()) std::abort();
    if (singleOnly && stack.size() > 1) std::abort();
    for (size_t i = 1; i < reports.said.size(); ++i)
        if (reports.said[i] == reports.said[i - 1]) std::abort();
    if (pad._popoversActivatedBuffer() != (!reports.said.empty() && reports.said.back())) std::abort();
}

void Tap(Platform::UI::Point p) {
    static uintptr_t finger = 1;
    ++finger;
    auto& w = Platform::UI::Window::Top();
    w.RouteTouch(finger, Platform::UI::TouchPhase::Began, p);
    w.RouteTouch(finger, Platform::UI::TouchPhase::Ended, p);
}

std::optional<std::string> Maybe(uint8_t b, const std::string& s) { return b & 1 ? std::optional(s) : std::nullopt; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::shared_ptr<FuzzServices> services = [] {
        VLLogSink::Set([](const std::string&) {});
        Platform::HostClock::SetVirtual(true);
        std::string work = ZellFuzz::Scratch() + "/padnav";
        std::filesystem::create_directories(work + "/Documents");
        Platform::Folders::SetDocuments(work + "/Documents");
        Platform::Folders::SetBundle(ZELL_PAD_THEME_DIR);
        VLTheming::setCachesFolder(work + "/Caches");
        VLTheming::sharedInstance().setDeviceResolutionForTesting(1);
        if (!VLTheming::sharedInstance().setCurrentTheme("classic")) std::abort();
        auto s = std::make_shared<FuzzServices>();
        VLViewServices::set(s);
        return s;
    }();
    Bytes in{data, size};
    auto& loop = Platform::RunLoop::Main();
    loop.Reset();
    Platform::UI::Animation::Reset();
    Platform::UI::Window::ResetTop();
    Platform::AlertView::Reset();
    VLFetchManager::releaseSharedInstance();
    auto& fetch = VLFetchManager::sharedInstance();
    services->orientation = 1;
    services->reachability = in.next() & 1 ? 2 : 0;

    Reports reports;
    std::unique_ptr<VLPadTabController> pad;
    bool singleOnly = true;
    auto& session = VLPadTabController::session();
    session.tellClientiPadPopoversActivated = [&reports](bool on) { reports.said.push_back(on); };
    session.notifyStartChallengeConfirmed = [] {};
    // As the session does: the bar slides out, then the controller goes on a later turn.
    session.deactivateVelluminUI = [&pad, &reports] {
        ++reports.deactivations;
        if (pad) pad->animatePadBarOutOfViewAndTell([&pad] { pad.reset(); });
    };
    auto make = [&](uint8_t a, uint8_t b) {
        const std::string& tab = Tabs()[a % Tabs().size()];
        pad = std::make_unique<VLPadTabController>(Maybe(a >> 3, tab), Maybe(b, Urls()[(b >> 1) % Urls().size()]), int(a >> 4) % 4,
                                                   (b >> 4) & 1);
        pad->loadView();
        pad->viewDidLoad();
        reports.said.clear();
        singleOnly = true;
    };
    make(in.next(), in.next());

    int steps = 0;
    while (in.more() && steps++ < 200) {
        uint8_t op = in.next(), arg = in.next();
        const std::string& url = Urls()[arg % Urls().size()];
        const std::string& tab = Tabs()[(arg >> 3) % Tabs().size()];
        if (!pad) {
            if (op % 4 == 0) make(arg, in.next());
            else RunFor(int64_t(arg) * 10'000);
            continue;
        }
        switch (op % 24) {
        case 0:
        case 1:
        case 2: {  // a tap: on the bar's items, in the popovers, or elsewhere
            uint8_t x = in.next(), y = in.next();
            Tap({float(x % 2 ? x % 80 : x * 3), float(y) * 4});
            break;
        }
        case 3:
        case 4: {  // a page arrives, for the page on screen, the bar's page or another
            auto* top = pad->currentDisplayedGenericTableViewController();
            std::string target = url;
            if ((arg & 0x80) && top && top->_currentUIDescription()) target = top->_currentUIDescription()->_url();
            fetch.clearUrlFromCache(target);
            auto page = std::make_shared<VLUIDescription>(target, 10, 0);
            page->set_mainDataDictionary(std::make_shared<Json>(PageData(in.next(), target)));
            fetch._temporaryDataCache().push_back(page);
            std::map<std::string, Platform::NotificationValue> info{{"url", target}, {"status", int64_t(1 + (arg & 0x40 ? 1 : 0))}};
            if (arg & 0x20) info["redirecturl"] = Urls()[(arg >> 2) % Urls().size()];
            Platform::NotificationCenter::Default().Post(target, &fetch, info);
            break;
        }
        case 5: {  // a failure: no connection, or the server's refusal
            auto* top = pad->currentDisplayedGenericTableViewController();
            std::string target = (arg & 1) && top && top->_currentUIDescription() ? top->_currentUIDescription()->_url() : url;
            Platform::NotificationCenter::Default().Post(target, &fetch, {{"url", target}, {"status", int64_t(arg & 2 ? 3 : 0)}});
            break;
        }
        case 6: RunFor(int64_t(arg) * 100'000); break;  // up to 25.5 s of virtual time
        case 7: pad->pushView(std::make_shared<VLUIDescription>(url, 10, 0), Maybe(arg >> 6, tab), in.next() % 6, (arg >> 7) & 1); break;
        case 8: pad->popViewWithAnimation(arg % 6); break;
        case 9: pad->genericTableViewControllerGotBackNav(); break;
        case 10: {  // a press the bar reports
            static const std::vector<std::string> ids{"backbutton", "closebutton", "background", "profiletab_label"};
            bool isTab = arg & 1;
            std::string id = isTab ? tab : ids[(arg >> 1) % ids.size()];
            pad->skinnedView(pad->_leftBarView(), id, isTab ? "tab" : "button", Maybe(arg >> 1, url.substr(VLServerConfig::pageBase().size())));
            break;
        }
        case 11: pad->activateWithDefaultTabId(tab, Maybe(arg, url), (arg >> 1) & 1); break;
        case 12: pad->activateGlobalNavUiAsGuest(arg & 1, Maybe(arg >> 1, tab), Maybe(arg >> 2, url)); break;
        case 13:
            if (arg & 1) pad->activateBasicNavUiWithTab(arg & 2, url);
            else pad->activateBasicNavUiWithTab(arg & 2);
            break;
        case 14:  // a rotation, finished or not yet
            pad->willRotateToInterfaceOrientation(1 + arg % 4, 0.3);
            services->orientation = 1 + arg % 4;
            if (arg & 0x10) pad->didRotateFromInterfaceOrientation(1 + arg % 4);
            break;
        case 15:  // a push notice, answered at once, later or never
            pad->displayIncomingPushNotice("notice", url, tab);
            if (arg & 1) Platform::AlertView::Answer((arg >> 1) & 1);
            break;
        case 16: Platform::AlertView::Answer(arg & 1); break;
        case 17:  // a picture: picked from the theme's images, or cancelled
            Platform::ImagePicker::SetFolder(arg & 1 ? ZELL_PAD_PICTURES_DIR : "");
            pad->initiateImagePickerWithType(0, url, {float(arg % 80), float(arg) * 4, 72, 64}, arg & 2 ? pad->_leftBarView() : nullptr);
            break;
        case 18:  // a text message, then its result
            if (arg & 1) pad->initiateSendSMSMessage("hi", {"555"});
            else pad->SMSCompletedWithResult(arg % 3);
            break;
        case 19: {  // the router's pending pages
            if (arg & 1) pad->set_startChallengeUrl(url);
            if (arg & 2) pad->set_earnVCRedirectUrl(url);
            if (arg & 4) pad->set_createSmsUrl(url);
            break;
        }
        case 20:
            pad->set_useSinglePopover(!pad->_useSinglePopover());
            if (!pad->_useSinglePopover()) singleOnly = false;
            break;
        case 21:
            if (arg & 1) pad->clearLastPopover();
            else pad->clearAllPopoversAndTellClient(arg & 2);
            break;
        case 22:
            if (arg & 1) pad->affiliateRedirectComplete();
            else pad->blockUserInput(arg & 2);
            break;
        default:
            if (arg & 1) pad->setPadTabPosition(arg % 4);
            else pad->twitterUserLogin(url);
            break;
        }
        // The picker's popover is a second popover even with one page.
        if (op % 24 == 17) singleOnly = false;
        if (pad) Check(*pad, reports, singleOnly);
    }
    // Pages and popovers let go on the next turn: they go while the loop still runs, before it is emptied.
    pad.reset();
    RunFor(300'000);
    Platform::AlertView::Reset();
    Platform::UI::Window::ResetTop();
    Platform::UI::Animation::Reset();
    loop.Reset();
    // The fetch manager, and the session and login handler made on the way, observe the notification centre:
    // they go before it does.
    VLFetchManager::releaseSharedInstance();
    VLPrivateSession::releaseSharedInstance();
    VLLoginHandler::releaseSharedInstance();
    VLDataStore::releaseSharedInstance();  // its usage records would pile up from run to run
    return 0;
}

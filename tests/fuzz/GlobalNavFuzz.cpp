// The phone's global navigation driven by the input's bytes: taps through the toolkit window (bars, rows, the
// push notice's buttons), bar presses, fetch answers (pages, refreshes, redirects, failures, the router's
// challenge, earn-currency and text-message answers, the navigation's own page), pushes, going back, failed
// pages, the two activations, push notices, rotations, the keyboard, text messages, pictures, affiliate
// redirects, the input blocker, the social-network callbacks and time on the virtual clock; the theme has status
// bars or not. After every step the history's last entry names the page shown (or the one coming in), or the
// history is empty while nothing is shown or a tab's page is on its way, and every page view in the page area
// belongs to the page shown or the one coming in.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "sdk/data/VLJson.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/host/Folders.h"
#include "platform/host/HostClock.h"
#include "platform/host/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Image.h"
#include "platform/ui/Window.h"
#include "platform/userdata/ImagePicker.h"
#include "sdk/core/VLBuildKeys.h"
#include "sdk/core/VLLog.h"
#include "sdk/globalnav/VLGlobalNavController.h"
#include "sdk/globalnav/VLGlobalNavServices.h"
#include "sdk/network/VLFetchManager.h"
#include "sdk/protocol/VLUIDescription.h"
#include "sdk/session/VLPrivateSession.h"
#include "sdk/themes/VLTheming.h"
#include "sdk/views/VLViewServices.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/UiFuzzSupport.h"

using Json = VLJson;

namespace {

using ZellFuzz::Bytes;
using ZellFuzz::RunFor;

// The answers the views ask for are fixed except reachability and orientation. One instance serves
// the whole process, so those two are set again from the setup byte of each input and later
// changed by single steps; a new field that steps can change needs the same reset.
class FuzzViewServices : public VLViewServices {
public:
    int reachabilityStatus() override { return reachability; }
    bool isRunningOniPad() override { return false; }
    bool isOnPreiOS5() override { return false; }
    bool isSMSMessagingSupported() override { return true; }
    int currentDeviceOrientation() override { return orientation; }
    float workaroundTransformAngle() override { return 0; }
    bool openURL(const std::string&) override { return true; }
    void writeDataStoreToFile() override {}
    void addCommonFieldsToFormModel(VLValue::Dictionary& form) override { form["common"] = "1"; }
    int reachability = 2, orientation = 1;
};

// The navigation both reads and writes the first-activation flag through this object, which
// outlives the input, so the entry function sets it and the cookie again before each navigation is
// made. The top window handed out here is the same one that the taps are routed through.
class FuzzNavServices : public VLGlobalNavServices {
public:
    bool isFirstUiActivationToday() override { return first; }
    void setIsFirstUiActivationToday(bool f) override { first = f; }
    bool hasValidLoginCookie() override { return cookie; }
    void logUsageDataForTabActivated(const std::string&) override {}
    void deactivateVelluminUI() override { ++deactivations; }
    Platform::UI::View* topWindow() override { return &Platform::UI::Window::Top(); }
    void setStatusBarOrientation(int) override {}
    void setStatusBarHidden(bool) override {}
    bool first = true, cookie = false;
    int deactivations = 0;
};

// The order matters, because pages are picked by index: PageData asks for Url(10) as the text
// message's redirect, and the entry function fills the cache with entries 0, 1, 2, 4 and 5.
// Inserting a name in the middle also changes what existing inputs do.
const std::vector<std::string>& Names() {
    static const std::vector<std::string> names{"profile.cuid", "challenges.cuid", "news.cuid", "friends.cuid",
                                                "splash.cuid",  "globalnav.cuid",  "logout",    "earn",
                                                "invite/sms",   "challenge_start", "sms_done.cuid", "gone.cuid"};
    return names;
}

// Every byte gives a valid page, since the index wraps round the twelve names: 37 becomes 1,
// challenges.cuid.
std::string Url(uint8_t n) { return VLServerConfig::pageBase() + Names()[n % Names().size()]; }

const std::vector<std::string>& Links() {
    static const std::vector<std::string> links{"vellumin://activateui", "vellumin://activateuiasguest", "vellumin://deactivateui",
                                                "vellumin-http://example.com/x", "vellumin://startchallenge?challengeID=3",
                                                "vellumin-earnvc://earn", "vellumin://create?type=sms"};
    return links;
}

// A page whose rows link to the other pages, to router actions, or nowhere; some answers carry the router's keys.
Json PageData(uint8_t kind) {
    // The kind byte is used several times over. With kind 38, 38 % 6 gives two rows and 38 / 6
    // gives 6: row 0 takes case 6 % 5 = 1 and link 38 % 7 = 3, row 1 takes case 2 and page 39 % 12
    // = 3, friends.cuid, with the flag that asks for no stack push.
    Json items = Json::array();
    int rows = kind % 6;
    for (int i = 0; i < rows; ++i) {
        Json row = {{"type", "row"}, {"text", "Row " + std::to_string(i)}};
        switch ((kind / 6 + i) % 5) {
            case 0: row["href"] = Url(uint8_t(kind + i)); break;
            case 1: row["href"] = Links()[size_t(kind + i) % Links().size()]; break;
            case 2: row["href"] = Url(uint8_t(kind + i)), row["flags"] = "nostackpush"; break;
            // This page is not in Names(), so no step that picks its URL from there can answer it.
            case 3: row["href"] = VLServerConfig::pageBase() + "sign_up_reminder.cuid"; break;
            default: break;
        }
        items.push_back(row);
    }
    Json data = {{"title", "Page " + std::to_string(kind)}, {"uitype", "table"}, {"groups", Json::array({{{"items", items}}})}};
    // The upper bits add keys on top of the rows. Kind 0x58 has 0x40 without 0x20, so the cache
    // key is "mutable"; 0x10 without 0x80 adds the affiliate key, and both bits of 0x18 add the
    // uidata. Text message and affiliate keys exclude each other, as the latter needs 0x80 clear.
    if (kind & 0x40) data["cache"] = kind & 0x20 ? "stack_use_redirect" : "mutable";
    if (kind & 0x80) data["createsms"] = {{"recipients", Json::array({"555"})}, {"sms-text", "hi"}, {"sms-redirect-url", Url(10)}};
    if ((kind & 0x90) == 0x10) data["vellumin-affiliate"] = "https://127.0.0.1:1/lite/offer";
    if ((kind & 0x18) == 0x18) data["uidata"] = {{"profilelabel", "P" + std::to_string(kind)}};
    return data;
}

Json StatusBarSkin(float w, float h) {
    return {{"items", Json::array({{{"id", "background"}, {"type", "image"}, {"themesrc", "theme://images/bar.png"}, {"x", 0}, {"y", 0}, {"w", w}, {"h", h}},
                                   {{"id", "backbutton"}, {"type", "button"}, {"x", 0}, {"y", 0}, {"w", 40}, {"h", 40}}})}};
}

// The theme outlives an input and is loaded again only when the choice differs from the last one;
// -1 matches neither choice, so the first call loads it. Starting from a released instance keeps
// the replaced status bar skins out of the theme without bars. The bundle folder must be set
// before the first call.
void UseTheme(bool statusBars) {
    static int current = -1;
    if (current == int(statusBars)) return;
    VLTheming::releaseSharedInstance();
    auto& theming = VLTheming::sharedInstance();
    theming.setDeviceResolutionForTesting(1);
    if (!theming.setCurrentTheme("classic")) std::abort();
    if (statusBars) {
        theming.replaceSkinDescription("globalstatusbar_portrait", StatusBarSkin(320, 115));
        theming.replaceSkinDescription("globalstatusbar_landscape", StatusBarSkin(115, 320));
    }
    current = int(statusBars);
}

// During a transition both pages exist and the incoming one counts, because the history already
// names it. The result is null when there is neither.
VLGenericTableViewController* Shown(VLGlobalNavController& nav) {
    return nav._incomingViewController() ? nav._incomingViewController() : nav._primaryViewController();
}

// The URL a history entry may carry for a page: its own, or one that redirects (one after another) gave it.
bool SamePage(const std::string& entry, const std::string& page, const std::multimap<std::string, std::string>& redirects,
              int depth = 0) {
    // Redirects are followed from the page towards the entry: with a to b and b to c recorded,
    // entry c matches page a at depth 2. A page may have several recorded targets, and each is
    // tried.
    if (entry == page) return true;
    // Redirects can form a circle, such as a to b and back to a, so the search has to end by
    // depth. Equality is tested first, which lets chains of up to nine redirects match.
    if (depth > 8) return false;
    auto range = redirects.equal_range(page);
    for (auto it = range.first; it != range.second; ++it)
        if (SamePage(entry, it->second, redirects, depth + 1)) return true;
    return false;
}

// Any broken rule aborts, which the fuzzer reports as a crash together with the input. The
// redirects come from the caller, since the page keeps its own URL while its history entry may
// carry the redirected one.
void Check(VLGlobalNavController& nav, const std::multimap<std::string, std::string>& redirects) {
    VLGenericTableViewController* shown = Shown(nav);
    if (nav._viewUrlStack().empty()) {
        // A page without history is accepted only while the navigation reports background work,
        // the state in which a tab's page is still on its way.
        if (shown && !nav._backgroundThreadRunning()) std::abort();
    } else {
        if (!shown) std::abort();
        if (!SamePage(nav._viewUrlStack().back()._url(), shown->_currentUIDescription()->_url(), redirects)) std::abort();
    }
    // Pages live in the container view when there is one and directly in the navigation's view
    // otherwise. Both the primary and the incoming page must be immediate children of that area,
    // not merely somewhere below it.
    Platform::UI::View& area = nav._containerView() ? *nav._containerView() : *nav.view();
    for (auto* page : {nav._primaryViewController(), nav._incomingViewController()})
        if (page && page->view()->Superview() != &area) std::abort();
    // This is the opposite direction: a table view still in the area that belongs to neither page
    // was left behind by a transition. The cast passes over other kinds of subview, so they may
    // stay there.
    for (const auto& v : area.Subviews())
        if (dynamic_cast<VLGenericTableView*>(v.get()) && (!nav._primaryViewController() || v != nav._primaryViewController()->view()) &&
            (!nav._incomingViewController() || v != nav._incomingViewController()->view()))
            std::abort();
}

// These notices carry no sender. Answers to fetches are posted directly instead, with the fetch
// manager as the sender and the page's URL as the notice's name.
void Post(const std::string& name, std::map<std::string, Platform::NotificationValue> info = {}) {
    Platform::NotificationCenter::Default().Post(name, nullptr, std::move(info));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // This runs once per process, before the first theme load and before any navigation. The clock
    // is virtual so that RunFor can pass seconds of timers and animations without waiting, and the
    // folders lie under the process's own scratch folder, so parallel fuzz processes do not share
    // files.
    static std::shared_ptr<FuzzViewServices> views = [] {
        VLLogSink::Set([](const std::string&) {});
        Platform::HostClock::SetVirtual(true);
        std::string work = ZellFuzz::Scratch() + "/globalnav";
        std::filesystem::create_directories(work + "/Documents");
        std::filesystem::create_directories(work + "/Pictures");
        Platform::Folders::SetDocuments(work + "/Documents");
        Platform::Folders::SetBundle(ZELL_GLOBALNAV_THEME_DIR);
        VLTheming::setCachesFolder(work + "/Caches");
        // The image picker needs something to pick, so its folder gets one plain 64 x 48 picture,
        // encoded by the toolkit itself.
        std::vector<uint8_t> rgba(64 * 48 * 4, 200);
        auto png = Platform::UI::Image::FromRgba(64, 48, rgba.data())->PngData();
        ZellFuzz::WriteFile(work + "/Pictures/photo.png", png.data(), png.size());
        Platform::ImagePicker::SetFolder(work + "/Pictures");
        VLServerConfig::setServer("127.0.0.1", 1);
        auto s = std::make_shared<FuzzViewServices>();
        VLViewServices::set(s);
        return s;
    }();
    static std::shared_ptr<FuzzNavServices> session = [] {
        auto s = std::make_shared<FuzzNavServices>();
        VLGlobalNavServices::set(s);
        return s;
    }();
    Bytes in{data, size};
    // Each bit group of the setup byte settles one condition. For 0x2A: bit 0 is clear, so no
    // status bars; 21 % 4 = 1 gives orientation 2; bit 3 sets reachability to 0; bit 4 is clear,
    // so this is not the first activation; bit 5 gives the login cookie. Bit 6 goes to the
    // navigation's constructor.
    uint8_t setup = in.next();
    UseTheme(setup & 1);
    views->orientation = 1 + (setup >> 1) % 4;
    views->reachability = setup & 8 ? 0 : 2;
    session->first = setup & 16;
    session->cookie = setup & 32;
    auto& loop = Platform::RunLoop::Main();
    // The run loop, animations, window and fetch manager are shared by the process. They are
    // emptied before each input so that a crash can be repeated from its input alone, without the
    // ones that ran before it.
    loop.Reset();
    Platform::UI::Animation::Reset();
    Platform::UI::Window::ResetTop();
    VLFetchManager::releaseSharedInstance();
    auto& fetch = VLFetchManager::sharedInstance();
    // A few pages have arrived before the navigation opens.
    for (uint8_t n : {0, 1, 2, 4, 5}) {
        auto page = std::make_shared<VLUIDescription>(Url(n), 10, 0);
        // Kinds are spread by the factor 37, giving 1, 38, 75, 149 and 186, so the five pages
        // differ in rows and keys. The data is set before the page enters the cache, where the
        // navigation may find it.
        page->set_mainDataDictionary(std::make_shared<Json>(PageData(uint8_t(n * 37 + 1))));
        fetch._temporaryDataCache().push_back(page);
    }
    static const char* const tabs[] = {"profiletab", "challengestab", "newstab", "nosuchtab"};
    // The launch byte's fields overlap. For 0x45 the low two bits are not zero, so there is a
    // launch URL: 0x45 >> 2 is 17, and 17 % 12 = 5 gives globalnav.cuid. The tab is (0x45 >> 5) %
    // 4 = 2, newstab.
    uint8_t launch = in.next();
    std::optional<std::string> launchUrl;
    if (launch & 3) launchUrl = Url(launch >> 2);

    std::multimap<std::string, std::string> redirects;
    {
        // The inner scope destroys the navigation before the shared objects it works with are
        // emptied or released below. The redirects are declared outside it and grow over all
        // steps, since a history entry may date from a much earlier answer.
        VLGlobalNavController nav(tabs[(launch >> 5) % 4], launchUrl, setup & 64);
        Platform::UI::Window::Top().AddSubview(nav.view());
        Check(nav, redirects);
        int steps = 0;
        // A step takes two bytes, and taps and page arrivals read more. The limit of 200 steps
        // keeps a long input from running into the fuzzer's time limit.
        while (in.more() && steps++ < 200) {
            uint8_t op = in.next(), arg = in.next();
            std::string url = Url(arg);
            VLGenericTableViewController* shown = Shown(nav);
            // With the top bit set, an answer is aimed at the page now shown, which random URLs
            // would seldom hit; otherwise, or when nothing is shown, it goes to the page the
            // argument picks.
            std::string target = (arg & 0x80) && shown ? shown->_currentUIDescription()->_url() : url;
            switch (op % 20) {
                case 0:
                case 1: {  // a tap in the window
                    // The point falls on a grid of 5 from 0 to 315 across and 0 to 475 down; a
                    // byte of 70 gives 6 * 5 = 30. Braces evaluate left to right, so the first
                    // byte is x. Began and Ended at one point with the same touch number make a
                    // tap.
                    Platform::UI::Point p{float(in.next() % 64) * 5, float(in.next() % 96) * 5};
                    auto& w = Platform::UI::Window::Top();
                    w.RouteTouch(1, Platform::UI::TouchPhase::Began, p);
                    w.RouteTouch(1, Platform::UI::TouchPhase::Ended, p);
                    break;
                }
                case 2: {  // a press on a bar, as its skinned view reports it
                    // Argument 0x35 is 53, and 53 % 7 = 4 picks "backbutton", reported as a button
                    // because only the first four ids are tabs. Bit 3 is clear, so the portrait
                    // bar reports it, and bit 4 adds the bare name of page 1 as the href, without
                    // the server's base.
                    static const char* const ids[] = {"profiletab", "challengestab", "newstab", "nosuchtab", "backbutton", "closebutton", "x"};
                    std::string id = ids[arg % 7];
                    std::optional<std::string> href;
                    if (arg & 0x10) href = Names()[(arg >> 5) % Names().size()];
                    VLSkinnedView* bar = arg & 8 ? nav._landscapeNavBarView() : nav._portraitNavBarView();
                    nav.skinnedView(bar, id, arg % 7 < 4 ? "tab" : "button", href);
                    break;
                }
                case 3: {  // a page arrives (status 1) or is refreshed (2), perhaps redirected
                    // The old copy leaves the cache first and the new one is in place before the
                    // notice goes out, so a listener that looks the URL up finds this answer and
                    // not a stale one.
                    fetch.clearUrlFromCache(target);
                    auto page = std::make_shared<VLUIDescription>(target, 10, 0);
                    page->set_mainDataDictionary(std::make_shared<Json>(PageData(in.next())));
                    fetch._temporaryDataCache().push_back(page);
                    std::map<std::string, Platform::NotificationValue> info{{"url", target}, {"status", int64_t(arg & 1 ? 2 : 1)}};
                    if (arg & 2) {
                        std::string to = Url(arg >> 2);
                        info["redirecturl"] = to;
                        // Only a page whose cache control asks for it may have its history entry
                        // renamed. Recording other redirects too would make Check accept a wrong
                        // entry.
                        if (page->isCacheControlViewStackUseRedirect()) redirects.emplace(target, to);
                    }
                    Platform::NotificationCenter::Default().Post(target, &fetch, info);
                    break;
                }
                case 4:  // a failure: no connection, or the server's refusal; or a notice without a URL
                    if (arg & 4)
                        Platform::NotificationCenter::Default().Post(target, &fetch, {{"status", int64_t(1)}});
                    else
                        Platform::NotificationCenter::Default().Post(target, &fetch, {{"url", target}, {"status", int64_t(arg & 2 ? 3 : 0)}});
                    break;
                case 5: RunFor(int64_t(arg) * 100'000); break;  // up to 25.5 s of virtual time
                case 6: {
                    std::optional<std::string> tab;
                    if (arg & 0x40) tab = tabs[arg % 4];
                    // The description has a URL but no data, so the page's content has yet to
                    // come; bit 5 passes none at all. Tab, animation and flag vary independently
                    // of whether the tab is the one shown.
                    nav.pushView(arg & 0x20 ? nullptr : std::make_shared<VLUIDescription>(url, 10, 0), tab, arg % 6, (arg >> 3) & 1);
                    break;
                }
                case 7: nav.popViewWithAnimation(arg % 6); break;
                case 8:
                    if (shown) nav.genericTableViewControllerFailedToLoadPage(shown);
                    break;
                case 9:
                    if (arg & 1)
                        nav.activateGlobalNavUiAsGuest(arg & 2, tabs[(arg >> 2) % 4], arg & 0x10 ? url : std::string());
                    else if (arg & 2)
                        nav.activateBasicNavUiWithTab(true);
                    else
                        nav.activateBasicNavUiWithTab(true, url);
                    break;
                case 10:  // a push notice, answered by a button or left for a tap
                    // A button can be pressed only while a notice is up. An even argument shows
                    // another notice even then, so notices also arrive on top of each other; text
                    // and tab may be empty.
                    if (nav._modalViewController() && (arg & 1))
                        nav.modalViewController(nav._modalViewController(), arg & 2 ? "button1" : "button2");
                    else
                        nav.displayIncomingPushNotice(arg & 4 ? "" : "Ben challenged you", url, arg & 8 ? "" : tabs[arg % 4]);
                    break;
                case 11: {  // a rotation
                    int previous = views->orientation;
                    // The new orientation is stored first, because the navigation can ask the view
                    // services for it while it handles the turn. Without bit 4 the turn stays
                    // unfinished, and the following steps run between its two halves.
                    views->orientation = 1 + arg % 4;
                    VLPrivateSession* turning = VLPrivateSession::sharedInstance();
                    nav.willRotateToInterfaceOrientation(views->orientation, 0.3);
                    Platform::NotificationCenter::Default().Post("VLOrientationWillChangeNotification", turning);
                    if (arg & 0x10) {
                        nav.didRotateFromInterfaceOrientation(previous);
                        Platform::NotificationCenter::Default().Post("VLOrientationDidChangeNotification", turning);
                    }
                    break;
                }
                case 12:
                    if (arg & 1)
                        Post("VL_KeyboardWillAppear", {{"row", int64_t(arg >> 4)}, {"section", int64_t((arg >> 1) & 1)}});
                    else
                        Post("VL_KeyboardWillDisappear");
                    break;
                case 13:  // the router waits for an answer
                    // The awaited URL comes from Names(), so a later page arrival can answer it
                    // and lead the router into the matching branch.
                    if (arg % 3 == 0) nav.set_startChallengeUrl(url);
                    else if (arg % 3 == 1) nav.set_earnVCRedirectUrl(url);
                    else nav.set_createSmsUrl(url);
                    break;
                case 14: nav.initiateSendSMSMessage("Race me", {"555", "556"}); break;
                case 15:
                    Platform::ImagePicker::SetCancelNext(arg & 1);
                    nav.initiateImagePickerWithType(arg % 3, url, {}, nullptr);
                    break;
                case 16:
                    // The completion may come without a redirect having been started.
                    if (arg & 1) nav.initiateAffiliateRedirect("https://127.0.0.1:1/lite/offer");
                    else nav.affiliateRedirectComplete();
                    break;
                case 17: nav.blockUserInput(arg & 1); break;
                case 18:
                    switch (arg % 4) {
                        case 0: nav.twitterSessionRequiredPageRefresh(); break;
                        case 1: nav.facebookSessionRequiredPageRefreshWithUrl(url); break;
                        case 2: nav.twitterUserLogin(url); break;
                        default: nav.displayDialogWithUiDescription(std::make_shared<VLUIDescription>(url, 10, 0), nullptr); break;
                    }
                    break;
                // Only 19 lands here: the new reachability is stored before the notice, so whoever
                // hears it reads the new value.
                default: views->reachability = arg & 1 ? 0 : 2; Post("VelluminNetworkReachabilityChangedNotification"); break;
            }
            Check(nav, redirects);
        }
    }
    // Pages let go at the end of a turn go first, then the animations, then whatever else waits.
    RunFor(1);
    Platform::UI::Animation::Reset();
    loop.Reset();
    Platform::UI::Window::ResetTop();
    VLFetchManager::releaseSharedInstance();
    // The theme manager's device questions make the session: it goes with the input, before any static does.
    VLPrivateSession::releaseSharedInstance();
    return 0;
}

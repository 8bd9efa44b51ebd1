// The embedded UI driven by the input's bytes: taps through the toolkit window, fetch results (pages, failures,
// answers for pages shown, gone or never asked for, answers awaited by a flow), pushes, going back, tabs, the back
// button, pictures, activations, rotations, time on the virtual clock and deactivation. After every step the
// history's last entry is the page on screen (or the one coming in), that page lies in the visible page area, and
// the delegate hears nothing after the deactivation it was told of.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "sdk/data/VLJson.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/host/Folders.h"
#include "platform/host/HostClock.h"
#include "platform/host/RunLoop.h"
#include "platform/image/ImageDecoder.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"
#include "sdk/core/VLBuildKeys.h"
#include "sdk/core/VLLog.h"
#include "sdk/embedded/VLEmbeddedViewController.h"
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

class FuzzServices : public VLViewServices {
public:
    bool isRunningOniPad() override { return pad; }
    int currentDeviceOrientation() override { return orientation; }
    bool openURL(const std::string&) override { return true; }
    void writeDataStoreToFile() override {}
    bool pad = false;
    int orientation = 1;
};

struct Recorder : VLEmbeddedViewControllerDelegate {
    void onEmbeddedViewControllerDeactivated() override { ++deactivated; }
    void onEmbeddedViewControllerFailedToLoadPage() override { ++failed; }
    int deactivated = 0, failed = 0;
};

const std::vector<std::string>& Urls() {
    static const std::vector<std::string> urls = [] {
        std::string base = VLServerConfig::pageBase();
        return std::vector<std::string>{base + "home.cuid",  base + "home.cuid?inTabbedView=1", base + "news.cuid",
                                        base + "news.cuid?inTabbedView=1", base + "profile.cuid", base + "gone.cuid"};
    }();
    return urls;
}

// A page whose rows link to the other pages, to an action, or nowhere.
Json PageData(uint8_t kind) {
    Json items = Json::array();
    int rows = kind % 5;
    for (int i = 0; i < rows; ++i) {
        Json row = {{"type", "row"}, {"text", "Row " + std::to_string(i)}};
        switch ((kind / 5 + i) % 4) {
            case 0: row["href"] = Urls()[(kind + i) % Urls().size()]; break;
            case 1: row["href"] = "vellumin-http://example.com/x"; break;
            case 2: row["href"] = Urls()[(kind + i) % Urls().size()], row["flags"] = "nostackpush"; break;
            default: break;
        }
        items.push_back(row);
    }
    Json data = {{"title", "Page " + std::to_string(kind)}, {"uitype", "table"}, {"groups", Json::array({{{"items", items}}})}};
    if (kind & 0x80) data["createsms"] = {{"recipients", Json::array({"555"})}, {"sms-text", "hi"}};
    return data;
}

std::shared_ptr<Platform::DecodedImage> Photo() {
    auto photo = std::make_shared<Platform::DecodedImage>();
    photo->PixelWidth = 40;
    photo->PixelHeight = 30;
    photo->Rgba.assign(40 * 30 * 4, 128);
    return photo;
}

const std::string* TopUrl(VLEmbeddedViewController& e) {
    auto* top = e._incomingViewController() ? e._incomingViewController() : e._primaryViewController();
    return top && top->_currentUIDescription() ? &top->_currentUIDescription()->_url() : nullptr;
}

void Check(VLEmbeddedViewController& e, const Recorder& r, int failedAtDeactivation) {
    if (e.deactivated()) {
        if (r.deactivated != 1 || r.failed != failedAtDeactivation) std::abort();
        if (e._primaryViewController() || e._incomingViewController()) std::abort();
        return;
    }
    if (r.deactivated != 0) std::abort();
    const std::string* top = TopUrl(e);
    if (!top) return;
    if (e._viewUrlStack().empty()) {
        if (!e._backgroundThreadRunning()) std::abort();
        return;
    }
    if (e._viewUrlStack().back()._url() != *top) std::abort();
    if (e._portraitPullTabView()->IsHidden() == e._landscapePullTabView()->IsHidden()) std::abort();
    Platform::UI::View* area = e._portraitPullTabView()->IsHidden() ? e._landscapePullTabView() : e._portraitPullTabView();
    if (auto* p = e._primaryViewController(); p && p->view()->Superview() != area) std::abort();
    if (auto* p = e._incomingViewController(); p && p->view()->Superview() != area) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::shared_ptr<FuzzServices> services = [] {
        VLLogSink::Set([](const std::string&) {});
        // Nothing listens there: a fetch the pages start is refused at once and never reaches a server.
        VLServerConfig::setServer("127.0.0.1", 1);
        // The session and the fetch manager go at exit before the notification centre they observe.
        Platform::NotificationCenter::Default();
        std::atexit([] {
            VLPrivateSession::releaseSharedInstance();
            VLFetchManager::releaseSharedInstance();
        });
        Platform::HostClock::SetVirtual(true);
        std::string work = ZellFuzz::Scratch() + "/embedded";
        std::filesystem::create_directories(work + "/Documents");
        Platform::Folders::SetDocuments(work + "/Documents");
        Platform::Folders::SetBundle(ZELL_VIEWS_THEME_DIR);
        VLTheming::setCachesFolder(work + "/Caches");
        VLTheming::sharedInstance().setDeviceResolutionForTesting(1);
        if (!VLTheming::sharedInstance().setCurrentTheme("views")) std::abort();
        auto s = std::make_shared<FuzzServices>();
        VLViewServices::set(s);
        return s;
    }();
    Bytes in{data, size};
    services->pad = in.next() & 1;
    services->orientation = 1;
    auto& loop = Platform::RunLoop::Main();
    loop.Reset();
    Platform::UI::Animation::Reset();
    Platform::UI::Window::ResetTop();
    VLFetchManager::releaseSharedInstance();
    auto& fetch = VLFetchManager::sharedInstance();
    auto host = std::make_shared<Platform::UI::View>(Platform::UI::Rect{0, 0, 320, 480});
    Platform::UI::Window::Top().AddSubview(host);
    Platform::UI::Rect frame{float(in.next() % 40), float(in.next() % 80), float(1 + in.next() * 2), float(1 + in.next() * 2)};
    uint8_t launch = in.next();
    std::optional<std::string> launchUrl;
    if (launch % 3) launchUrl = Urls()[launch % Urls().size()];

    Recorder recorder;
    int failedAtDeactivation = 0;
    {
        VLEmbeddedViewController e(&recorder, frame, host, launchUrl);
        int steps = 0;
        int slowSteps = 0;  // pictures and activations take long (encoding, emptying the caches): a few an input
        while (in.more() && steps++ < 200) {
            bool wasDeactivated = e.deactivated();
            uint8_t op = in.next(), arg = in.next();
            const std::string& url = Urls()[arg % Urls().size()];
            int kind = op % 14;
            if (kind >= 12 && ++slowSteps > 2) kind = 4;
            switch (kind) {
                case 0:
                case 1: {  // a tap in the window
                    Platform::UI::Point p{float(in.next() % 64) * 5, float(in.next() % 96) * 5};
                    auto& w = Platform::UI::Window::Top();
                    w.RouteTouch(1, Platform::UI::TouchPhase::Began, p);
                    w.RouteTouch(1, Platform::UI::TouchPhase::Ended, p);
                    break;
                }
                case 2: {  // a page arrives, for the page on screen or another
                    const std::string* top = TopUrl(e);
                    std::string target = (arg & 1) && top ? *top : url;
                    fetch.clearUrlFromCache(target);
                    auto page = std::make_shared<VLUIDescription>(target, 10, 0);
                    page->set_mainDataDictionary(std::make_shared<Json>(PageData(in.next())));
                    fetch._temporaryDataCache().push_back(page);
                    Platform::NotificationCenter::Default().Post(target, &fetch, {{"url", target}, {"status", int64_t(1)}});
                    break;
                }
                case 3: {  // a failure: no connection, or the server's refusal
                    const std::string* top = TopUrl(e);
                    std::string target = (arg & 1) && top ? *top : url;
                    Platform::NotificationCenter::Default().Post(target, &fetch,
                                                                 {{"url", target}, {"status", int64_t(arg & 2 ? 3 : 0)}});
                    break;
                }
                case 4: RunFor(int64_t(arg) * 100'000); break;  // up to 25.5 s of virtual time
                case 5: e.doDeactivation(); break;
                case 6: e.pushView(std::make_shared<VLUIDescription>(url, 10, 0), std::nullopt, arg % 6, (arg >> 3) & 1); break;
                case 7: e.genericTableViewControllerGotBackNav(); break;
                case 8: {  // a rotation
                    VLPrivateSession* session = VLPrivateSession::sharedInstance();
                    services->orientation = 1 + arg % 4;
                    Platform::NotificationCenter::Default().Post("VLOrientationWillChangeNotification", session);
                    if (arg & 0x10) Platform::NotificationCenter::Default().Post("VLOrientationDidChangeNotification", session);
                    break;
                }
                case 9: services->pad = !services->pad; break;
                case 10: {  // a tab, with its page or without one
                    static const char* const paths[] = {"home.cuid", "news.cuid", "profile.cuid"};
                    std::optional<std::string> path;
                    if (arg % 4) path = paths[arg % 3];
                    e.skinnedView(nullptr, "tab" + std::to_string(arg % 3), "tab", path);
                    break;
                }
                case 11: e.skinnedView(nullptr, "backbutton", "button", std::nullopt); break;
                case 12: {  // a picture asked for, then picked or cancelled
                    e.initiateImagePickerWithType(arg % 3, url, {0, 0, float(arg) * 3, 200}, nullptr);
                    if (arg & 0x40) e.imagePickerFinished(arg & 0x80 ? Photo() : nullptr);
                    break;
                }
                default:  // an activation, or a page whose answer is awaited for a flow
                    switch (arg % 6) {
                        case 0: e.userSignedInChange(); break;
                        case 1: e.activateBasicNavUiWithTab(true); break;
                        case 2: e.activateGlobalNavUiAsGuest(arg & 8, "tab"); break;
                        case 3: e.set_earnVCRedirectUrl(url); break;
                        case 4: e.set_createSmsUrl(url); break;
                        default: e.set_startChallengeUrl(url); break;
                    }
                    break;
            }
            if (!wasDeactivated && e.deactivated()) {
                if (kind != 5) std::abort();
                failedAtDeactivation = recorder.failed;
            }
            Check(e, recorder, failedAtDeactivation);
        }
    }
    loop.Reset();
    Platform::UI::Window::ResetTop();
    Platform::UI::Animation::Reset();
    // What the input cached goes with it (the fuzzer looks for leaks where an input leaves memory behind).
    VLFetchManager::releaseSharedInstance();
    return 0;
}

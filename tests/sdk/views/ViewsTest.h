/*
 * Replaces the services that views ask of their host with an object of plain fields, and wraps it
 * in a fixture. A test sets the answers through the fixture's `services`, drives a view with
 * RunFor and Draw, then reads the vectors and counters in which the view's requests were recorded.
 * The services, bundle folder, theming instance, animations and top window are shared by the whole
 * process, so SetUp puts each in a known state and TearDown clears them again before the base
 * fixture finishes.
 */
#pragma once
// The skinned views' tests: a fresh SDK state (SdkTest), the views' own theme made current, a clean top window
// and no animations left over, and the services the views ask answered by a recording set.
#include <map>
#include <optional>
#include <set>
#include <string>

#include "sdk/data/VLJson.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/host/Folders.h"
#include "platform/ui/Animation.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Window.h"
#include "sdk/themes/VLTheming.h"
#include "sdk/views/VLViewServices.h"
#include "tests/sdk/support/SdkTestSupport.h"

// Answers of a phone with no session: reachable, portrait, no settings; tokens and products as a test sets them.
class TestViewServices : public VLViewServices {
public:
    int reachabilityStatus() override { return reachability; }
    bool settingIsYes(int n) override { return yesSettings.count(n) != 0; }
    bool isRunningOniPad() override { return pad; }
    bool isOnPreiOS5() override { return false; }
    bool isSMSMessagingSupported() override { return sms; }
    int currentDeviceOrientation() override { return orientation; }
    float workaroundTransformAngle() override { return 0; }
    std::optional<std::string> textForToken(const std::string& token) override {
        // A token the test did not set gives no value at all, which a view can tell apart from a
        // token set to empty text.
        auto t = texts.find(token);
        return t == texts.end() ? std::nullopt : std::optional(t->second);
    }
    bool isImageActivationSetForToken(const std::string& token) override { return activated.count(token) != 0; }
    // Keeps the type alone and drops the JSON, while logUsageData below keeps the whole JSON for a
    // test to look into.
    void logImpressionData(const VLJson& impression, const std::string& type) override { impressions.push_back(type); }
    void logUsageData(const VLJson& usage) override { usages.push_back(usage); }
    void writeDataStoreToFile() override { ++storeWrites; }
    bool productExists(const std::string& id) override { return products.count(id) != 0; }
    bool canInitiateTransaction() override { return canPay; }
    void initiateTransactionWithId(const std::string& id) override { transactions.push_back(id); }
    void setTransactionObserver(VLViewTransactionObserver* o) override { observer = o; }
    bool openURL(const std::string& url) override {
        opened.push_back(url);
        // Reports success for whatever URL comes in, so the caller carries on as if it had opened.
        return true;
    }
    bool isGameCenterSupportEnabled() override { return gameCenter; }
    bool isLocalPlayerAuthenticated() override { return signedIn; }
    void addCommonFieldsToFormModel(VLValue::Dictionary& form) override { form["_spring_security_remember_me"] = "true"; }
    std::string urlEncodedDictionary(const VLValue::Dictionary& form) override {
        std::string out;
        // Joins the string fields in the dictionary's own order and skips fields of other kinds;
        // values go in unescaped. Two fields a and b holding 1 and 2 give "a=1&b=2", with no
        // leading "&" because `out` is still empty at the first.
        for (const auto& [k, v] : form)
            if (v.string()) out += (out.empty() ? "" : "&") + k + "=" + *v.string();
        return out;
    }
    std::optional<std::string> notifyStartChallengeWithUrlString(const std::string& url) override {
        challenges.push_back(url);
        // The answer is fixed and does not depend on the URL passed in, which is recorded for the
        // test to check.
        return std::string("https://127.0.0.1/lite/challenge_start?challengeID=7");
    }
    void authenticateLocalPlayer(std::function<void(const std::optional<std::string>&)> h) override {
        calls.push_back("authenticate");
        // The handler runs before this method returns, so whatever the view does in it happens
        // inside the view's own call, with no turn of the run loop needed.
        h(std::nullopt);
    }
    void displayGKAchievementViewController() override { calls.push_back("achievements"); }
    void displayGKLeaderboardViewControllerWithCategory(const std::optional<std::string>& c) override {
        // A missing category is written as "(all)", so it stays visible in the log.
        calls.push_back("leaderboards:" + c.value_or("(all)"));
    }
    void doGameCenterSync() override { calls.push_back("sync"); }
    bool canSendTweet() override { return tweets; }

    int reachability = 2, orientation = 1, storeWrites = 0;
    bool pad = false, sms = true, canPay = true, gameCenter = false, signedIn = false, tweets = false;
    std::set<int> yesSettings;
    std::map<std::string, std::string> texts;
    std::set<std::string> activated, products;
    std::vector<std::string> impressions, transactions, opened, challenges, calls;
    std::vector<VLJson> usages;
    // Not owned: the object that registers must outlive any call a test makes through this
    // pointer.
    VLViewTransactionObserver* observer = nullptr;
};

void ReleaseSdkSession();

class ViewsTest : public SdkTest {
protected:
    void SetUp() override {
        // The base comes first because `dir`, used for the caches folder below, is inherited; in
        // TearDown the base goes last for the same reason.
        SdkTest::SetUp();
        services = std::make_shared<TestViewServices>();
        VLViewServices::set(services);
        Platform::Folders::SetBundle(ZELL_VIEWS_THEME_DIR);
        // Dropped before the folders are put to use, so that the theme below is loaded by an
        // instance that has seen the new bundle and caches folders.
        VLTheming::releaseSharedInstance();
        VLTheming::setCachesFolder((dir / "Caches").string());
        VLTheming::sharedInstance().setDeviceResolutionForTesting(1);
        // A failure here returns from SetUp at once and the test body is skipped, but TearDown
        // still runs.
        ASSERT_TRUE(VLTheming::sharedInstance().setCurrentTheme("views"));
        Platform::UI::Animation::Reset();
        Platform::UI::Window::ResetTop();
    }
    void TearDown() override {
        Platform::UI::Window::ResetTop();
        Platform::UI::Animation::Reset();
        VLTheming::releaseSharedInstance();
        VLTheming::setCachesFolder("");
        Platform::Folders::SetBundle("");
        VLViewServices::set(nullptr);
        ReleaseSdkSession();
        SdkTest::TearDown();
    }
    // Runs the main loop (virtual clock) for the seconds.
    void RunFor(double seconds) {
        auto& loop = Platform::RunLoop::Main();
        int stopper = 0;
        // The loop counts in units of 1e-7 s, so 0.25 s becomes 2500000. The flag is a local
        // captured by reference, so the loop below has to keep running until the timer has set it
        // or there is nothing left to run.
        loop.PerformAfter(int64_t(seconds * 1e7), [&] { stopper = 1; });
        while (!stopper && loop.RunOne()) {
        }
    }
    // One drawing pass of the view (and its subviews) into a picture.
    void Draw(Platform::UI::View& view) {
        Platform::UI::Rect b = view.Bounds();
        // Each side is at least 1, so a view without a size still gets a picture to draw into:
        // bounds of 0 by 40 give 1 by 40.
        Platform::UI::ImageContext picture({std::max(b.Width, 1.0f), std::max(b.Height, 1.0f)});
        view.DisplayInto(picture.Context());
    }
    // The result is dereferenced directly, so the name must be that of a skin in the current
    // theme.
    VLJson Skin(const std::string& name) { return *VLTheming::sharedInstance().getSkinDescription(name); }

    // The same object that is installed as the view services, shared so a test can change answers
    // and read records while views use it.
    std::shared_ptr<TestViewServices> services;
};

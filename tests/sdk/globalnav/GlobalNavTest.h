/*
 * Fixture for driving a navigation controller through a whole session by hand. SetUp rebuilds the
 * shared singletons, a test seeds pages with Cache or CacheSite, Open creates the controller and
 * puts its view under the top window, and Top reports where it stands. Pages, row links and posted
 * fetch results are all matched by full URL. Seeding belongs after SetUp, which releases the fetch
 * manager whose cache holds the pages.
 */
#pragma once
// The global navigation in process: its own theme (the archive the build packs from fixtures/theme), pages put
// into the fetch manager's cache as if they had arrived, a recording set of the session's answers, and a server
// address nothing listens on, so that nothing is fetched.
#include <memory>
#include <string>
#include <vector>

#include "sdk/data/VLJson.h"

#include "platform/ui/Window.h"
#include "sdk/core/VLBuildKeys.h"
#include "sdk/globalnav/VLGlobalNavController.h"
#include "sdk/globalnav/VLGlobalNavServices.h"
#include "sdk/network/VLFetchManager.h"
#include "sdk/protocol/VLUIDescription.h"
#include "tests/sdk/views/ViewsTest.h"

// Setter calls, tab activations and deactivation are logged as text in call order; queries and
// status bar calls leave no trace, so a test cannot count those.
class RecordingNavServices : public VLGlobalNavServices {
public:
    bool isFirstUiActivationToday() override { return first; }
    void setIsFirstUiActivationToday(bool f) override {
        first = f;
        calls.push_back(std::string("first today ") + (f ? "YES" : "NO"));
    }
    bool hasValidLoginCookie() override { return cookie; }
    void logUsageDataForTabActivated(const std::string& tab) override { calls.push_back("tab " + tab); }
    void deactivateVelluminUI() override { calls.push_back("deactivate"); }
    Platform::UI::View* topWindow() override { return &Platform::UI::Window::Top(); }
    void setStatusBarOrientation(int) override {}
    void setStatusBarHidden(bool) override {}
    // Matches whole strings: "tab profiletab" is counted, a bare "tab" is not.
    int count(const std::string& call) const { return int(std::count(calls.begin(), calls.end(), call)); }

    bool first = true, cookie = false;
    std::vector<std::string> calls;
};

class GlobalNavTest : public ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        Platform::Folders::SetBundle(ZELL_GLOBALNAV_DIR);
        VLTheming::releaseSharedInstance();
        VLTheming::sharedInstance().setDeviceResolutionForTesting(1);
        // On failure ASSERT_TRUE returns from SetUp at once, so session and nav stay null;
        // TearDown still runs and copes with that.
        ASSERT_TRUE(VLTheming::sharedInstance().setCurrentTheme("classic"));
        VLServerConfig::setServer("127.0.0.1", 1);
        VLFetchManager::releaseSharedInstance();
        session = std::make_shared<RecordingNavServices>();
        VLGlobalNavServices::set(session);
    }
    void TearDown() override {
        // The controller goes first, while the fetch manager and session services it works with
        // are still in place.
        nav.reset();
        RunFor(0.01);
        VLFetchManager::releaseSharedInstance();
        VLGlobalNavServices::set(nullptr);
        VLServerConfig::setServer("", 0);
        ViewsTest::TearDown();
    }
    static std::string Url(const std::string& name) { return VLServerConfig::pageBase() + name; }
    // A page of rows (one per text; a text "name>link" links to the page of that name) held as arrived.
    static std::shared_ptr<VLUIDescription> Cache(const std::string& name, const std::vector<std::string>& rows,
                                                  VLJson extra = VLJson::object()) {
        VLJson items = VLJson::array();
        for (const auto& r : rows) {
            auto at = r.find('>');
            // Without a '>' the position is npos and substr keeps the whole text.
            // "Friends>friends.cuid" splits at 7 into the text "Friends" and a link to
            // Url("friends.cuid").
            VLJson row{{"type", "row"}, {"text", r.substr(0, at)}};
            if (at != std::string::npos) row["href"] = Url(r.substr(at + 1));
            items.push_back(row);
        }
        VLJson data{{"title", name}, {"uitype", "table"}, {"groups", {{{"items", items}}}}};
        // Extra keys replace defaults whole, so passing "groups" would discard the rows built
        // above.
        for (const auto& [key, value] : extra.items()) data[key] = value;
        auto page = std::make_shared<VLUIDescription>(Url(name), 10, 0);
        page->set_mainDataDictionary(std::make_shared<VLJson>(data));
        auto& cache = VLFetchManager::sharedInstance()._temporaryDataCache();
        // Caching a name again replaces its page. This must precede the push, or the new page
        // would match its own URL and be removed.
        std::erase_if(cache, [&](const auto& e) { return e->_url() == page->_url(); });
        cache.push_back(page);
        return page;
    }
    // The tab pages of the theme's bars, the navigation's own page and the splash page.
    void CacheSite() {
        Cache("globalnav.cuid", {}, {{"cache", "basedata"}, {"uidata", {{"profilelabel", "Profile"}}}});
        Cache("splash.cuid", {"Welcome"});
        Cache("profile.cuid", {"Me", "Friends>friends.cuid"});
        // The last of the nine rows links on, giving a chain two links deep: profile, friends,
        // ann.
        Cache("friends.cuid", {"Ann", "Ben", "Cy", "Dee", "Ed", "Flo", "Gus", "Hal", "Ann in detail>ann.cuid"});
        Cache("ann.cuid", {"Ann: 12 races"});
        Cache("challenges.cuid", {"Open challenges"});
        Cache("news.cuid", {"News"});
    }
    VLGlobalNavController& Open(const std::string& tab = "profiletab", std::optional<std::string> url = std::nullopt, bool login = true) {
        // A second Open destroys the earlier controller, so references returned before it dangle.
        nav = std::make_unique<VLGlobalNavController>(tab, std::move(url), login);
        Platform::UI::Window::Top().AddSubview(nav->view());
        return *nav;
    }
    void Fetched(const std::string& url, int status, std::map<std::string, Platform::NotificationValue> more = {}) {
        // The URL is both payload and notification name; url and status overwrite same-named
        // entries in more.
        more["url"] = url;
        more["status"] = int64_t(status);
        Platform::NotificationCenter::Default().Post(url, &VLFetchManager::sharedInstance(), more);
    }
    // The history's top and the page shown name the same URL.
    std::string Top() {
        auto* entry = nav->lastUrlHistoryItem();
        // During a transition the incoming controller counts as the page shown, ahead of the
        // primary one.
        auto* shown = nav->_incomingViewController() ? nav->_incomingViewController() : nav->_primaryViewController();
        if (!entry || !shown) return "(none)";
        // A mismatch returns both URLs as text, so a failed comparison shows what diverged.
        if (entry->_url() != shown->_currentUIDescription()->_url()) return "(stack " + entry->_url() + " but shown " + shown->_currentUIDescription()->_url() + ")";
        return entry->_url().substr(VLServerConfig::pageBase().size());
    }

    std::shared_ptr<RecordingNavServices> session;
    std::unique_ptr<VLGlobalNavController> nav;
};

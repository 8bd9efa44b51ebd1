/*
 * Checks the login handler and the cookie helpers through what they leave behind: flags in the
 * data store, cookies in the shared jar, posted notifications and the labels collected in calls.
 * The handler is a shared instance that caches its flags, so a test that needs a fresh read
 * releases it first. Time is the fixture's now, which the tests move forward by hand to pass an
 * expiry or a time limit.
 */
#include "sdk/login/VLCookie.h"
#include "tests/sdk/support/SessionFakes.h"

namespace {
// Without expires the Expires key is left out, which makes a session cookie. The defaults describe
// a cookie that belongs to the server's own host, so a test names just the property it wants to
// vary.
Platform::HttpCookie Cookie(const std::string& name, std::optional<double> expires, std::string value = "v",
                            std::string domain = VLServerConfig::host(), bool secure = true) {
    Platform::HttpCookie::Properties p{{"Name", name}, {"Value", value}, {"Domain", domain}, {"Path", "/"}};
    if (expires) p["Expires"] = std::to_string(*expires);
    if (secure) p["Secure"] = "TRUE";
    return *Platform::HttpCookie::FromProperties(p);
}
}  // namespace

class LoginHandlerTest : public SessionTest {};

TEST_F(LoginHandlerTest, FlagsAreCachedAndOnlyChangesAreSaved) {
    auto& h = VLLoginHandler::sharedInstance();
    EXPECT_FALSE(h.isUserTOSAccepted());
    // Written behind the handler's back: it has already cached the flag as false and must not
    // notice.
    VLDataStore::sharedInstance().setValue("loginHandlerTosAccepted", true);
    EXPECT_FALSE(h.tosAcceptedProxy());  // read once, cached
    VLLoginHandler::releaseSharedInstance();
    // With the file gone, its return shows that a setter really saved.
    std::filesystem::remove(VLDataStore::saveFilePath());
    auto& fresh = VLLoginHandler::sharedInstance();
    VLDataStore::sharedInstance().removeValue("loginHandlerTosAccepted");
    fresh.setTosAcceptedProxy(false);  // cache 0: the first NO writes
    EXPECT_TRUE(std::filesystem::exists(VLDataStore::saveFilePath()));
    std::filesystem::remove(VLDataStore::saveFilePath());
    // The same value as the cached one, so no save may follow and the file must stay away.
    fresh.setTosAcceptedProxy(false);
    EXPECT_FALSE(std::filesystem::exists(VLDataStore::saveFilePath()));
    fresh.setTosAcceptedProxy(true);
    Restart();
    // The handler goes as well as the store, otherwise its cached true would answer and prove
    // nothing about the file.
    VLLoginHandler::releaseSharedInstance();
    EXPECT_TRUE(VLLoginHandler::sharedInstance().isUserTOSAccepted());  // survives a restart
}

TEST_F(LoginHandlerTest, WrongKindFlagReadsAsNo) {
    VLDataStore::sharedInstance().setValue("loginHandlerUiActivated", "YES");
    EXPECT_FALSE(VLLoginHandler::sharedInstance().hasActivatedUI());
    EXPECT_TRUE(Logged("Wrong class in data store"));
}

TEST_F(LoginHandlerTest, TermsFromFetchedPages) {
    Activated();
    auto& h = VLLoginHandler::sharedInstance();
    auto& center = Platform::NotificationCenter::Default();
    // Same kind of address as an accepting page, but status 2: the handler acts on status 1 and
    // ignores this one.
    center.Post("u", fetch.get(), {{"url", std::string("p?termsAccepted=true")}, {"status", int64_t(2)}});
    EXPECT_FALSE(h.isUserTOSAccepted());
    // The address holds both answers, and the acceptance counts although the refusal stands before
    // it.
    center.Post("u", fetch.get(), {{"url", std::string("p?termsAccepted=false&termsAccepted=true")}, {"status", int64_t(1)}});
    EXPECT_TRUE(h.isUserTOSAccepted());
    // Accepting the terms restarts both queues, once each.
    EXPECT_EQ(calls.count("post retryAllPosts"), 1);
    EXPECT_EQ(calls.count("gcpost retryAllPosts"), 1);
    center.Post("u", fetch.get(), {{"url", std::string("p?termsAccepted=false")}, {"status", int64_t(1)}});
    EXPECT_FALSE(h.isUserTOSAccepted());
}

TEST_F(LoginHandlerTest, LoginCookieMustBeLiveAndNamedExactly) {
    auto& h = VLLoginHandler::sharedInstance();
    auto& jar = Platform::CookieStore::Shared();
    // Still live, but under another name, so it must not count as a login.
    jar.SetCookie(Cookie("JSESSIONID", now + 100));
    jar.SetCookie(Cookie("SPRING_SECURITY_REMEMBER_ME_COOKIE", now + 1));
    now += 2;  // expired one second ago
    EXPECT_FALSE(h.isUserLoggedIn());
    jar.SetCookie(Cookie("SPRING_SECURITY_REMEMBER_ME_COOKIE", std::nullopt));  // session cookie: does not count
    EXPECT_FALSE(h.hasValidLoginCookie());
    jar.SetCookie(Cookie("SPRING_SECURITY_REMEMBER_ME_COOKIE", now + 50));
    EXPECT_TRUE(h.hasValidLoginCookie());
    EXPECT_TRUE(Activated().isUserSignedIn());
}

// The rule is strictly more than 12 hours (43200 s) since the stamp. With a stamp at time t, t +
// 43200 still reads false and t + 43201 reads true.
TEST_F(LoginHandlerTest, FirstActivationOfTheDay) {
    auto& h = VLLoginHandler::sharedInstance();
    h.setIsFirstUiActivationToday(true);  // no stamp: nothing changes
    EXPECT_FALSE(VLDataStore::sharedInstance().valueForKey("loginHandlerUiActivatedTimer"));
    EXPECT_TRUE(h.isFirstUiActivationToday());
    h.setIsFirstUiActivationToday(false);
    EXPECT_FALSE(h.isFirstUiActivationToday());
    now += 43200;
    EXPECT_FALSE(h.isFirstUiActivationToday());  // exactly 12 hours: already activated
    now += 1;
    EXPECT_TRUE(h.isFirstUiActivationToday());
    h.setIsFirstUiActivationToday(false);
    EXPECT_FALSE(h.isFirstUiActivationToday());
    // Unlike the call without a stamp above, this one has a stamp to undo, and the day counts as
    // new again at once.
    h.setIsFirstUiActivationToday(true);
    EXPECT_TRUE(h.isFirstUiActivationToday());
}

TEST_F(LoginHandlerTest, FirstUiActivationEverRestartsTheQueuesOnce) {
    Activated();
    auto& h = VLLoginHandler::sharedInstance();
    h.uiHasBeenActivated();
    // The second call must do nothing, as the counts of one below show.
    h.uiHasBeenActivated();
    EXPECT_EQ(calls.count("post retryAllPosts"), 1);
    EXPECT_EQ(calls.count("gc historic"), 1);
    EXPECT_TRUE(h.hasActivatedUI());
}

TEST_F(LoginHandlerTest, UserSwitchResetsPerUserState) {
    VLPrivateSession& s = Activated();
    s.activateVelluminPullTabOn("vellumintrimlet", 0, false);
    auto& h = VLLoginHandler::sharedInstance();
    h.setTosAcceptedProxy(true);
    std::vector<std::string> statuses;
    Platform::NotificationCenter::Default().AddObserver(this, "velluminuserchange", &h, [&](const Platform::Notification& n) {
        // A notification without a status shows up as "?" in the comparison instead of
        // disappearing.
        statuses.push_back(n.String("status").value_or("?"));
    });
    // Drops what activation and the pull tab recorded, so the counts below belong to the switch
    // and the sign-out alone.
    calls.list.clear();
    h.userWasSwitched();
    h.userWasSignedOut();
    Platform::NotificationCenter::Default().RemoveObserver(this);
    EXPECT_EQ(statuses, (std::vector<std::string>{"switched", "signout"}));
    EXPECT_FALSE(h.isUserTOSAccepted());
    EXPECT_EQ(calls.count("pulltab user change"), 2);
    EXPECT_EQ(calls.count("gc historic"), 1);
    // With no stamp this would read true, so a stamp less than 12 hours old exists by now.
    EXPECT_FALSE(h.isFirstUiActivationToday());
}

TEST_F(LoginHandlerTest, CookieHelpers) {
    auto a = Cookie("JSESSIONID", 5);
    auto props = a.properties();
    // The creation time is the one difference: isEqual overlooks it, while the cookie's own
    // comparison does not.
    props["Created"] = "12345";
    auto b = *Platform::HttpCookie::FromProperties(props);
    EXPECT_TRUE(VLCookie::isEqual(a, b));
    EXPECT_FALSE(a == b);
    EXPECT_EQ(VLCookie::securityToken(a), "v");
    EXPECT_FALSE(VLCookie::securityToken(Cookie("jsessionid", 5)));
    std::string host = VLServerConfig::host();
    // The accepted cookie comes first; each one after it differs in a single point: expired, not
    // marked secure, a domain with a leading dot, an unlisted name.
    EXPECT_TRUE(VLCookie::isAcceptableSharedCookie(Cookie("REMEMBER_ME", now + 5), host, now));
    EXPECT_FALSE(VLCookie::isAcceptableSharedCookie(Cookie("REMEMBER_ME", now - 5), host, now));
    EXPECT_FALSE(VLCookie::isAcceptableSharedCookie(Cookie("REMEMBER_ME", now + 5, "v", host, false), host, now));
    EXPECT_FALSE(VLCookie::isAcceptableSharedCookie(Cookie("REMEMBER_ME", now + 5, "v", "." + host), host, now));
    EXPECT_FALSE(VLCookie::isAcceptableSharedCookie(Cookie("tracking", now + 5), host, now));
}

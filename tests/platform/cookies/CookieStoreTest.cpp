/*
 * Exercises the shared cookie store: which cookies a URL gets, what outlives a reload, how a
 * damaged file is treated and which properties a cookie needs. The fixture gives each test its own
 * Documents folder and a clock held in a field, so a test moves time by assigning to now. Because
 * the store is one shared object, a restart is imitated by switching the Documents folder away and
 * back, with a read in between.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/cookies/CookieStore.h"
#include "platform/foundation/Identifiers.h"
#include "platform/foundation/WallClock.h"
#include "platform/host/Folders.h"

using namespace Platform;

class CookieStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("cookies-" + Uuid::NewString());
        std::filesystem::create_directories(dir);
        Folders::SetDocuments(dir.string());
        // The source reads the field through this, so TearDown has to take it out before the
        // fixture is destroyed.
        WallClock::SetSource([this] { return now; });
    }
    void TearDown() override {
        Folders::SetDocuments("");
        WallClock::SetSource(nullptr);
        std::filesystem::remove_all(dir);
    }
    static HttpCookie Make(std::string name, std::string domain, std::string expires, std::string path = "/",
                           bool secure = false) {
        HttpCookie::Properties p{{"Name", name}, {"Value", "v-" + name}, {"Domain", domain}, {"Path", path}};
        // Leaving the key out, rather than storing an empty value, is what makes a session cookie.
        if (!expires.empty()) p["Expires"] = expires;
        if (secure) p["Secure"] = "TRUE";
        return *HttpCookie::FromProperties(p);
    }
    std::filesystem::path dir;
    double now = 1000;
};

TEST_F(CookieStoreTest, SelectsByHostPathSchemeAndExpiry) {
    auto& s = CookieStore::Shared();
    s.SetCookie(Make("A", "sdk.example.test", "2000"));
    s.SetCookie(Make("B", ".example.test", "2000", "/lite"));
    s.SetCookie(Make("C", "sdk.example.test", "2000", "/", true));
    s.SetCookie(Make("D", "other.test", "2000"));
    s.SetCookie(Make("E", "sdk.example.test", "1001"));
    // The clock now equals E's expiry, which already counts as expired; the others run to 2000.
    now = 1001;
    auto names = [](const std::vector<HttpCookie>& cs) {
        std::string n;
        for (auto& c : cs) n += c.name();
        return n;
    };
    // B's path /lite covers /lite/ and /lite but not /literal, since a match must end at a path
    // segment. C is Secure, so the http request goes without it.
    EXPECT_EQ(names(s.CookiesForUrl("https://sdk.example.test/lite/")), "ABC");
    EXPECT_EQ(names(s.CookiesForUrl("http://sdk.example.test/lite")), "AB");
    EXPECT_EQ(names(s.CookiesForUrl("https://sdk.example.test/literal")), "AC");
    EXPECT_EQ(names(s.CookiesForUrl("ftp://sdk.example.test/")), "");
    s.Clear();
}

TEST_F(CookieStoreTest, PersistentCookiesSurviveARestartSessionCookiesDoNot) {
    auto& s = CookieStore::Shared();
    s.SetCookie(Make("Keep", "h.test", "5000"));
    s.SetCookie(Make("Session", "h.test", ""));
    s.SetCookie(Make("Keep", "h.test", "6000"));  // replaces
    auto other = std::filesystem::temp_directory_path() / ("cookies-other-" + Uuid::NewString());
    Folders::SetDocuments(other.string());
    // This read happens while the folder is elsewhere, so the store lets go of its cookies and the
    // next read must come from the file.
    EXPECT_TRUE(s.Cookies().empty());
    Folders::SetDocuments(dir.string());  // reloads from the file
    auto cs = s.Cookies();
    ASSERT_EQ(cs.size(), 1u);
    EXPECT_EQ(cs[0].name(), "Keep");
    EXPECT_EQ(cs[0].expiresDate(), 6000.0);
    std::filesystem::remove_all(other);
}

TEST_F(CookieStoreTest, DamagedFileStartsEmptyAndIsKeptAside) {
    { std::ofstream(dir / "Cookies") << R"({"format":"cookies","cookies":[{"Name":"x"}]})"; }
    auto other = std::filesystem::temp_directory_path() / ("cookies-o-" + Uuid::NewString());
    Folders::SetDocuments(other.string());
    // The result is not needed: the read makes the return to dir a change of folder, so the
    // damaged file gets loaded.
    CookieStore::Shared().Cookies();
    Folders::SetDocuments(dir.string());
    EXPECT_TRUE(CookieStore::Shared().Cookies().empty());
    EXPECT_TRUE(std::filesystem::exists(dir / "Cookies.damaged"));
    std::filesystem::remove_all(other);
}

TEST_F(CookieStoreTest, CookieNeedsNameValueAndDomain) {
    EXPECT_FALSE(HttpCookie::FromProperties({{"Name", "a"}, {"Value", "b"}}));
    // An expiry that cannot be read as a time refuses the whole cookie; it does not fall back to a
    // session cookie.
    EXPECT_FALSE(HttpCookie::FromProperties({{"Name", "a"}, {"Value", "b"}, {"Domain", "d"}, {"Expires", "soon"}}));
    auto c = HttpCookie::FromProperties({{"Name", "a"}, {"Value", "b"}, {"Domain", "d"}});
    ASSERT_TRUE(c);
    EXPECT_EQ(c->path(), "/");
    EXPECT_TRUE(c->properties().count("Created"));
    EXPECT_TRUE(c->isSessionOnly());
}

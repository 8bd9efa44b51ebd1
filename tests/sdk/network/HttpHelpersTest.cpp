// The HTTP layer's Base64 lines and the cookies that answers set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cookies/CookieStore.h"
#include "sdk/network/NSStringURL.h"
#include "sdk/network/VLBase64.h"
#include "sdk/network/VLSetCookie.h"
#include "tests/sdk/network/ServerFixture.h"

namespace {

// length goes in as the capacity and comes back as the number of characters written. Comparing it
// with the buffer size checks that VLBase64EncodedLength is exact, line ends included.
std::string Encode(const std::string& bytes) {
    std::string out(VLBase64EncodedLength(bytes.size()), '?');
    size_t length = out.size();
    EXPECT_TRUE(VLBase64Encode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out.data(), &length));
    EXPECT_EQ(length, out.size());
    return out;
}

// The computed length is an upper bound, because padding and skipped characters yield no bytes;
// the string is cut to what was written.
std::string Decode(const std::string& text) {
    std::string out(VLBase64DecodedLength(text.size()), '\0');
    size_t length = out.size();
    EXPECT_TRUE(VLBase64Decode(text.data(), text.size(), reinterpret_cast<uint8_t*>(out.data()), &length));
    out.resize(length);
    return out;
}

}  // namespace

TEST(VLBase64Test, LinesOf72EndInCrLfAndPaddingFollowsTheLastGroup) {
    EXPECT_EQ(Encode(""), "");
    EXPECT_EQ(Encode("A"), "QQ==");
    EXPECT_EQ(Encode("AB"), "QUI=");
    EXPECT_EQ(Encode("ABC"), "QUJD");
    // 54 bytes give 72 characters, a full line, and CR LF follows even though no more text does:
    // 74 in all.
    std::string line = Encode(std::string(54, 'x'));
    ASSERT_EQ(line.size(), 74u);
    EXPECT_EQ(line.substr(72), "\r\n");
    // The 55th byte adds a group of four and no line end, so 74 + 4 = 78.
    std::string more = Encode(std::string(55, 'x'));
    ASSERT_EQ(more.size(), 78u);
    EXPECT_EQ(more.substr(0, 74), line);
    EXPECT_EQ(more.substr(76), "==");
    // Two full lines: 2 * (72 + 2) = 148.
    EXPECT_EQ(VLBase64EncodedLength(108), 148u);
    // The sizes lie round the 54-byte line limit. The step of 37 wraps past 255, so zero bytes and
    // bytes above 127 are covered too.
    for (size_t n : {0u, 1u, 53u, 54u, 55u, 200u}) {
        std::string bytes;
        for (size_t i = 0; i < n; ++i) bytes.push_back(char(i * 37));
        EXPECT_EQ(Decode(Encode(bytes)), bytes) << n;
    }
}

TEST(VLBase64Test, DecodingSkipsWhiteSpaceAndForeignCharactersAndStopsAtPadding) {
    EXPECT_EQ(Decode("QU\r\nJD"), "ABC");
    // Decoding ends at the first padding sign; the second group after it adds nothing.
    EXPECT_EQ(Decode("QU\r\nJD=QU\r\nJD"), "ABC");
    EXPECT_EQ(Decode(" Q*U\tJ-D "), "ABC");
    EXPECT_EQ(Decode("QUJDQ"), "ABC");  // the bits of an incomplete byte are dropped
    // A zero character is not skipped like other foreign characters but counts as A, the value 0.
    // The explicit length 4 keeps it in the string.
    EXPECT_EQ(Decode(std::string("QU\0D", 4)), Decode("QUAD"));
}

TEST(VLBase64Test, ShortCapacityWritesNothing) {
    const uint8_t in[3] = {1, 2, 3};
    char out[4] = {'x', 'x', 'x', 'x'};
    // Three bytes need four characters, one more than the capacity. The call fails, leaves length
    // as it was and does not touch the buffer. Decoding below is one byte short in the same way.
    size_t length = 3;
    EXPECT_FALSE(VLBase64Encode(in, 3, out, &length));
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(out[0], 'x');
    uint8_t bytes[2] = {9, 9};
    length = 2;
    EXPECT_FALSE(VLBase64Decode("QUJD", 4, bytes, &length));
    EXPECT_EQ(bytes[0], 9);
}

TEST(NSStringURLTest, ParametersFollowTheQueryAndNeverAddTheirOwn) {
    using P = NSStringURL::Params;
    // A base with a second question mark gives no url at all. In the base a space is escaped while
    // an existing %41 stays as it is. In a value, & and = are escaped, so "7&admin=1" remains one
    // parameter. Params keep the order they are given in.
    struct Case {
        std::string base;
        P params;
        std::optional<std::string> url;
    } cases[] = {
        {"https://h/p?x=1&y=2", {{"z", "3"}}, "https://h/p?x=1&y=2&z=3"},
        {"https://h/p", {{"z", "3"}}, "https://h/p?z=3"},
        {"https://h/p?a=1?b=2", {{"z", "3"}}, std::nullopt},
        {"https://h/p q", {{"k", "v w"}}, "https://h/p%20q?k=v%20w"},
        {"https://h/p?a=%41 b", {}, "https://h/p?a=%41%20b"},
        {"https://h/p?a=1", {{"gameConfigID", "7&admin=1"}}, "https://h/p?a=1&gameConfigID=7%26admin%3D1"},
        {"https://h/p", {{"b", "2"}, {"a", "1"}}, "https://h/p?b=2&a=1"},
    };
    for (const auto& c : cases) EXPECT_EQ(NSStringURL::urlStringUsingBaseUrl(c.base, c.params), c.url) << c.base;
    EXPECT_EQ(NSStringURL::urlStringUsingDomain("https://h/lite/", "leaderboard.cuid", P{{"inTabbedView", "1"}}),
              "https://h/lite/leaderboard.cuid?inTabbedView=1");
    // A dictionary goes in key order.
    EXPECT_EQ(NSStringURL::urlStringUsingBaseUrl("https://h/p", NSStringURL::paramsOf({{"b", "2"}, {"a", "1"}})),
              "https://h/p?a=1&b=2");
}

TEST(VLSetCookieTest, HeadersBecomeCookiesWithTheirAttributes) {
    const double now = 1'400'000'000;
    const std::string url = "https://www.example.com/lite/page/profile.cuid";
    struct Case {
        std::string header;
        bool accepted;
        std::string domain, path, expires;
        bool secure = false;
    } cases[] = {
        {"a=1", true, "www.example.com", "/lite/page", ""},
        {" b = two words ; Path=/lite", true, "www.example.com", "/lite", ""},
        {"c=3; Domain=.Example.com; Secure; HttpOnly", true, ".example.com", "/lite/page", "", true},
        {"d=4; Max-Age=60; Expires=Wed, 21 Oct 2015 07:28:00 GMT", true, "www.example.com", "/lite/page", "1400000060"},
        {"e=5; Expires=Wed, 21 Oct 2015 07:28:00 GMT", true, "www.example.com", "/lite/page", "1445412480"},
        {"f=6; Max-Age=0", true, "www.example.com", "/lite/page", "0"},
        {"g=7; Max-Age=soon; Path=relative", true, "www.example.com", "/lite/page", ""},
        {"h=8; Domain=other.com", false, "", "", ""},
        {"i=9; Domain=ww.example.com", false, "", "", ""},
        {"=10", false, "", "", ""},
        {"novalue", false, "", "", ""},
        {"j=1\r\nX-Injected: yes", false, "", "", ""},
    };
    for (const auto& c : cases) {
        auto cookie = VLSetCookie::parse(c.header, url, now);
        ASSERT_EQ(cookie.has_value(), c.accepted) << c.header;
        // A refused header leaves no cookie to look at.
        if (!cookie) continue;
        EXPECT_EQ(cookie->domain(), c.domain) << c.header;
        EXPECT_EQ(cookie->path(), c.path) << c.header;
        auto p = cookie->properties();
        EXPECT_EQ(p.count("Expires") ? p["Expires"] : "", c.expires) << c.header;
        EXPECT_EQ(cookie->isSecure(), c.secure) << c.header;
    }
    EXPECT_EQ(VLSetCookie::parse(" b = two words ; Path=/lite", url, now)->value(), "two words");
    // A Secure cookie is refused when the answer came over plain http.
    EXPECT_FALSE(VLSetCookie::parse("s=1; Secure", "http://www.example.com/", now));
    EXPECT_FALSE(VLSetCookie::parse("s=1", "ftp://www.example.com/", now));
    // For a numeric host, part of the address is not a parent domain, so 0.1 is refused; the whole
    // address is accepted and gets the leading dot.
    EXPECT_FALSE(VLSetCookie::parse("s=1; Domain=0.1", "https://127.0.0.1/", now));
    EXPECT_EQ(VLSetCookie::parse("s=1; Domain=127.0.0.1", "https://127.0.0.1/", now)->domain(), ".127.0.0.1");
}

class CookieExchangeTest : public ServerTest {};

TEST_F(CookieExchangeTest, ACookieTheServerSetsGoesWithTheNextRequestAndAnExpiredOneIsDropped) {
    Live();
    // The store is shared by the process, so it is emptied before and after; cookies left in it
    // would change the counts.
    Platform::CookieStore::Shared().Clear();
    SdkServer::Route login;
    login.body = R"({"meta":{"type":"nullpost"},"data":{}})";
    login.headers = {{"Set-Cookie", "SPRING_SECURITY_REMEMBER_ME_COOKIE=abc; Path=/lite; Max-Age=3600; Secure"},
                     {"Set-Cookie", "other=1; Domain=elsewhere.example"}};
    server->SetRoute("/lite/login.cuid", login);
    auto& fetch = VLFetchManager::sharedInstance();
    Watch first(Page("login.cuid"));
    fetch.queueServerDataForFetch(PageRequests::Make(Page("login.cuid"), 10), 10, 0);
    ASSERT_TRUE(RunUntil([&] { return !first.statuses.empty(); }));
    auto cookies = Platform::CookieStore::Shared().Cookies();
    // The second cookie names a domain the server does not belong to, so one of the two is kept.
    ASSERT_EQ(cookies.size(), 1u);
    EXPECT_EQ(cookies[0].name(), "SPRING_SECURITY_REMEMBER_ME_COOKIE");

    Watch second(Page("profile.cuid"));
    fetch.queueServerDataForFetch(PageRequests::Make(Page("profile.cuid"), 10), 10, 0);
    ASSERT_TRUE(RunUntil([&] { return !second.statuses.empty(); }));
    // Just the name and value go back to the server, without Path, Max-Age or Secure.
    EXPECT_EQ(server->ReceivedRequests().back().headers["cookie"], "SPRING_SECURITY_REMEMBER_ME_COOKIE=abc");

    // The same name and path with Max-Age=0 removes the stored cookie rather than keeping an empty
    // one.
    login.headers = {{"Set-Cookie", "SPRING_SECURITY_REMEMBER_ME_COOKIE=; Path=/lite; Max-Age=0"}};
    server->SetRoute("/lite/logout.cuid", login);
    Watch third(Page("logout.cuid"));
    fetch.queueServerDataForFetch(PageRequests::Make(Page("logout.cuid"), 10), 10, 0);
    ASSERT_TRUE(RunUntil([&] { return !third.statuses.empty(); }));
    EXPECT_TRUE(Platform::CookieStore::Shared().Cookies().empty());
    Platform::CookieStore::Shared().Clear();
}

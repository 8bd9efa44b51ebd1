/*
 * Checks the headers the session adds to a request, its signature among them, and the helpers that
 * build form bodies and read query strings. The table test starts a new session for each row,
 * works out the whole header map from the row's values and compares it for equality, so a surplus
 * header fails just as a missing one does. ByHand computes the signature without the session's own
 * hashing, so an error there cannot hide on both sides of the comparison.
 */
#include <openssl/evp.h>

#include <cctype>

#include "platform/host/DeviceFacts.h"

#include "sdk/core/VLBuildKeys.h"
#include "tests/sdk/support/SessionFakes.h"

namespace {

// The signature rule worked out here independently: the values, constant A, constant B; lower case; MD5; hex.
std::string ByHand(const std::string& values) {
    std::string text = values + VLBuildKeys::signatureConstantA() + VLBuildKeys::signatureConstantB();
    // Lower-casing covers the key and ids too: "GAME" and "Secret-KEY" are signed as "game" and
    // "secret-key". The cast matters because tolower is undefined for a negative char.
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    unsigned char d[16];
    unsigned int n = 0;
    EVP_Digest(text.data(), text.size(), d, &n, EVP_md5(), nullptr);
    // Holds 32 digits and a terminator. Each snprintf writes two digits and a null that the next
    // one overwrites; the last, at offset 30, leaves its null at hex[32].
    char hex[33];
    for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", d[i]);
    return hex;
}

}  // namespace

class HeadersTest : public SessionTest {};

TEST_F(HeadersTest, BuildKeysHaveTheirLengths) {
    EXPECT_EQ(VLBuildKeys::signatureConstantA().size(), 11u);
    EXPECT_EQ(VLBuildKeys::signatureConstantB().size(), 6u);
    EXPECT_FALSE(VLBuildKeys::gameSecretKey().empty());
}

TEST_F(HeadersTest, TableOfRequests) {
    struct Case {
        const char* name;
        std::string appId, key;
        double version;
        std::optional<std::string> spoofUser, spoofUuid;
        bool gameCenter;
        std::string caps;
        int reach;
        const char* connection;
        const char* versionText;
    } cases[] = {
        {"plain", "app-1", "key-one-1", 1.0, std::nullopt, std::nullopt, false, "", 2, "wifi", "1.0000"},
        {"spoofed user, cell", "GAME", "Secret-KEY", 2.25, std::string("User-X"), std::nullopt, false, "caps1", 1, "cell", "2.2500"},
        {"uuid and user, offline, gc", "a", "key-three-3", 12.34567, std::string("u"), std::string("UU-1"), true, "", 0, "none", "12.3457"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The session caches its secret and the store keeps the spoof values, so both are dropped
        // before the next row is set up.
        ReleaseSingletons();
        Restart();
        calls.list.clear();
        // By the table, status 2 must come out as "wifi", 1 as "cell" and 0 as "none".
        FakeReachability::status = c.reach;
        theme->caps = c.caps;
        auto& store = VLDataStore::sharedInstance();
        store.setSpoofUserId(c.spoofUser);
        store.setSpoofUUID(c.spoofUuid);
        VLPrivateSession& s = Session();
        s.initialiseUserIdUsingDataStore();
        s.sessionActivatedWithAppID(c.appId, nullptr, c.version, std::string("classic"), c.key);
        if (c.gameCenter) {
            // Setting 5 turns Game Center support on. The player id is set in both branches, so
            // the rows without the setting prove that a known id alone adds no header.
            s.activateVelluminSetting(5, VLValue("YES"));
            s.set_gcPlayerID(std::string("G:1"));
            s.set_gcPlayerAlias(std::string("Ann & Bo"));
            s.set_gcSecret(std::string("gcsig"));
        } else {
            s.set_gcPlayerID(std::string("G:1"));  // known, but support is off
        }
        VLMutableURLRequest r("https://h/lite/x");
        s.addHeadersToURLRequest(&r);
        // Read back from the session because the first row spoofs no id, so the table has no value
        // to expect.
        std::string user = *s.userID();
        std::map<std::string, std::string> expected = {
            {"x-vellumin-appid", c.appId},
            {"x-vellumin-userid", user},
            {"x-vellumin-uname", Platform::DeviceFacts::Current().MachineName},
            {"x-vellumin-secret", ByHand(user + c.appId + c.key)},
            {"x-vellumin-appversion", c.versionText},
            {"x-vellumin-sdkname", "vellumin-trimlet"},
            {"x-vellumin-velluminversion", "0.4 build 95"},
            {"x-vellumin-connection", c.connection}};
        // Optional headers must be absent, not empty: a row with no caps expects no themecaps key
        // at all.
        if (c.spoofUuid) expected["x-vellumin-uuid"] = *c.spoofUuid;
        if (!c.caps.empty()) expected["x-vellumin-themecaps"] = c.caps;
        if (c.gameCenter) {
            expected["x-vellumin-gcid"] = "G:1";
            // The alias travels percent-encoded, the space as %20 and the ampersand as %26, while
            // the id goes as it is.
            expected["x-vellumin-gcalias"] = "Ann%20%26%20Bo";
            expected["x-vellumin-gcsecret"] = "gcsig";
        }
        EXPECT_EQ(r.allHTTPHeaderFields(), expected);
        EXPECT_FALSE(Logged(expected["x-vellumin-secret"]));
        EXPECT_FALSE(Logged(c.key));
        // The secret is cached: a second request carries the same one.
        VLMutableURLRequest again("https://h/lite/y");
        s.addHeadersToURLRequest(&again);
        EXPECT_EQ(again.valueForHTTPHeaderField("x-vellumin-secret"), expected["x-vellumin-secret"]);
        store.setSpoofUserId(std::nullopt);
        store.setSpoofUUID(std::nullopt);
    }
}

TEST_F(HeadersTest, FailuresAndDigest) {
    VLPrivateSession& s = Activated();
    EXPECT_THROW(s.addHeadersToURLRequest(nullptr), VLInternalInconsistency);
    EXPECT_EQ(VLPrivateSession::hexHashForString(""), "D41D8CD98F00B204E9800998ECF8427E");
    // The explicit length 7 keeps the embedded null in the string. Both hashes match because
    // hashing stops at the first null, after "abc".
    EXPECT_EQ(VLPrivateSession::hexHashForString(std::string("abc\0def", 7)), VLPrivateSession::hexHashForString("abc"));
    // This digest is lower-case hex and the constants are added inside the call, whereas
    // hexHashForString gives upper-case hex of the bare text.
    EXPECT_EQ(VLPrivateSession::signatureForString("12.500000app"), ByHand("12.500000app"));
}

TEST_F(HeadersTest, FormEncodingIsFullyEscaped) {
    VLPrivateSession& s = Activated();
    struct Case {
        VLValue::Dictionary form;
        const char* expected;
    } cases[] = {
        {{{"a", "b c"}}, "a=b%20c"},
        {{{"n", int32_t(2)}, {"z", VLValue::Array{}}}, "n=2.000000"},
        {{{"v", "x&evil=1"}}, "v=x%26evil%3D1"},
        {{{"k=", "a+b/c?"}}, "k%3D=a%2Bb%2Fc%3F"},
        {{{"keep", "%41ok"}}, "keep=%41ok"},
        {{{"a", "1"}, {"b", true}}, "a=1&b=1.000000"},
    };
    // Numbers and booleans are written with six decimals (2 gives 2.000000, true gives 1.000000)
    // and an empty array is left out with its key. Separators inside a value are escaped, so they
    // cannot start another pair, but an escape already present, such as %41, is kept.
    for (const auto& c : cases) EXPECT_EQ(s.urlEncodedDictionary(&c.form), c.expected);
    EXPECT_THROW(s.urlEncodedDictionary(nullptr), VLInternalInconsistency);
}

TEST_F(HeadersTest, QueryParsing) {
    auto p = VLPrivateSession::paramDictionaryFromUrlString(std::string("https://h/lite/c?challengeID=7&gameConfigID=x"));
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, (std::map<std::string, std::string>{{"challengeID", "7"}, {"gameConfigID", "x"}}));
    // An address with no query gives no dictionary at all, not an empty one.
    EXPECT_FALSE(VLPrivateSession::paramDictionaryFromUrlString(std::string("https://h/lite/c")));
    EXPECT_FALSE(VLPrivateSession::paramDictionaryFromUrlString(std::nullopt));
    // Pieces without exactly one equals sign ("a=b=c", "flag") are dropped, the later of two equal
    // keys wins, and percent escapes stay undecoded.
    p = VLPrivateSession::paramDictionaryFromUrlString(std::string("x?a=b=c&flag&k=1&k=2&e%20=%20"));
    EXPECT_EQ(*p, (std::map<std::string, std::string>{{"k", "2"}, {"e%20", "%20"}}));
}

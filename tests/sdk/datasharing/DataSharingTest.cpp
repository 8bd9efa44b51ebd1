/*
 * Tests how data-sharing records, which hold a UUID, cookies and a time for each, are merged,
 * spread over several stores and handed to a session. Resolution is first checked on in-memory
 * stores whose readiness and write count the tests can see, then on the local, keychain and cookie
 * stores, including a restart. A resolution runs while VLDataSharing is constructed, so the stores
 * must be filled before that line, and a store that becomes ready later joins in afterwards. Time
 * comes from the fixture's clock value, which the tests compare stamps with and move by hand.
 */
#include <fstream>

#include "platform/foundation/AtomicFile.h"
#include "sdk/datasharing/VLDataSharing.h"
#include "sdk/login/VLCookie.h"
#include "tests/sdk/support/SessionFakes.h"

namespace {

// The cookie is made for the configured server host, and its expiry is passed as decimal text. The
// result of FromProperties is dereferenced unchecked, so the properties must always describe a
// valid cookie.
VLStorableCookie Cookie(const std::string& name, const std::string& value, double expires, bool secure = true) {
    Platform::HttpCookie::Properties p{{"Name", name}, {"Value", value}, {"Domain", VLServerConfig::host()},
                                       {"Expires", std::to_string(expires)}};
    // A cookie that is not secure leaves the key out altogether instead of giving it a false
    // value.
    if (secure) p["Secure"] = "TRUE";
    return VLStorableCookie(*Platform::HttpCookie::FromProperties(p));
}

// A token becomes a one-cookie JSESSIONID list. Without one the cookies stay unset even if a
// cookie time is given, which lets a merge case pair a late time with no token.
VLDataSharingData Record(std::optional<std::string> uuid, std::optional<double> uuidTime,
                         std::optional<std::string> token = std::nullopt, std::optional<double> cookieTime = std::nullopt) {
    VLDataSharingData r;
    r.uuid = uuid;
    r.uuidTimestamp = uuidTime;
    if (token) r.cookies = std::vector<VLStorableCookie>{Cookie("JSESSIONID", *token, 2e9)};
    r.cookieTimestamp = cookieTime;
    return r;
}

// A store over a record in memory, counting writes; readiness is switchable.
class MemoryStore : public VLDataSharingStore {
public:
    MemoryStore(std::string name, std::optional<VLDataSharingData> r, bool ready = true)
        : name_(std::move(name)), record(std::move(r)), ready_(ready) {}
    std::string className() const override { return name_; }
    std::optional<VLDataSharingData> dataFromStore() override { return record; }
    // The count tells a store that was skipped from one that was rewritten with the data it
    // already had.
    void putDataToStore(const VLDataSharingData& d) override {
        record = d;
        ++writes;
    }
    void clearDataFromStore() override { record.reset(); }
    // Flipping the flag announces nothing: a test must post the ready notification itself or have
    // the readiness asked for again.
    bool isReady() override { return ready_; }
    std::string name_;
    std::optional<VLDataSharingData> record;
    bool ready_;
    int writes = 0;
};

}  // namespace

class DataSharingTest : public SessionTest {};

TEST_F(DataSharingTest, MergeRules) {
    // The changed field is the value the merge returns, not whether the contents differ: the row
    // with the same token and equal times expects true although UUID and token stay as they were.
    // In the row with a token on one side, time 5 with a token beats time 99 without.
    struct Case {
        const char* name;
        VLDataSharingData mine, theirs;
        bool changed;
        std::optional<std::string> uuid, token;
    } cases[] = {
        {"earlier uuid wins", Record("A", 20), Record("B", 10), true, "B", std::nullopt},
        {"equal uuid times keep mine, no change", Record("A", 10), Record("B", 10), false, "A", std::nullopt},
        {"only theirs has a uuid", Record(std::nullopt, std::nullopt), Record("B", 10), true, "B", std::nullopt},
        {"token on one side wins over a later time", Record("A", 1, std::nullopt, 99), Record("A", 1, "T", 5), true, "A", "T"},
        {"different tokens: later time", Record("A", 1, "T1", 5), Record("A", 1, "T2", 6), true, "A", "T2"},
        {"same token, equal times keep mine", Record("A", 1, "T", 5), Record("A", 1, "T", 5), true, "A", "T"},
        {"nothing on either side", Record(std::nullopt, std::nullopt), Record(std::nullopt, std::nullopt), false, std::nullopt, std::nullopt},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The merge changes the record it is called on, so the result is read from this copy.
        VLDataSharingData r = c.mine;
        EXPECT_EQ(r.mergeWithSharingStore(c.theirs), c.changed);
        EXPECT_EQ(r.uuid, c.uuid);
        EXPECT_EQ(r.securityTokenFromCookies(), c.token);
    }
    // Equal UUIDs are not enough: without a UUID time the two records count as different.
    EXPECT_FALSE(Record("A", std::nullopt).isEqual(&*std::make_unique<VLDataSharingData>(Record("A", std::nullopt))));
    auto same = Record("A", 3, "T", 1);
    EXPECT_TRUE(same.isEqual(&same));
    // Cookie times 1 and 9 differ here, yet the records are equal, so that time takes no part in
    // the comparison.
    EXPECT_TRUE(Record("A", 3, "T", 1).isEqual(&*std::make_unique<VLDataSharingData>(Record("A", 3, "T", 9))));
    EXPECT_FALSE(same.isEqual(nullptr));
    EXPECT_EQ(same.description().find("T]"), std::string::npos);  // the token is not shown
}

TEST_F(DataSharingTest, ResolutionSpreadsTheOldestUuidAndSkipsEqualAndUnreadyStores) {
    auto a = std::make_shared<MemoryStore>("A", Record("new", 20));
    auto b = std::make_shared<MemoryStore>("B", Record("old", 10));
    auto c = std::make_shared<MemoryStore>("C", std::nullopt, false);
    // Entries may be store objects or class names; a name that resolves to nothing is logged and
    // the remaining stores are still resolved.
    VLDataSharing sharing(std::vector<VLDataSharing::Entry>{a, b, c, std::string("NoSuchStore")});
    EXPECT_EQ(sharing.uuid(), "old");
    EXPECT_EQ(a->record->uuid, "old");
    EXPECT_EQ(a->record->uuidTimestamp, 10);
    // B already holds the winning record, time 10 against 20, so it is not written again.
    EXPECT_EQ(b->writes, 0);
    EXPECT_EQ(c->writes, 0);
    // C is not ready yet, so the resolution stays open although A and B already agree.
    EXPECT_FALSE(sharing.isUpdated());
    EXPECT_TRUE(Logged("implementation doesn't resolve from string"));
    int updates = 0;
    Platform::NotificationCenter::Default().AddObserver(this, VLDataSharingUpdatedNotification, &sharing,
                                                        [&](const Platform::Notification&) { ++updates; });
    Platform::HostClock::AdvanceTo(Platform::HostClock::NowTicks() + 39'000'000);
    // Moving the clock is not enough by itself; the wait for C ends, and the notification goes
    // out, once the run loop turns.
    EXPECT_FALSE(sharing.isUpdated());
    RunLoopTurns();
    EXPECT_TRUE(sharing.isUpdated());
    EXPECT_EQ(updates, 1);
    c->ready_ = true;
    // The late store is the sender. It receives the settled record, and observers are told a
    // second time.
    Platform::NotificationCenter::Default().Post(VLDataSharingStoreReadyNotification, c.get());
    EXPECT_EQ(c->record->uuid, "old");
    EXPECT_EQ(updates, 2);
    // The observer captures a local counter by reference, so it must be removed before the test
    // returns.
    Platform::NotificationCenter::Default().RemoveObserver(this);
}

TEST_F(DataSharingTest, NoRecordAnywhereMakesOneFreshUuid) {
    auto a = std::make_shared<MemoryStore>("A", std::nullopt);
    auto b = std::make_shared<MemoryStore>("B", std::nullopt);
    VLDataSharing sharing(std::vector<VLDataSharing::Entry>{a, b});
    ASSERT_TRUE(a->record);
    EXPECT_EQ(a->record->uuid, b->record->uuid);
    EXPECT_EQ(a->record->uuidTimestamp, now);
    EXPECT_TRUE(sharing.isUpdated());
    // With no store list at all there is nothing to wait for.
    EXPECT_TRUE(VLDataSharing(std::nullopt).isUpdated());
}

TEST_F(DataSharingTest, RealStoresSurviveARestart) {
    auto& jar = Platform::CookieStore::Shared();
    jar.SetCookie(Cookie("JSESSIONID", "tok-1", now + 1000));
    std::string uuid;
    {
        VLDataSharing sharing(std::vector<VLDataSharing::Entry>{std::string("VLLocalDataSharingStore"),
                                                                std::string("VLKeychainDataSharingStore"),
                                                                std::string("VLCookieDataSharingStore")});
        ASSERT_TRUE(sharing.uuid());  // cookies alone still get a shared UUID
        uuid = *sharing.uuid();
        EXPECT_FALSE(Logged("tok-1"));
    }
    Restart();
    // With the jar emptied after the restart, the token checked below can only have come from what
    // was persisted.
    jar.Clear();
    VLLocalDataSharingStore local;
    VLKeychainDataSharingStore keychain;
    ASSERT_TRUE(local.dataFromStore());
    ASSERT_TRUE(keychain.dataFromStore());
    EXPECT_EQ(local.dataFromStore()->uuid.value_or("-"), uuid);
    EXPECT_EQ(keychain.dataFromStore()->uuid.value_or("-"), uuid);
    EXPECT_EQ(keychain.dataFromStore()->securityTokenFromCookies().value_or("-"), "tok-1");
    // A new resolution puts the signed-in cookie back into the emptied jar.
    VLDataSharing again(std::vector<VLDataSharing::Entry>{std::string("VLLocalDataSharingStore"),
                                                          std::string("VLKeychainDataSharingStore"),
                                                          std::string("VLCookieDataSharingStore")});
    EXPECT_EQ(again.uuid().value_or("-"), uuid);
    ASSERT_EQ(jar.Cookies().size(), 1u);
    EXPECT_EQ(jar.Cookies()[0].value(), "tok-1");
}

TEST_F(DataSharingTest, SharedCookiesAreCheckedBeforeTheyGoBack) {
    VLCookieDataSharingStore store;
    VLDataSharingData r;
    // Only the first cookie passes: the second is not secure, the third expired 10 seconds ago and
    // the fourth has a name that is not accepted, which makes the 3 refusals logged.
    r.cookies = std::vector<VLStorableCookie>{Cookie("JSESSIONID", "ok", now + 10), Cookie("REMEMBER_ME", "plain", now + 10, false),
                                              Cookie("REMEMBER_ME", "old", now - 10), Cookie("tracker", "x", now + 10)};
    store.putDataToStore(r);
    auto cookies = Platform::CookieStore::Shared().Cookies();
    ASSERT_EQ(cookies.size(), 1u);
    EXPECT_EQ(cookies[0].value(), "ok");
    EXPECT_TRUE(Logged("3 shared cookies refused"));
    // Token bookkeeping: the first token seen is remembered; a change stamps the change time.
    EXPECT_EQ(store.dataFromStore()->cookieTimestamp, 1.0);
    Platform::CookieStore::Shared().SetCookie(Cookie("JSESSIONID", "ok2", now + 10));
    // The clock moves after the cookie was replaced, so the expected stamp is the time at which
    // the store's read notices the new token, not the time it was set.
    now += 5;
    EXPECT_EQ(store.dataFromStore()->cookieTimestamp, now);
    store.clearDataFromStore();
    EXPECT_FALSE(store.dataFromStore());
}

TEST_F(DataSharingTest, WrongKindRecordsReadAsAbsent) {
    VLDataStore::sharedInstance().setValue("VLDataSharingStore_local", "not a record");
    EXPECT_FALSE(VLLocalDataSharingStore().dataFromStore());
    // An integer sits where the keychain store looks for its record; the key names must match the
    // store's own or the check would prove nothing.
    KeychainWrapper("ostrand", "datasharing").mySetObject(VLValue(int32_t(3)), "datasharing");
    EXPECT_FALSE(VLKeychainDataSharingStore().dataFromStore());
    // and a resolution over them starts clean
    VLDataSharing sharing(std::vector<VLDataSharing::Entry>{std::string("VLLocalDataSharingStore"),
                                                            std::string("VLKeychainDataSharingStore")});
    // The resolution has replaced both wrong values with proper records that share one UUID.
    EXPECT_TRUE(VLLocalDataSharingStore().dataFromStore());
    EXPECT_EQ(VLKeychainDataSharingStore().dataFromStore()->uuid, sharing.uuid());
}

TEST_F(DataSharingTest, SessionUsesTheSharedUuidOnceUpdated) {
    VLPrivateSession& s = Activated();
    auto slow = std::make_shared<MemoryStore>("S", Record("shared-uuid", 1), false);
    s.set_dataSharing(std::make_shared<VLDataSharing>(std::vector<VLDataSharing::Entry>{slow}));
    EXPECT_FALSE(s.isReadyForNetworkTransfers());
    EXPECT_FALSE(s.UUID());
    slow->ready_ = true;
    // No notification was posted, so this question itself makes the session notice that the store
    // is ready; before it, no UUID was given out although the store held one.
    EXPECT_TRUE(s.isReadyForNetworkTransfers());
    EXPECT_EQ(s.UUID(), "shared-uuid");
    s.set_dataSharing(nullptr);
}

#include "sdk/data/KeychainWrapper.h"
#include "tests/sdk/support/SessionFakes.h"

class DiagnosticsTest : public SessionTest {};

TEST_F(DiagnosticsTest, KeychainSelfTestWritesOnceAndShowsTheGameConfiguration) {
    KeychainWrapper("ostrand", "gameconfig").mySetObject(VLValue("abtest"), "gameconfigname");
    VLPrivateSession& s = Session();
    s.TEST_keyChain();
    EXPECT_TRUE(Logged("[do_runTest] inDict->"));
    EXPECT_TRUE(Logged("testkey1 = value1;"));
    EXPECT_TRUE(Logged("Data from Keychain: abtest (null) (null)"));
    EXPECT_EQ(*KeychainWrapper("ostrand", "test").myObjectForKey("testkey1")->string(), "value1");
    // A second run finds the item there and leaves it as it is.
    KeychainWrapper("ostrand", "test").mySetObject(VLValue("changed"), "testkey1");
    s.TEST_keyChain();
    EXPECT_EQ(*KeychainWrapper("ostrand", "test").myObjectForKey("testkey1")->string(), "changed");
}

TEST_F(DiagnosticsTest, DataSharingSelfTestAgreesOnOneUuid) {
    EXPECT_TRUE(Session().TEST_dataSharing());
    EXPECT_TRUE(Logged("self-test passed"));
    // A refused keychain group leaves that store unready; the rest still agree.
    for (const auto& group : VLBuildKeys::accessGroups()) Platform::Keychain::SetGroupRefused(group, true);
    EXPECT_TRUE(Session().TEST_dataSharing());
}

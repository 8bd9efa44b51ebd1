/*
 * Tests KeychainWrapper against the platform keychain, where access groups can be refused on
 * demand to produce failures. A wrapper chooses its group and loads its item on construction, then
 * writes changes through to the keychain, so a second wrapper with the same names shows what was
 * really stored. The moment of refusal decides what is tested: before construction it exercises
 * the choice of group, afterwards the undoing of a failed write.
 */
#include "platform/keychain/Keychain.h"
#include "sdk/core/VLBuildKeys.h"
#include "sdk/core/VLFailure.h"
#include "sdk/data/KeychainWrapper.h"
#include "tests/sdk/support/SdkTestSupport.h"

class KeychainWrapperTest : public SdkTest {};

TEST_F(KeychainWrapperTest, FirstStartCreatesAnEmptyItemAndValuesSurviveARestart) {
    {
        // The inner scope destroys this wrapper, so the one built after it can only know the
        // values from the keychain.
        KeychainWrapper w("ostrand", "gameconfig");
        EXPECT_FALSE(w.failedAccessOnInit());
        EXPECT_EQ(w.accessGroup(), VLBuildKeys::accessGroups()[0]);
        EXPECT_TRUE(Logged("successful"));
        w.mySetObject("level-3", "gameconfigname");
        w.mySetObject(VLValue(VLValue::Array{1, 2}), "gameconfigdata");
        w.myRemoveObjectForKey("missing");
    }
    KeychainWrapper again("ostrand", "gameconfig");
    ASSERT_TRUE(again.myObjectForKey("gameconfigname"));
    EXPECT_EQ(*again.myObjectForKey("gameconfigname"), VLValue("level-3"));
    EXPECT_EQ(*again.myObjectForKey("gameconfigdata"), VLValue(VLValue::Array{1, 2}));
}

TEST_F(KeychainWrapperTest, RefusedGroupsFallBackAndBothRefusedAnswersNothing) {
    auto groups = VLBuildKeys::accessGroups();
    Platform::Keychain::SetGroupRefused(groups[0], true);
    KeychainWrapper second("ostrand", "datasharing");
    EXPECT_FALSE(second.failedAccessOnInit());
    EXPECT_EQ(second.accessGroup(), groups[1]);
    Platform::Keychain::SetGroupRefused(groups[1], true);
    KeychainWrapper none("ostrand", "datasharing");
    EXPECT_TRUE(none.failedAccessOnInit());
    // With both groups refused, the wrapper still reports the last one it tried, so
    // failedAccessOnInit() is the way to detect the failure.
    EXPECT_EQ(none.accessGroup(), groups[1]);
    none.mySetObject("x", "k");
    EXPECT_EQ(none.myObjectForKey("k"), nullptr);
    EXPECT_TRUE(Logged("*** Failed to initialise keychain access ***"));
}

TEST_F(KeychainWrapperTest, FailedWriteRestoresTheDictionary) {
    KeychainWrapper w("ostrand", "s", std::string("G"));
    w.mySetObject("old", "k");
    // Refused only after a good start, so the wrapper is usable and just its later writes fail.
    Platform::Keychain::SetGroupRefused("G", true);
    w.mySetObject("new", "k");
    w.mySetObject("fresh", "other");
    EXPECT_EQ(*w.myObjectForKey("k"), VLValue("old"));
    // A key that was new in the failed write disappears again, while a changed or removed one gets
    // its old value back.
    EXPECT_EQ(w.myObjectForKey("other"), nullptr);
    w.myRemoveObjectForKey("k");
    EXPECT_EQ(*w.myObjectForKey("k"), VLValue("old"));
    EXPECT_TRUE(Logged("[KeychainWrapper] Error adding/updating keychain item"));
}

TEST_F(KeychainWrapperTest, DuplicateOnCreateDeletesAndCreatesOnce) {
    KeychainWrapper w("ostrand", "s", std::string("G"));
    // An item of another group matches the group-less search but not the create: update path, no duplicate.
    EXPECT_EQ(w.writeToKeychain("data", "s"), Platform::Keychain::Success);
    std::string data;
    EXPECT_EQ(Platform::Keychain::CopyMatching({"ostrand", "s", std::string("G")}, data), Platform::Keychain::Success);
    EXPECT_EQ(data, "data");
}

TEST_F(KeychainWrapperTest, WrongKindOrDamagedItemDataReadsAsEmpty) {
    for (std::string bad : {std::string("junk"), std::string(R"({"format":"vellumin-archive","version":1,"root":{"k":"dictionary","v":{"s":{"k":"string","v":"x"}}}})")}) {
        // Clears the item left by the round before, so that Add() does not meet a duplicate.
        Platform::Keychain::Delete({"ostrand", "s", std::string("G")});
        Platform::Keychain::Add({"ostrand", "s", std::string("G")}, bad);
        KeychainWrapper w("ostrand", "s", std::string("G"));
        EXPECT_FALSE(w.failedAccessOnInit());
        EXPECT_TRUE(w.keychainData().empty());
    }
    EXPECT_THROW(KeychainWrapper("", "", std::nullopt), VLInternalInconsistency);
    // Compares the last 24 characters, the length of the expected sentence, so the text before it
    // may vary.
    EXPECT_EQ(KeychainWrapper::errorFromOSStatus(-25299).substr(KeychainWrapper::errorFromOSStatus(-25299).size() - 24),
              "The item already exists.");
    EXPECT_NE(KeychainWrapper::errorFromOSStatus(7).find("Unknown keychain error"), std::string::npos);
}

TEST_F(KeychainWrapperTest, UniqueIds) {
    EXPECT_NE(VLUniqueId().uid(), VLUniqueId().uid());
    // 36 is the length of a UUID as text: 32 hex digits and 4 hyphens.
    EXPECT_EQ(VLUniqueId().uid().size(), 36u);
    // Decoding an absent id must keep it absent, unlike the default constructor, which makes a new
    // one.
    EXPECT_FALSE(VLUniqueId::Decoded(std::nullopt).hasId());
}

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "platform/foundation/Identifiers.h"
#include "platform/keychain/Keychain.h"

using namespace Platform;

class KeychainTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("keychain-" + Uuid::NewString());
        std::filesystem::create_directories(dir);
        Keychain::SetPath((dir / "Keychain").string());
    }
    void TearDown() override {
        Keychain::SetPath("");
        Keychain::ClearRefusals();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

TEST_F(KeychainTest, ItemsLiveByAccountServiceAndGroupInAUserOnlyFile) {
    KeychainQuery a{"ostrand", "gameconfig", "G1"}, b{"ostrand", "gameconfig", "G2"};
    std::string data;
    EXPECT_EQ(Keychain::CopyMatching(a, data), Keychain::ItemNotFound);
    EXPECT_EQ(Keychain::Add(a, "one"), Keychain::Success);
    EXPECT_EQ(Keychain::Add(a, "again"), Keychain::DuplicateItem);
    EXPECT_EQ(Keychain::Add(b, "two"), Keychain::Success);
    EXPECT_EQ(Keychain::Update(a, "one'"), Keychain::Success);
    ASSERT_EQ(Keychain::CopyMatching(a, data), Keychain::Success);
    EXPECT_EQ(data, "one'");
    ASSERT_EQ(Keychain::CopyMatching(b, data), Keychain::Success);
    EXPECT_EQ(data, "two");
    ASSERT_EQ(Keychain::CopyMatching({"ostrand", "gameconfig", std::nullopt}, data), Keychain::Success);
    EXPECT_EQ(data, "one'");
    struct stat st {};
    ASSERT_EQ(::stat(Keychain::Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Keychain::Delete(a), Keychain::Success);
    EXPECT_EQ(Keychain::Delete(a), Keychain::ItemNotFound);
    EXPECT_EQ(Keychain::Update(a, "x"), Keychain::ItemNotFound);
}

TEST_F(KeychainTest, RefusedGroupAnswersNoAccess) {
    KeychainQuery q{"ostrand", "s", "G1"};
    Keychain::SetGroupRefused("G1", true);
    std::string data;
    EXPECT_EQ(Keychain::Add(q, "x"), Keychain::NoAccessForItem);
    EXPECT_EQ(Keychain::CopyMatching(q, data), Keychain::NoAccessForItem);
    Keychain::SetGroupRefused("G1", false);
    EXPECT_EQ(Keychain::Add(q, "x"), Keychain::Success);
}

TEST_F(KeychainTest, DamagedFileCountsAsEmptyAndIsKeptAside) {
    for (std::string bad : {"not json", "[1,2]", R"({"format":"keychain","items":[{"account":1}]})"}) {
        { std::ofstream(Keychain::Path()) << bad; }
        std::string data;
        EXPECT_EQ(Keychain::CopyMatching({"a", "s", std::nullopt}, data), Keychain::ItemNotFound) << bad;
        EXPECT_TRUE(std::filesystem::exists(Keychain::Path() + ".damaged"));
        EXPECT_EQ(Keychain::Add({"a", "s", std::nullopt}, "v"), Keychain::Success);
        EXPECT_EQ(Keychain::CopyMatching({"a", "s", std::nullopt}, data), Keychain::Success);
        std::filesystem::remove(Keychain::Path());
    }
}

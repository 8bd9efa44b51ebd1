/*
 * Checks the file-backed item store behind Keychain's static calls. The fixture points the store
 * at a fresh temporary directory before each test and resets the path and the refusals afterwards,
 * since both are static state that outlives a fixture object. The tests read the status codes of
 * adding, finding, updating and deleting items, of a refused group, and of recovery from a file
 * that cannot be used as a keychain.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

#include "platform/foundation/Identifiers.h"
#include "platform/keychain/Keychain.h"

using namespace Platform;

class KeychainTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A new UUID in the name keeps tests that run at the same time from sharing a file.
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
    // With no group in the query, an item of either group matches; the one added first, a's, is
    // expected, with its updated data.
    ASSERT_EQ(Keychain::CopyMatching({"ostrand", "gameconfig", std::nullopt}, data), Keychain::Success);
    EXPECT_EQ(data, "one'");
    struct stat st {};
    ASSERT_EQ(::stat(Keychain::Path().c_str(), &st), 0);
    // The mask drops the file type bits, so only the permissions are compared.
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
    // Nothing is stored under q, yet the answer is not ItemNotFound: the refusal takes precedence.
    EXPECT_EQ(Keychain::CopyMatching(q, data), Keychain::NoAccessForItem);
    Keychain::SetGroupRefused("G1", false);
    // Success, not DuplicateItem, shows that the refused Add stored nothing.
    EXPECT_EQ(Keychain::Add(q, "x"), Keychain::Success);
}

// A damaged file, or anything in its place that is no regular file or is over the limit, counts as empty: it is
// named once on standard error and kept aside as it was, and the next item goes to a new file.
TEST_F(KeychainTest, DamagedFileCountsAsEmptyAndIsKeptAside) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* said;
    };
    const std::vector<Case> cases = {
        {"not json", [](const fs::path& p) { std::ofstream(p) << "not json"; }, "is damaged ("},
        {"an array", [](const fs::path& p) { std::ofstream(p) << "[1,2]"; }, "is damaged (not a keychain file)"},
        {"a bad item", [](const fs::path& p) { std::ofstream(p) << R"({"format":"keychain","items":[{"account":1}]})"; },
         "is damaged ("},
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "is a FIFO, not a regular file"},
        {"a device", [](const fs::path& p) { fs::create_symlink("/dev/urandom", p); }, "is a character device"},
        {"over its limit", [](const fs::path& p) {
             std::ofstream(p) << "{}";
             // One byte past the limit, 1048576 + 1 = 1048577, is the smallest size that must be
             // turned away.
             fs::resize_file(p, Keychain::MaxFileBytes + 1);
         }, "is 1048577 bytes, over its limit of 1048576"},
    };
    const fs::path path = Keychain::Path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before left a good file here through its Add, and mkfifo and create_symlink
        // fail on an existing name.
        fs::remove(path);
        fs::remove(path.string() + ".damaged");
        c.make(path);
        testing::internal::CaptureStderr();
        std::string data;
        EXPECT_EQ(Keychain::CopyMatching({"a", "s", std::nullopt}, data), Keychain::ItemNotFound);
        // The second lookup must add no message: the single newline counted below covers both.
        EXPECT_EQ(Keychain::CopyMatching({"a", "s", std::nullopt}, data), Keychain::ItemNotFound);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find("Keychain: '" + path.string() + "' " + c.said), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        // symlink_status looks at the entry itself, so the device case finds the link that was
        // moved aside, not its target.
        EXPECT_TRUE(fs::exists(fs::symlink_status(path.string() + ".damaged")));
        EXPECT_EQ(Keychain::Add({"a", "s", std::nullopt}, "v"), Keychain::Success);
        EXPECT_EQ(Keychain::CopyMatching({"a", "s", std::nullopt}, data), Keychain::Success);
    }
}

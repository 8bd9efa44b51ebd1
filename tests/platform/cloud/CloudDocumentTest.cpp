/*
 * Checks the cloud container and its documents against a plain local folder, and the host option
 * that names such a folder. The fixture points the container's static folder setting at a fresh
 * temporary path for each of its tests, and the document test reads and writes files beneath it.
 * Conflicts are staged by placing files under .versions, and state changes are gathered through
 * the default notification center.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/cloud/CloudDocument.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Identifiers.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/host/HostOptions.h"

using namespace Platform;
namespace fs = std::filesystem;

namespace {
class CloudDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("cloud-" + Uuid::NewString());
        CloudContainer::SetFolder(dir.string());
    }
    void TearDown() override {
        CloudContainer::SetFolder("");
        // The callback refers to locals of the test body, so it must not stay registered once the
        // test is over.
        NotificationCenter::Default().RemoveObserver(this);
        fs::remove_all(dir);
    }
    fs::path dir;
};
}  // namespace

TEST_F(CloudDocumentTest, ContainerOnlyWithAFolderAndNeverATestContainer) {
    EXPECT_EQ(CloudContainer::UrlForUbiquityContainerIdentifier("TEAM.com.example"), dir.string());
    EXPECT_FALSE(CloudContainer::UrlForUbiquityContainerIdentifier("test1"));
    EXPECT_FALSE(CloudContainer::UrlForUbiquityContainerIdentifier("test3"));
    CloudContainer::SetFolder("");
    EXPECT_FALSE(CloudContainer::UrlForUbiquityContainerIdentifier("TEAM.com.example"));
}

TEST_F(CloudDocumentTest, OpenSaveAndConflictVersions) {
    CloudDocument doc((dir / "Doc").string());
    std::vector<uint32_t> states;
    NotificationCenter::Default().AddObserver(this, DocumentStateChangedNotification, &doc,
                                              [&](const Notification&) { states.push_back(doc.State()); });
    EXPECT_EQ(doc.State(), DocumentStateClosed);
    EXPECT_FALSE(doc.Open());  // no file yet
    EXPECT_EQ(doc.State(), DocumentStateNormal);
    ASSERT_TRUE(doc.SaveOverwrite("one"));
    EXPECT_EQ(CloudDocument((dir / "Doc").string()).Open(), "one");

    // Each file in .versions/Doc counts as one conflict version of Doc; the open document takes
    // notice of them at Refresh.
    fs::create_directories(dir / ".versions" / "Doc");
    ASSERT_TRUE(AtomicFile::Write((dir / ".versions" / "Doc" / "a").string(), "A"));
    ASSERT_TRUE(AtomicFile::Write((dir / ".versions" / "Doc" / "b").string(), "B"));
    doc.Refresh();
    EXPECT_EQ(doc.State(), DocumentStateInConflict);
    ASSERT_EQ(doc.UnresolvedConflictVersions().size(), 2u);
    // The argument names the version to keep: a goes, and b stays unresolved until it is marked.
    doc.RemoveOtherVersions((dir / ".versions" / "Doc" / "b").string());
    ASSERT_EQ(doc.UnresolvedConflictVersions().size(), 1u);
    EXPECT_EQ(doc.UnresolvedConflictVersions()[0].Url, (dir / ".versions" / "Doc" / "b").string());
    doc.MarkVersionsResolved();
    EXPECT_TRUE(doc.UnresolvedConflictVersions().empty());
    doc.SetEditingDisabled(true);
    doc.SetEditingDisabled(false);
    // Opening gives 0, the conflict 2, its resolution 0, then disabling and enabling editing 8 and
    // 0; the save adds no entry.
    EXPECT_EQ(states, (std::vector<uint32_t>{0, 2, 0, 8, 0}));
}

TEST(CloudHostOption, CloudTakesAFolder) {
    std::string error;
    const std::string folder = testing::TempDir() + "cloud_host_option";
    std::filesystem::create_directories(folder);
    const char* argv[] = {"zell", "--cloud", folder.c_str()};
    auto o = HostOptions::Parse(3, argv, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->Cloud, folder);
    // A count of 2 ends the arguments at the option itself, so its value is missing and parsing
    // fails.
    const char* missing[] = {"zell", "--cloud"};
    EXPECT_FALSE(HostOptions::Parse(2, missing, error));
}

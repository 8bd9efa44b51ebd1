/*
 * Runs the cloud data sharing store over a local folder that stands for the cloud container, and
 * checks the record in memory against the document on disk. Opening is asynchronous: a store
 * ignores writes and is not ready until the run loop has turned, so the tests call RunLoopTurns()
 * after building one. Other devices are imitated by writing archives straight into the container,
 * as the document itself or as conflict versions. When records compete, the one with the older
 * UUID timestamp wins, and the tests choose their times to make the winner unambiguous.
 */
#include <filesystem>

#include "platform/cloud/CloudDocument.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/RegularFile.h"
#include "sdk/data/VLArchive.h"
#include "sdk/datasharing/VLCloudDataSharingStore.h"
#include "tests/sdk/support/SessionFakes.h"

namespace fs = std::filesystem;

namespace {

VLDataSharingData UuidRecord(const std::string& uuid, double time) {
    VLDataSharingData r;
    r.uuid = uuid;
    r.uuidTimestamp = time;
    return r;
}

std::string Archived(const VLValue& v) { return VLArchive::archivedDataWithRootObject(v); }

}  // namespace

// Puts the container in a subfolder of the test's own directory. The folder setting is static, so
// it is reset after each test, before the base class tears down.
class CloudStoreTest : public SessionTest {
protected:
    void SetUp() override {
        // The base class goes first because the container path is built from its dir.
        SessionTest::SetUp();
        container = dir / "cloud";
        Platform::CloudContainer::SetFolder(container.string());
    }
    void TearDown() override {
        Platform::CloudContainer::SetFolder("");
        SessionTest::TearDown();
    }
    fs::path Document() const { return container / "OriginIdentity"; }
    // Reads the document without going through a store. A missing file, bytes that do not decode
    // and a value of another kind all give nullopt, so an empty answer does not prove that the
    // file is absent.
    std::optional<VLDataSharingData> OnDisk() const {
        auto bytes = Platform::RegularFile::Read(Document().string(), 1 << 30, nullptr);
        auto v = bytes ? VLArchive::unarchiveObjectWithData(*bytes) : std::nullopt;
        if (!v || !v->get<VLDataSharingData>()) return std::nullopt;
        return *v->get<VLDataSharingData>();
    }
    // A conflict version of the document, written by "another device" with the given file time.
    void Version(const std::string& name, const VLDataSharingData& r, int secondsAgo) {
        fs::path p = container / ".versions" / "OriginIdentity" / name;
        Platform::AtomicFile::Write(p.string(), Archived(VLValue(r)));
        // The file time decides which version counts as latest, and it is independent of the UUID
        // timestamp inside the record.
        fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
    }
    fs::path container;
};

TEST_F(CloudStoreTest, FirstStartOpensEmptyThenTheResolutionWritesTheDocument) {
    VLDataSharing sharing(std::vector<VLDataSharing::Entry>{std::string("VLLocalDataSharingStore"),
                                                            std::string("VLCloudDataSharingStore")});
    // Stores keep the order of the entries given above, so index 1 is the cloud store.
    auto cloud = sharing.stores()[1];
    EXPECT_FALSE(cloud->isReady());
    EXPECT_FALSE(sharing.isUpdated());
    RunLoopTurns();  // the open completes; the store posts that it is ready and the resolver writes to it
    EXPECT_TRUE(cloud->isReady());
    EXPECT_TRUE(Logged("Unsuccessful opening the cloud store"));
    ASSERT_TRUE(OnDisk());
    EXPECT_EQ(OnDisk()->uuid, sharing.uuid());
    // A restart reads the same record back.
    VLCloudDataSharingStore again;
    RunLoopTurns();
    // Confirms the record is there before the next line dereferences it.
    ASSERT_TRUE(again.dataFromStore());
    EXPECT_EQ(again.dataFromStore()->uuid, sharing.uuid());
    EXPECT_TRUE(Logged("Success opening the cloud store"));
}

TEST_F(CloudStoreTest, EqualRecordIsNotSavedAndClearingEmptiesTheDocument) {
    VLCloudDataSharingStore store;
    store.putDataToStore(UuidRecord("A", 5));  // before the open: nothing
    EXPECT_FALSE(fs::exists(Document()));
    RunLoopTurns();
    store.putDataToStore(UuidRecord("A", 5));
    auto written = fs::last_write_time(Document());
    // Empties the log so that the check below sees only the third put, not the save made by the
    // second.
    log.clear();
    store.putDataToStore(UuidRecord("A", 5));
    EXPECT_FALSE(Logged("success saving"));
    // The unchanged file time shows that the equal record caused no write at all, not merely no
    // log line.
    EXPECT_EQ(fs::last_write_time(Document()), written);
    store.clearDataFromStore();
    EXPECT_FALSE(store.dataFromStore());
    EXPECT_FALSE(OnDisk());
    EXPECT_TRUE(Logged("success clearing data"));
}

TEST_F(CloudStoreTest, OnlyTheLatestConflictVersionIsMerged) {
    // Three records compete by UUID time: 50 here, 10 in the version from 100 seconds ago and 20
    // in the one from 10 seconds ago. Merging only the latest version compares 50 with 20, so 20
    // wins; merging every version would have let 10 win.
    Platform::AtomicFile::Write(Document().string(), Archived(VLValue(UuidRecord("current", 50))));
    VLCloudDataSharingStore store;
    RunLoopTurns();
    Version("older", UuidRecord("oldest-uuid", 10), 100);  // the oldest UUID, but an older version
    Version("newer", UuidRecord("older-uuid", 20), 10);
    store._cloudDocument()->Refresh();  // the platform notices the conflict
    ASSERT_TRUE(OnDisk());
    EXPECT_EQ(OnDisk()->uuid, "older-uuid");
    // The version that was not merged is marked as resolved too, so it cannot raise the conflict
    // again.
    EXPECT_TRUE(store._cloudDocument()->UnresolvedConflictVersions().empty());
    EXPECT_FALSE(store._resolvingConflict());
    EXPECT_EQ(store._currentDocumentState(), uint32_t(Platform::DocumentStateNormal));
}

TEST_F(CloudStoreTest, AChangeElsewhereResolvesAgainButAFirstOpenDoesNot) {
    VLPrivateSession& s = Activated();
    auto local = std::make_shared<VLLocalDataSharingStore>();
    auto cloud = std::make_shared<VLCloudDataSharingStore>();
    s.set_dataSharing(std::make_shared<VLDataSharing>(std::vector<VLDataSharing::Entry>{local, cloud}));
    RunLoopTurns();  // closed -> normal: no second resolution beyond the ready one
    // Keeps the identity from before the outside change, so the end of the test can show that it
    // was really replaced.
    std::string mine = *s._dataSharing()->uuid();
    EXPECT_FALSE(Logged("Detected an update elsewhere"));
    // Another device writes an older identity while editing is disabled here, then hands the document back.
    cloud->_cloudDocument()->SetEditingDisabled(true);
    Platform::AtomicFile::Write(Document().string(), Archived(VLValue(UuidRecord("elsewhere", 1))));
    // Enabling editing again is what makes the store look for a change, so the other device's
    // record has to be in place by now. Its timestamp of 1 makes it the older identity.
    cloud->_cloudDocument()->SetEditingDisabled(false);
    EXPECT_TRUE(Logged("Detected an update elsewhere"));
    EXPECT_EQ(s._dataSharing()->uuid(), "elsewhere");
    // The resolution also writes the winner back to the local store, not only to the session's
    // result.
    EXPECT_EQ(local->dataFromStore()->uuid, "elsewhere");
    EXPECT_NE(mine, "elsewhere");
    s.set_dataSharing(nullptr);
}

TEST_F(CloudStoreTest, WrongKindOrDamagedContentsLoadAsNoRecord) {
    for (const std::string& contents : {Archived(VLValue("a string")), std::string("not an archive"), std::string()}) {
        VLVelluminDocument doc((container / "x").string());
        // Gives the document a record first, so the check after the load proves that a failed load
        // clears the old one instead of leaving it.
        doc.setDataSharingData(UuidRecord("A", 1));
        EXPECT_FALSE(doc.loadFromContents(contents));
        EXPECT_FALSE(doc.dataSharingData());
    }
    Platform::AtomicFile::Write(Document().string(), "{]");
    VLCloudDataSharingStore store;
    RunLoopTurns();
    // Unreadable contents do not keep the store from opening: it becomes ready and simply has no
    // record.
    EXPECT_TRUE(store.isReady());
    EXPECT_FALSE(store.dataFromStore());
}

TEST_F(CloudStoreTest, WithoutAContainerTheStoreNeverBecomesReady) {
    Platform::CloudContainer::SetFolder("");
    VLCloudDataSharingStore store;
    RunLoopTurns();
    EXPECT_FALSE(store.isReady());
    EXPECT_TRUE(Logged("No ubiquity containers configured"));
}

// The metadata query's handlers over the stand-in's query: a found document becomes the file, and with none the
// document is created empty; a finish without a query is a caller's error.
TEST_F(CloudStoreTest, AFinishedMetadataQueryKeepsItsResultOrCreatesTheDocument) {
    VLCloudDataSharingStore store;
    RunLoopTurns();
    // No query has been set on the store yet, which makes this call the error case.
    EXPECT_THROW(store.metadataQueryDidFinish(Platform::Notification{}), VLInternalInconsistency);
    auto& center = Platform::NotificationCenter::Default();
    store.set_metadataQuery(std::make_unique<Platform::MetadataQuery>("OriginIdentity"));
    // The store owns the query, and this plain pointer is valid only as long as the store keeps
    // it.
    Platform::MetadataQuery* query = store._metadataQuery();
    // The test forwards the notifications to the store's handlers itself, filtered to this one
    // query.
    center.AddObserver(this, Platform::MetadataQueryDidStartNotification, query,
                       [&](const Platform::Notification& n) { store.metadataQueryDidStart(n); });
    center.AddObserver(this, Platform::MetadataQueryDidFinishNotification, query,
                       [&](const Platform::Notification& n) { store.metadataQueryDidFinish(n); });
    ASSERT_FALSE(fs::exists(Document()));
    // The handlers have run by the time Start() returns, so the checks below need no run loop
    // turn.
    ASSERT_TRUE(query->Start());
    EXPECT_TRUE(Logged("metadataQueryDidStart [info {}]"));
    EXPECT_TRUE(Logged("[resultCount 0]"));
    EXPECT_TRUE(Logged("success creating new file"));
    ASSERT_TRUE(fs::exists(Document()));
    EXPECT_FALSE(OnDisk());  // empty: no record yet
    // Creating the document does not set the URL; only a query that finds the file does, as the
    // second Start() shows.
    EXPECT_FALSE(store._cloudFileUrl());
    // Updates must be on again once the finish handler has done its work.
    EXPECT_TRUE(query->UpdatesEnabled());
    // Now the document is there: the next query finds it.
    ASSERT_TRUE(query->Start());
    EXPECT_EQ(store._cloudFileUrl(), Document().string());
    store.metadataQueryProgressNotification(Platform::Notification{"p", query, {{"count", int64_t(1)}}});
    EXPECT_TRUE(Logged("metadataQueryProgressNotification [info {count = 1}]"));
    store.pushStoreToiCloud(Document().string());
    // The observers hold a reference to the local store, so they must leave the shared center
    // before the store is destroyed.
    center.RemoveObserver(this);
}

/*
 * Drives the shared VLDataStore through its public calls, then looks where the effects show: the
 * live dictionary, the save file and the log. Tests of persistence change a value, save, call
 * Restart() and read again, because without the restart the value could come from memory alone.
 * VLArchive is the other way into the same file format: it builds files the store must accept or
 * refuse and decodes what the store saved. The store is one shared object, so the steps within a
 * test build on each other and their order matters.
 */
#include <fstream>
#include <random>
#include <sys/stat.h>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/RegularFile.h"
#include "sdk/data/VLArchive.h"
#include "tests/sdk/support/SdkTestSupport.h"

namespace {

// Serves two tests: as the value that must come back equal after a restart, and as the valid
// archive that the mutation run damages.
VLValue SampleOfEveryKind() {
    auto cookie = *Platform::HttpCookie::FromProperties(
        {{"Name", "JSESSIONID"}, {"Value", "t"}, {"Domain", "h"}, {"Expires", "99"}, {"Created", "1"}});
    VLDataSharingData record;
    record.uuid = "U";
    record.uuidTimestamp = 5.5;
    record.cookies = std::vector<VLStorableCookie>{VLStorableCookie(cookie)};
    // The "nan" entry holds infinity, which equals itself; a real NaN does not, so comparing the
    // doubles after a round trip would fail. The "data" entry passes an explicit length of 3
    // because its first byte is zero and would otherwise end the string.
    VLValue::Dictionary d{{"int", int32_t(-7)},
                          {"double", 0.1},
                          {"nan", std::numeric_limits<double>::infinity()},
                          {"bool", true},
                          {"date", VLDate{1.25}},
                          {"null", VLNull},
                          {"string", "é&="},
                          {"data", VLData{std::string("\0\x01\xff", 3)}},
                          {"array", VLValue::Array{1, "two", VLValue::Array{}}},
                          {"userid", VLUniqueId("ID-1")},
                          {"noid", VLUniqueId::Decoded(std::nullopt)},
                          {"cookie", VLStorableCookie(cookie)},
                          {"share", record}};
    return VLValue(d);
}

}  // namespace

class DataStoreTest : public SdkTest {};

TEST_F(DataStoreTest, EveryKindSurvivesARestartInAUserOnlyFile) {
    VLValue sample = SampleOfEveryKind();
    VLDataStore::sharedInstance().set_dictionary(*sample.get<VLValue::Dictionary>());
    ASSERT_TRUE(VLDataStore::sharedInstance().writeToFile());
    // Without this the comparison below would only read back the dictionary set above, not the
    // file.
    Restart();
    EXPECT_EQ(VLValue(VLDataStore::sharedInstance().dictionary()), sample);
    struct stat st {};
    ASSERT_EQ(::stat(VLDataStore::saveFilePath().c_str(), &st), 0);
    // The mask drops the file-type bits from st_mode, leaving the permissions: 0600 is read and
    // write for the owner and nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(DataStoreTest, DamagedOrWrongRootFileStartsEmptyAndIsKeptAside) {
    // A well-formed archive that decodes without trouble but has an array at its root, where the
    // store needs a dictionary.
    std::string wrongRoot = VLArchive::archivedDataWithRootObject(VLValue(VLValue::Array{1}));
    const std::string path = VLDataStore::saveFilePath();
    // Each damaged file is kept beside the earlier ones, never in their place.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"garbage", ".damaged"},
        {wrongRoot, ".damaged.2"},
        {R"({"format":"vellumin-archive","version":2,"root":{"k":"dictionary","v":{}}})", ".damaged.3"}};
    for (const auto& [bad, aside] : cases) {
        // The restart comes before the bad file is written, so the first sharedInstance() call
        // after it has to load that file.
        Restart();
        { std::ofstream(path) << bad; }
        EXPECT_TRUE(VLDataStore::sharedInstance().dictionary().empty());
        EXPECT_EQ(Platform::RegularFile::Read(path + aside, 1 << 30, nullptr), bad);
        EXPECT_TRUE(Logged("exception in data store readFromFile"));
        // Clears the store's own path for the next round, while the copies kept aside stay and
        // force the next copy to take a new name.
        std::filesystem::remove(path);
    }
    // Two more damaged files have been set aside since, and the first copy still holds its own
    // bytes.
    EXPECT_EQ(Platform::RegularFile::Read(path + ".damaged", 1 << 30, nullptr), "garbage");
    Restart();
    EXPECT_TRUE(VLDataStore::sharedInstance().dictionary().empty());  // missing file: empty, nothing kept aside
    VLDataStore::sharedInstance().setAppSessionCount();                // the first save creates the file
    EXPECT_TRUE(std::filesystem::exists(VLDataStore::saveFilePath()));
}

TEST_F(DataStoreTest, ADamagedFileThatCannotBeSetAsideIsNeverWrittenOver) {
    // The names filled below follow the store's numbering: n = 1 gives ".damaged" with no number,
    // n = 2 gives ".damaged.2", and so on up to ".damaged.20".
    const std::string path = VLDataStore::saveFilePath();
    // Every name a damaged copy may take is in use already.
    for (int n = 1; n <= 20; ++n) std::ofstream(path + ".damaged" + (n == 1 ? std::string() : "." + std::to_string(n))) << n;
    Restart();
    { std::ofstream(path) << "garbage"; }
    auto& s = VLDataStore::sharedInstance();
    EXPECT_TRUE(s.dictionary().empty());
    s.setValue("spoofuserid", "ID-1");
    // The value was accepted in memory, but saving it would destroy the only copy of the
    // unreadable file, so the save reports failure instead.
    EXPECT_FALSE(s.writeToFile());
    Restart();
    EXPECT_EQ(Platform::RegularFile::Read(path, 1 << 30, nullptr), "garbage");
}

namespace {
// A string nested in arrays the given number of levels deep.
VLValue Nested(int levels) {
    // Each pass wraps the value in one more array: Nested(0) is "leaf" and Nested(2) is
    // [["leaf"]]. The callers' numbers therefore count arrays, without the containers the store
    // adds around them.
    VLValue v = "leaf";
    for (int i = 0; i < levels; ++i) v = VLValue(VLValue::Array{std::move(v)});
    return v;
}
}  // namespace

// Server rows' usage and impressions can nest as deep as the server likes: what the file's reader would refuse is
// cut on the way in (and by the writer), so the next launch still finds the user's values.
TEST_F(DataStoreTest, ValuesNestedDeeperThanTheReaderTakesAreCutAndTheStoreSurvivesARestart) {
    auto& s = VLDataStore::sharedInstance();
    s.setSpoofUserId("ID-7");
    s.setAppSessionCount();
    auto usage = VLDataStore::nullUsageArray();
    usage[1] = "ROW";
    // Three containers lie above this slot: the store's dictionary, the usage list and the record.
    // 62 + 3 = 65 levels, one more than the 64 the writer allows.
    usage[6] = Nested(62);
    s.logUsageData(usage, true);
    s.logImpressionData(VLValue::Array{"row", "banner-1", Nested(64)}, "lite_banner", true);
    // Here only the dictionary lies above the value, giving 101 levels, so the cut has to work for
    // plain keys as well as for records.
    s.setValue("deep", Nested(100));
    s.appendRecord("gameusagedata", VLValue(VLValue::Array{1.0, "id", Nested(70)}));
    EXPECT_TRUE(Logged("nested deeper than the store keeps were cut"));
    ASSERT_TRUE(s.writeToFile());
    // A value put straight into the live dictionary is cut by the writer.
    s.dictionary()["straight"] = Nested(90);
    // setValue() and the logging calls cut on the way in, but a write through dictionary() passes
    // none of them, so the save is the last place to enforce the limit.
    ASSERT_TRUE(s.writeToFile());
    EXPECT_TRUE(Logged("nested deeper than 64 levels were written as null"));
    Restart();
    auto& again = VLDataStore::sharedInstance();
    // Plain values saved beside the deep ones must come back; a file the reader refused would have
    // lost them too.
    EXPECT_EQ(again.spoofUserId(), "ID-7");
    EXPECT_EQ(again.appSessionCountSinceInstall(), 1);
    ASSERT_TRUE(again.currentUsageData());
    ASSERT_EQ(again.currentUsageData()->size(), 1u);
    EXPECT_EQ((*(*again.currentUsageData())[0].get<VLValue::Array>())[1], VLValue("ROW"));
    EXPECT_EQ(again.impressionDataIndex(VLValue("banner-1")), 0);
    // Cutting removes only what lies too deep: both keys are still present with a value.
    EXPECT_TRUE(again.valueForKey("deep") && again.valueForKey("straight"));
    EXPECT_LE(VLValue(again.dictionary()).nesting(), VLMaxNesting);
    // No copy set aside means the reader accepted the file.
    EXPECT_FALSE(std::filesystem::exists(VLDataStore::saveFilePath() + ".damaged"));
    // Shallow values are kept whole.
    VLValue kept = Nested(63);
    // 63 arrays plus the dictionary make exactly 64 levels, the deepest value that is kept
    // unchanged.
    again.setValue("kept", kept);
    EXPECT_EQ(*again.valueForKey("kept"), kept);
}

TEST_F(DataStoreTest, WrongKindValuesReadAsAbsent) {
    auto& s = VLDataStore::sharedInstance();
    s.setValue("appinstalldate", "yesterday");
    s.setValue("sessioncountsinceappinstall", "3");
    s.setValue("uireplacement", VLValue::Array{});
    s.setValue("spoofuserid", int32_t(4));
    // The number 0 is not the bool false. It counts as absent, and an absent switch means enabled,
    // as the check below expects.
    s.setValue("udidenabled", int32_t(0));
    s.setValue("currentusagedata", "not a list");
    EXPECT_EQ(s.minsSinceAppInstallDate(), 0);
    EXPECT_EQ(s.appSessionCountSinceInstall(), 0);
    EXPECT_FALSE(s.textForToken("x"));
    EXPECT_FALSE(s.spoofUserId());
    EXPECT_TRUE(s.UDIDEnabled());
    EXPECT_EQ(s.currentUsageData(), nullptr);
    s.setAppInstallDate();  // replaces the wrong kind
    EXPECT_TRUE(s.valueForKey("appinstalldate")->get<VLDate>());
    // The string stored under this key is no list to append to, so logging starts a new list,
    // which then holds one record.
    s.logUsageDataForTabActivated("news");
    EXPECT_EQ(s.currentUsageData()->size(), 1u);
}

TEST_F(DataStoreTest, SessionAndInstallFacts) {
    auto& s = VLDataStore::sharedInstance();
    EXPECT_FALSE(s.userOptOut());
    EXPECT_FALSE(s.appInstalled());
    EXPECT_EQ(s.analyticTimeOffset(), 0);
    EXPECT_EQ(s.intervalSince1970WithAnalyticOffset(), now);
    s.setAppSessionCount();
    EXPECT_EQ(s.appSessionCountSinceInstall(), 1);
    s.setAppInstallDate();
    // 119 seconds are one whole minute, as the remainder is dropped. Had the second
    // setAppInstallDate() replaced the date, the answer would be 0.
    now += 119;
    s.setAppInstallDate();  // keeps the first date
    EXPECT_EQ(s.minsSinceAppInstallDate(), 1);
    // A string is no bool either, whatever it says, so the switch still reads as enabled.
    s.setValue("udidenabled", "No");
    EXPECT_TRUE(s.UDIDEnabled());
    s.setUDIDEnabled(false);
    EXPECT_FALSE(s.UDIDEnabled());
    // The switch itself does not save: the file still says enabled.
    auto file = VLArchive::unarchiveObjectWithData(*Platform::RegularFile::Read(VLDataStore::saveFilePath(), 1 << 30, nullptr));
    // The file exists because setAppSessionCount() saved earlier in this test. The key is missing
    // from it since the false above lives only in memory.
    EXPECT_FALSE(file->get<VLValue::Dictionary>()->count("udidenabled"));
}

TEST_F(DataStoreTest, UsageRecordsAreStampedSavedOnTheNextTurnAndCapped) {
    auto& s = VLDataStore::sharedInstance();
    s.logUsageDataForUiActivatedWithType("VELLUMINTRIMLET_PULLTAB");
    const auto& r = *(*s.currentUsageData())[0].get<VLValue::Array>();
    // A usage record has seven slots. This kind fills slot 0 with the time, slot 1 with the event
    // name and slot 6 with the detail.
    ASSERT_EQ(r.size(), 7u);
    EXPECT_EQ(r[0], VLValue(now));
    EXPECT_EQ(r[1], VLValue("UI_START"));
    EXPECT_EQ(r[6], VLValue("VELLUMINTRIMLET_PULLTAB"));
    EXPECT_TRUE(r[2].isNull());
    // Logging only schedules the save. The file appears once the run loop has turned, which is why
    // the same check is made again after RunLoopTurns().
    EXPECT_FALSE(std::filesystem::exists(VLDataStore::saveFilePath()));
    RunLoopTurns();
    EXPECT_TRUE(std::filesystem::exists(VLDataStore::saveFilePath()));
    // With the record logged above, MaxRecords + 21 go in, so 21 must be dropped. The last index
    // written, MaxRecords + 19, has to be at the back, which shows that the newest record survives
    // the cap.
    for (size_t i = 0; i < VLDataStore::MaxRecords + 20; ++i) {
        auto rec = VLDataStore::nullUsageArray();
        rec[6] = int32_t(i);
        s.logUsageData(rec, false);
    }
    ASSERT_EQ(s.currentUsageData()->size(), VLDataStore::MaxRecords);
    EXPECT_EQ((*s.currentUsageData()->back().get<VLValue::Array>())[6], VLValue(int32_t(VLDataStore::MaxRecords + 19)));
    EXPECT_THROW(s.logUsageDataForTabActivated(""), VLInternalInconsistency);
}

TEST_F(DataStoreTest, MovesToReadyLists) {
    auto& s = VLDataStore::sharedInstance();
    // With nothing logged there is nothing to move: the call returns false and does not create a
    // file.
    EXPECT_FALSE(s.moveVelluminUsageDataToReadyToGo());
    EXPECT_FALSE(std::filesystem::exists(VLDataStore::saveFilePath()));
    s.logUsageDataForTabActivated("a");
    s.setValue("gameusagedata", VLValue::Array{VLValue::Array{now, "id", VLNull}});
    // One true answer covers the three moves, though only usage and game usage have data here; the
    // impression list stays absent.
    EXPECT_TRUE(s.moveUsageDataToReadyToGo());  // all three run
    EXPECT_TRUE(s.readyToGoVelluminUsageData());
    EXPECT_TRUE(s.readyToGoGameUsageData());
    EXPECT_FALSE(s.readyToGoImpressionData());
    s.logUsageDataForTabActivated("b");
    // True means that a ready list exists, not that records moved. Record "b" waits in the current
    // list until the ready one has been cleared.
    EXPECT_TRUE(s.moveVelluminUsageDataToReadyToGo());  // ready list present: current untouched
    EXPECT_EQ(s.currentUsageData()->size(), 1u);
    EXPECT_TRUE(Logged("Analytics data already exists for posting"));
    s.clearReadyToGoVelluminUsageData();
    EXPECT_FALSE(s.readyToGoVelluminUsageData());
}

TEST_F(DataStoreTest, ImpressionsCountAgainstAnyMatchingSlotAndBannersNeedSpacing) {
    auto& s = VLDataStore::sharedInstance();
    // Slot 1 names the banner. With null there the record is not stored at all, so searching for
    // "a" finds nothing.
    s.logImpressionData({"a", VLNull, "c"}, "lite_banner", true);
    EXPECT_EQ(s.impressionDataIndex("a"), -1);
    // Only the first five values are copied, into slots 0 to 4. Slot 5 holds the list of display
    // times, so the sixth value given here is not kept.
    s.logImpressionData({"x", "B1", "y", "z", "w", "ignored"}, "lite_banner", true);
    ASSERT_EQ(s.impressionDataIndex("B1"), 0);
    now += 3;  // threshold with one record: 4.9 s
    s.logImpressionData({"x", "B1"}, "lite_banner", true);
    EXPECT_TRUE(Logged("too close to last timestamp"));
    // Now 5 seconds after the first display, which passes 4.9. The attempt refused at 3 seconds
    // did not restart the wait; otherwise only 2 seconds would count.
    now += 2;
    s.logImpressionData({"x", "B1"}, "lite_banner", true);
    s.logImpressionData({"x", "B1"}, "other", true);
    auto list = s.valueForKey("currentimpressiondata")->get<VLValue::Array>();
    const auto& rec = *(*list)[0].get<VLValue::Array>();
    EXPECT_EQ(rec[4], VLValue("w"));
    EXPECT_TRUE(rec[6].isNull());
    // The three times are the first display, the one 5 seconds later and the "other" one, which
    // needs no spacing and is accepted at the same moment.
    EXPECT_EQ(rec[5].get<VLValue::Array>()->size(), 3u);
    EXPECT_EQ(s.impressionDataIndex("y"), 0);  // any slot matches
    s.logImpressionData({"p", "B2"}, "lite_banner", true);
    // The wait grows with the number of stored records, so the 5 seconds that were enough for B1
    // alone are refused for B2, and its list keeps one time.
    now += 5;  // two records: 9.9 s needed
    s.logImpressionData({"p", "B2"}, "lite_banner", true);
    EXPECT_EQ((*(*s.valueForKey("currentimpressiondata")->get<VLValue::Array>())[1].get<VLValue::Array>())[5].get<VLValue::Array>()->size(), 1u);
}

TEST_F(DataStoreTest, TokensAndImageActivations) {
    auto& s = VLDataStore::sharedInstance();
    // The text comes first and its token second.
    s.setText("Hello", "greeting");
    EXPECT_EQ(s.textForToken("greeting"), "Hello");
    s.removeTextForToken("greeting");
    EXPECT_FALSE(s.textForToken("greeting"));
    s.setImageActivationList(VLValue::Array{"t1"});
    EXPECT_TRUE(s.isImageActivationSetForToken("t1"));
    s.setImageActivationList(std::nullopt);
    EXPECT_FALSE(s.isImageActivationSetForToken("t1"));
}

// A seeded mutation run over a valid file: the reader never crashes and always ends with a dictionary.
TEST_F(DataStoreTest, MutatedFilesNeverCrashTheReader) {
    std::string good = VLArchive::archivedDataWithRootObject(SampleOfEveryKind());
    // The fixed seed gives the same random sequence on every run, so a failing round can be
    // reproduced.
    std::mt19937 rng(23);
    for (int round = 0; round < 400; ++round) {
        std::string bytes = good;
        int edits = 1 + int(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            size_t at = rng() % bytes.size();
            switch (rng() % 4) {
                case 0: bytes[at] = char(rng()); break;
                // Removes 1 to 16 bytes; erase() stops at the end of the string, so a position
                // near the end is fine.
                case 1: bytes.erase(at, 1 + rng() % 16); break;
                // The literal has 12 characters, matching the modulus, so its terminating zero is
                // never picked.
                case 2: bytes.insert(at, 1, "{}[]\":,kv0-e"[rng() % 12]); break;
                default: bytes.insert(at, bytes.substr(rng() % bytes.size(), rng() % 40)); break;
            }
            // An erase can empty the string, and the next edit would then take a remainder by
            // zero.
            if (bytes.empty()) bytes = "{";
        }
        auto v = VLArchive::unarchiveObjectWithData(bytes);
        // Whatever the reader accepts must also be writable again without an exception; the text
        // itself does not matter.
        if (v) VLArchive::archivedDataWithRootObject(*v);
    }
    // Brackets that open 100000 levels and never close must be refused, not followed until the
    // stack runs out.
    EXPECT_FALSE(VLArchive::unarchiveObjectWithData(std::string(100000, '[')));
}

// Documents unusable (here a file stands where the folder should be): every save fails, and the log says once
// which file and why, however often the store tries again; a later save that can write succeeds.
TEST_F(DataStoreTest, AFailingSaveIsSaidOnceWithItsFileAndReason) {
    const std::filesystem::path documents = dir / "Documents";
    std::ofstream(documents) << "not a folder";
    // The folder is set before the restart, so the fresh store instance works with the blocked
    // path.
    Platform::Folders::SetDocuments(documents.string());
    Restart();
    VLDataStore::sharedInstance().set_dictionary({{"a", int32_t(1)}});
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(VLDataStore::sharedInstance().writeToFile());
    std::vector<std::string> failures;
    for (const auto& line : log)
        if (line.find("writeToFile") != std::string::npos) failures.push_back(line);
    // Five failed saves leave one line, because a repeated failure is not logged again.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find(VLDataStore::saveFilePath()), std::string::npos) << failures[0];
    EXPECT_NE(failures[0].find("Not a directory"), std::string::npos) << failures[0];

    std::filesystem::remove(documents);
    std::filesystem::create_directories(documents);
    // A successful save also ends the silence, so the next failure is reported.
    EXPECT_TRUE(VLDataStore::sharedInstance().writeToFile());
    // Failing again after a success is said again.
    std::filesystem::remove_all(documents);
    std::ofstream(documents) << "not a folder";
    EXPECT_FALSE(VLDataStore::sharedInstance().writeToFile());
    size_t said = 0;
    // Counts over the whole log, which still holds the first failure: 1 + 1 = 2. The successful
    // save in between adds no such line.
    for (const auto& line : log) said += line.find("writeToFile") != std::string::npos;
    EXPECT_EQ(said, 2u);
}

// Theme archives: files extracted on demand stay inside the theme folder, whatever the archive or the path says.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "sdk/data/VLJson.h"
#include "sdk/data/VLValueJson.h"

#include "sdk/protocol/VLUIDescription.h"
#include "sdk/themes/VLTheming.h"
#include "sdk/themes/VLZipArchive.h"
#include "tests/sdk/support/SdkTestSupport.h"
#include "tools/thememaker/ThemeZip.h"

namespace fs = std::filesystem;

// Each test gets its own bundle folder, where MakeTheme writes archives, and its own caches
// folder, where the theme manager unpacks them. Tests act through the shared manager and then
// compare the files on disk with an exact list, so an extra file fails them as surely as a missing
// one.
class ThemeArchiveTest : public SdkTest {
protected:
    void SetUp() override {
        SdkTest::SetUp();
        bundle = dir / "bundle";
        fs::create_directories(bundle);
        Platform::Folders::SetBundle(bundle.string());
        // Dropping the shared manager makes the test start from a new one, with no current theme
        // left over from an earlier test.
        VLTheming::releaseSharedInstance();
        VLTheming::setCachesFolder((dir / "Caches").string());
        // A file beside the theme folder that no theme path may reach.
        fs::create_directories(dir / "Caches");
        std::ofstream(dir / "Caches" / "secret.ctd") << "{\"stolen\": true}";
    }
    void TearDown() override {
        // The manager goes while its folders are still set, and the folder settings are cleared
        // before the base fixture tears down.
        VLTheming::releaseSharedInstance();
        VLTheming::setCachesFolder("");
        Platform::Folders::SetBundle("");
        SdkTest::TearDown();
    }
    // The name without its extension is what setCurrentTheme takes later. Entries are pairs of
    // path and content, and a path ending in a slash with empty content stands for a folder. A
    // failed ASSERT here returns only from this helper, so the test itself runs on.
    void MakeTheme(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries) {
        ASSERT_TRUE(ThemeZip::Write((bundle / (name + ".vellumintheme")).string(), entries));
    }
    VLTheming& Theme() { return VLTheming::sharedInstance(); }
    // Every file under the folder.
    std::vector<std::string> Files(const fs::path& folder) {
        // A folder that doesn't exist gives an empty list, so "nothing was written" needs no
        // separate case. Folders are not listed, and sorting is needed because directory iteration
        // has no defined order.
        std::vector<std::string> out;
        if (fs::exists(folder))
            for (const auto& e : fs::recursive_directory_iterator(folder))
                if (e.is_regular_file()) out.push_back(fs::relative(e.path(), folder).generic_string());
        std::sort(out.begin(), out.end());
        return out;
    }
    fs::path bundle;
};

TEST_F(ThemeArchiveTest, FilesAreExtractedOnDemandUnderTheRootDirectory) {
    MakeTheme("t", {{"v1/", ""}, {"v1/master.ctd", "{\"highlight\": \"00FF00\"}"}, {"v1/row.ctd", "[1, 2]"}});
    ASSERT_EQ(Theme().setCurrentTheme("t"), "t");
    // The root is the archive's top folder without its trailing slash.
    EXPECT_EQ(Theme()._themeRootDirectory(), "v1");
    VLThemeError error;
    EXPECT_TRUE(Theme().validateTheme(&error));
    // The listing is taken before "row" is asked for: validating has unpacked the master file
    // alone, and v1/row.ctd is still only in the archive.
    EXPECT_EQ(Files(dir / "Caches" / "vellumin_themes"), std::vector<std::string>{"t/v1/master.ctd"});
    // "highlight" is a key of master.ctd. Its six digits 00FF00 give red 0, green 1, blue 0, and
    // alpha is 1 when no digits are given for it.
    EXPECT_EQ(Theme().uiColorFromString(std::string("highlight")), (VLColor{0, 1, 0, 1}));
    // A skin whose JSON is not an object gives nothing and is not cached.
    EXPECT_FALSE(Theme().getSkinDescription("row"));
    EXPECT_TRUE(Logged("JSON: "));
}

// A skin file nested deeper than the SDK's limit is refused while it is read (no stack overflow, nothing cached);
// one at the limit is read.
TEST_F(ThemeArchiveTest, SkinFilesNestedTooDeepAreRefused) {
    // Builds an object around nested arrays, for example nested(2) is {"items": [[]]}. The object
    // is one level more than the number passed.
    auto nested = [](int levels) { return "{\"items\": " + std::string(levels, '[') + std::string(levels, ']') + "}"; };
    MakeTheme("t", {{"v1/", ""}, {"v1/master.ctd", "{}"}, {"v1/deep.ctd", nested(200000)}, {"v1/edge.ctd", nested(64)}});
    ASSERT_EQ(Theme().setCurrentTheme("t"), "t");
    EXPECT_FALSE(Theme().getSkinDescription("deep"));
    EXPECT_TRUE(Logged("nested too deep"));
    EXPECT_TRUE(Theme().getSkinDescription("edge"));
}

TEST_F(ThemeArchiveTest, TraversingEntriesAndSourcesReadNothingOutsideTheThemeFolder) {
    // Four ways out of the folder: climbing with "..", an absolute path, a drive letter, and
    // backslashes as separators. Unpacked under Caches/vellumin_themes/t, v1/../../../escaped.ctd
    // would land in Caches.
    MakeTheme("t", {{"v1/", ""},
                    {"v1/master.ctd", "{\"a\": \"000000\"}"},
                    {"v1/../../../escaped.ctd", "{}"},
                    {"/abs.ctd", "{}"},
                    {"C:/drive.ctd", "{}"},
                    {"v1\\..\\..\\back.ctd", "{}"}});
    ASSERT_EQ(Theme().setCurrentTheme("t"), "t");
    // With the root "v1/" before it and ".ctd" after it, "../../../escaped" spells an entry the
    // archive really holds, so finding the entry must not be enough to get its content.
    for (const char* path : {"../../../escaped", "../../secret", "/abs", "C:/drive", "..\\..\\back", "a/../../../secret"})
        EXPECT_FALSE(Theme().getSkinDescription(path, false)) << path;
    for (const char* source : {"theme://../../secret.ctd", "theme://../../../escaped.ctd", "theme:///etc/passwd"})
        EXPECT_FALSE(Theme().getImageFromPath(source)) << source;
    // The archive class is asked directly as well, so that its own refusal is tested apart from
    // the theme manager's handling of paths.
    VLZipArchive zip;
    ASSERT_TRUE(zip.UnzipOpenFile((bundle / "t.vellumintheme").string()));
    for (const char* entry : {"v1/../../../escaped.ctd", "/abs.ctd", "C:/drive.ctd", "v1\\..\\..\\back.ctd"})
        EXPECT_FALSE(zip.UnzipSpecifiedFile(entry, (dir / "out").string(), true)) << entry;
    EXPECT_TRUE(Files(dir / "out").empty());
    // The whole test folder is compared, not just the theme store. A "Cookies" file at its top is
    // left out of the comparison, and the list shows that not even master.ctd was unpacked.
    auto all = Files(dir);
    all.erase(std::remove(all.begin(), all.end(), "Cookies"), all.end());
    EXPECT_EQ(all, (std::vector<std::string>{"Caches/secret.ctd", "bundle/t.vellumintheme"}));
}

TEST_F(ThemeArchiveTest, ATruncatedOrDamagedArchiveLeavesNoHalfExtractedFile) {
    std::string big(200000, 'x');
    uint32_t seed = 12345;
    // Noise from a fixed seed is the same on each run and hardly compresses, so the entry's data
    // stays long enough to damage in the middle. The unsigned product wraps by definition, and the
    // top byte is used because the low bits of such a generator repeat quickly.
    for (char& c : big) c = char((seed = seed * 1664525u + 1013904223u) >> 24);
    MakeTheme("full", {{"v1/", ""}, {"v1/master.ctd", "{\"a\": \"000000\"}"}, {"v1/big.ctd", big}});
    std::ifstream in(bundle / "full.vellumintheme", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // Cut short: no central directory, the archive does not open.
    std::ofstream(bundle / "cut.vellumintheme", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    EXPECT_FALSE(Theme().setCurrentTheme("cut"));
    // Damaged in the middle of an entry's data: the entry fails its check and leaves nothing behind.
    std::string damaged = bytes;
    // The first match is the name in the entry's local header, which stands before its data; the
    // central directory repeats the name near the end of the file.
    size_t at = damaged.find("v1/big.ctd");
    ASSERT_NE(at, std::string::npos);
    ASSERT_LT(at + 2000, damaged.size());
    // Starting 200 bytes after the name leaves the header intact, and XOR with a nonzero value
    // changes each of the 1800 bytes, so the archive still opens and only the content is wrong.
    for (size_t i = at + 200; i < at + 2000; ++i) damaged[i] = char(damaged[i] ^ 0x5A);
    std::ofstream(bundle / "bad.vellumintheme", std::ios::binary) << damaged;
    // Selecting the theme succeeds because the damage shows only when the entry's data is read.
    ASSERT_EQ(Theme().setCurrentTheme("bad"), "bad");
    EXPECT_FALSE(Theme().getDataFromThemeForFilePath("big.ctd", true));
    EXPECT_EQ(Files(dir / "Caches" / "vellumin_themes"), std::vector<std::string>{});
    // One bad entry does not spoil the archive: the others can still be read afterwards.
    EXPECT_TRUE(Theme().getDataFromThemeForFilePath("master.ctd", true));
}

TEST_F(ThemeArchiveTest, ARootEntryEndingInABackslashIsTheRootDirectory) {
    // The folder entry ends in a single backslash while the file uses a forward slash, so the
    // separator has to be stripped from the root for "v2/master.ctd" to be found.
    MakeTheme("t", {{"v2\\", ""}, {"v2/master.ctd", "{\"a\": \"000000\"}"}});
    ASSERT_EQ(Theme().setCurrentTheme("t"), "t");
    EXPECT_EQ(Theme()._themeRootDirectory(), "v2");
    EXPECT_TRUE(Theme().getMasterDictionary());
}

TEST_F(ThemeArchiveTest, SingleResolutionDevicesDeriveTheirImageFromTheDoubleOne) {
    // The picture is 4 pixels wide, and both widths expected below depend on that.
    std::ifstream png(std::string(ZELL_SOURCE_DIR) + "/content/sdkserver/lite/images/banner.png", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(png)), {});
    MakeTheme("t", {{"v1/", ""}, {"v1/master.ctd", "{\"a\": \"000000\"}"}, {"v1/images/row@2x.png", bytes}});
    // Scale 1 is set before the theme is chosen, and the archive holds only the @2x image.
    Theme().setDeviceResolutionForTesting(1);
    ASSERT_EQ(Theme().setCurrentTheme("t"), "t");
    auto first = Theme().getImageFromPath("theme://images/row.png");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->PixelWidth, 4);
    // The first call hands out the double image as it is, 4 pixels wide. The half-size copy is
    // there once the run loop has turned, so the second call gets 2 pixels. Only row.png stays on
    // disk, without its @2x source.
    RunLoopTurns();
    auto second = Theme().getImageFromPath("images/row.png");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->PixelWidth, 2);
    EXPECT_EQ(Files(dir / "Caches" / "vellumin_themes" / "t"), std::vector<std::string>{"v1/images/row.png"});
}

// The caches folder, the theme store in it and every folder of a theme unpacked there are the player's alone
// whatever the umask: the game loads what it finds there.
TEST_F(ThemeArchiveTest, UnpackedFoldersAreThePlayersAloneWhateverTheUmask) {
    MakeTheme("t", {{"v1/", ""}, {"v1/master.ctd", "{\"highlight\": \"00FF00\"}"}, {"v1/pages/", ""}, {"v1/pages/row.ctd", "{}"}});
    // Neither of these two levels exists yet, so the SDK has to create both and their modes are
    // tested too.
    const fs::path caches = dir / "cache" / "zell";
    VLTheming::setCachesFolder(caches.string());
    // With a mask of 0 nothing is taken off the modes the SDK asks for. The mask belongs to the
    // whole process, so the result is kept in a bool and asserted only after the mask is restored;
    // an ASSERT in between would return with it still 0.
    const mode_t mask = ::umask(0);
    VLThemeError error;
    const bool set = Theme().setCurrentTheme("t") == "t" && Theme().validateTheme(&error);
    ::umask(mask);
    ASSERT_TRUE(set);
    ASSERT_EQ(Files(caches / "vellumin_themes"), std::vector<std::string>{"t/v1/master.ctd"});
    std::vector<fs::path> folders = {dir / "cache"};
    for (const auto& e : fs::recursive_directory_iterator(dir / "cache"))
        if (e.is_directory()) folders.push_back(e.path());
    // The five are cache, zell, vellumin_themes, t and v1. The "pages" folder is not made, because
    // no file in it was asked for.
    EXPECT_EQ(folders.size(), 5u);
    for (const fs::path& folder : folders) EXPECT_EQ(unsigned(fs::status(folder).permissions()), 0700u) << folder;
}

TEST_F(ThemeArchiveTest, ColoursCapabilitiesAndBuiltInPages) {
    MakeTheme("t", {{"v1/", ""},
                    {"v1/master.ctd", "{\"highlight\": \"00FF00\", \"bad\": \"nothex\"}"},
                    {"v1/globalnav_landscape.ctd", "{\"items\": [{\"id\": \"giftingtab\"}]}"},
                    {"v1/group_footer.ctd", "{}"}});
    ASSERT_EQ(Theme().setCurrentTheme("t"), "t");
    struct Case {
        const char* text;
        // Six digits are RGB and eight add alpha, so 80 gives 128/255. Case does not matter; 4 or
        // 9 digits and non-hex letters give no colour. "bad" is a key of the master file, but its
        // value is no colour either.
        std::optional<VLColor> colour;
    } cases[] = {{"FF8000", VLColor{1, 128 / 255.0, 0, 1}}, {"FF800080", VLColor{1, 128 / 255.0, 0, 128 / 255.0}},
                 {"ff8000", VLColor{1, 128 / 255.0, 0, 1}}, {"FF80", std::nullopt}, {"FF8000123", std::nullopt},
                 {"GG8000", std::nullopt}, {"bad", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(Theme().uiColorFromString(std::string(c.text)), c.colour) << c.text;
    // The theme holds a navigation item with the id "giftingtab" and a group_footer.ctd, and the
    // string has one word for each, joined by a comma.
    EXPECT_EQ(Theme().themeCapsString(), "giftingtab,groupfooterimage");
    auto dialog = Theme().uiDescriptionForNoConnection();
    auto element = dialog->flatUIElement();
    ASSERT_TRUE(element);
    EXPECT_EQ(element->size(), 4u);
    EXPECT_EQ((*element)["title"], "Internet Unavailable");
    auto page = std::make_shared<VLUIDescription>("", 10, 0);
    page->set_mainDataDictionary(std::make_shared<VLJson>(*VLValueJson::parse(R"({"groups": [{"items": [{"type": "row"}]}]})")));
    Theme().addBackButttonBarToUiDescription(page.get());
    // Adding the bar again changes nothing: the page has its own row and one bar, and the bar
    // comes first.
    Theme().addBackButttonBarToUiDescription(page.get());
    EXPECT_EQ(page->itemsInGroup(0), 2);
    EXPECT_EQ(page->elementTypeForItem(0, 0), "back_bar");

    // A badge only has its arguments checked: each bad one is reported, and the page never changes.
    const VLJson before = *page->_mainDataDictionary();
    Theme().addBadgeDescriptionWithValue(-1, std::string("buy"), page.get());
    EXPECT_TRUE(Logged("[VLTheming] value must be >= 0 in addBadgeDescriptionWithValue"));
    Theme().addBadgeDescriptionWithValue(3, std::nullopt, page.get());
    EXPECT_TRUE(Logged("[VLTheming] no button ID in addBadgeDescriptionWithValue"));
    Theme().addBadgeDescriptionWithValue(3, std::string("buy"), nullptr);
    EXPECT_TRUE(Logged("[VLTheming] no UI description in addBadgeDescriptionWithValue"));
    Theme().addBadgeDescriptionWithValue(3, std::string("buy"), page.get());
    EXPECT_EQ(*page->_mainDataDictionary(), before);
}

// Each look-up of a name walks the archive's entries: an archive of more than the SDK takes is refused whole and
// named, one at the limit opens. An archive that is no regular file is refused without waiting on it.
TEST_F(ThemeArchiveTest, AnArchiveOfTooManyEntriesOrNoRegularFileIsRefused) {
    // The list starts with two entries and grows to exactly the number asked for. Its size goes
    // into each name (e2, e3 and so on), so no name occurs twice.
    auto theme = [](size_t entries) {
        std::vector<std::pair<std::string, std::string>> list{{"v1/", ""}, {"v1/master.ctd", "{\"a\": \"000000\"}"}};
        while (list.size() < entries) list.emplace_back("v1/e" + std::to_string(list.size()) + ".ctd", "{}");
        return list;
    };
    MakeTheme("many", theme(VLZipArchive::MaxEntries + 1));
    MakeTheme("edge", theme(VLZipArchive::MaxEntries));
    EXPECT_FALSE(Theme().setCurrentTheme("many"));
    EXPECT_TRUE(Logged("holds " + std::to_string(VLZipArchive::MaxEntries + 1) + " entries, more than " +
                       std::to_string(VLZipArchive::MaxEntries)));
    VLZipArchive zip;
    std::string why;
    EXPECT_TRUE(zip.UnzipOpenFile((bundle / "edge.vellumintheme").string(), &why)) << why;
    // Opening a FIFO for reading waits until somebody writes to it, so the file type must be
    // checked without a blocking open, or this test would hang.
    ASSERT_EQ(::mkfifo((dir / "fifo.vellumintheme").c_str(), 0644), 0);
    // Reading /dev/zero never comes to an end. The path is a symbolic link, so the check has to
    // judge what the link points to.
    fs::create_symlink("/dev/zero", dir / "zero.vellumintheme");
    for (const char* name : {"fifo.vellumintheme", "zero.vellumintheme"}) {
        EXPECT_FALSE(zip.UnzipOpenFile((dir / name).string(), &why)) << name;
        EXPECT_NE(why.find("not a regular file"), std::string::npos) << why;
    }
}

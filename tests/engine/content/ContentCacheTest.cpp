/*
 * Checks how a content cache lists a content folder, turns a short asset name into the stored one,
 * and keeps what it loads. Resolving looks for the name in the shared folder and the device's
 * folder, with the language suffix and, for textures, the tablet marker. Loading then passes the
 * resolved name to the loader registered for the type and files the result under a priority. The
 * device family and the load counter are static, so tests set the first before building a cache
 * and compare the second only by difference.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/Content/ContentCache.h"
#include "engine/Platform/DeviceInfo.h"
#include "framework/audio/SoundEffect.h"
#include "framework/graphics/SpriteFont.h"
#include "framework/graphics/Texture2D.h"

using Quenby::Content::CachePriority;
using Quenby::Content::ContentCache;
using Quenby::Platform::DeviceInfo;
using Corbel::Framework::Audio::SoundEffect;
using Corbel::Framework::Graphics::SpriteFont;
using Corbel::Framework::Graphics::Texture2D;

namespace {

const std::string kRoot = std::string(ZELL_FIXTURES_DIR) + "/engine/content/Content";

// A content type of its own, so loading needs no graphics device: its "asset" is the name it was asked for.
struct Note {
    std::string Name;
};
// A second type with a loader of its own, used to ask for a name that is already cached as a Note.
struct OtherNote {};

class NoServices : public Corbel::Framework::IServiceProvider {
public:
    void* GetService(std::type_index) const override { return nullptr; }
};
NoServices g_services;

class ContentCacheTest : public ::testing::Test {
protected:
    // Loaders are registered per type for the whole program, so once for the suite is enough. The
    // Note loader returns null for names containing "missing", which is how the tests provoke a
    // failed load without touching any file.
    static void SetUpTestSuite() {
        Corbel::Framework::Content::ContentManager::RegisterLoader<Note>(
            [](const std::string& name, Corbel::Framework::Content::ContentManager&) {
                return name.find("missing") != std::string::npos ? nullptr : std::make_shared<Note>(Note{name});
            });
        Corbel::Framework::Content::ContentManager::RegisterLoader<OtherNote>(
            [](const std::string&, Corbel::Framework::Content::ContentManager&) { return std::make_shared<OtherNote>(); });
    }
    // The family is set before the cache is built because the device folder follows from it: 1
    // gives "iPhone/", 2 gives "iPad/". The language is set afterwards, so it takes effect when a
    // name is resolved.
    std::unique_ptr<ContentCache> Make(int family, const std::string& language = "de") {
        DeviceInfo::Family = family;
        auto cache = std::make_unique<ContentCache>(&g_services, kRoot);
        cache->LanguageSuffix = language;
        return cache;
    }
};

TEST_F(ContentCacheTest, ListsContentNamesWithoutFileTypesOrTabletVariants) {
    auto cache = Make(1);
    // The list is in byte order, so capitals come before "iPad". Duplicates stay:
    // "Shared/Fonts/menu" appears twice once the file types are gone. Only the last file type is
    // cut, which leaves "panel.v2" whole.
    EXPECT_EQ(cache->ContentNames,
              (std::vector<std::string>{"Shared/Fonts/menu", "Shared/Fonts/menu", "Shared/Images/button",
                                        "Shared/Images/title", "Shared/Images/titlede", "Shared/Sfx/click",
                                        "Shared/notes", "iPad/Images/hud", "iPad/Images/panel.v2", "iPhone/Images/hud",
                                        "iPhone/Images/hudde"}));
    EXPECT_EQ(cache->DeviceFolder, "iPhone/");
    EXPECT_EQ(cache->SharedFolderPath, kRoot + "/Shared/");
    EXPECT_EQ(Make(2)->DeviceFolderPath, kRoot + "/iPad/");
}

// One lookup and its expected answer. The texture flag picks the type the name is resolved for,
// since only textures may get the tablet marker.
struct ResolveCase {
    int family;
    const char* language;
    const char* name;
    bool texture;
    const char* resolved;
};

TEST_F(ContentCacheTest, ResolvesSharedDeviceLanguageAndTabletVariants) {
    const ResolveCase cases[] = {
        {1, "de", "Images/button", true, "Shared/Images/button"},
        {2, "de", "Images/button", true, "Shared/Images/button~hd"},   // shared texture on a tablet
        {2, "de", "Sfx/click", false, "Shared/Sfx/click"},             // never for sounds
        {2, "de", "Fonts/menu", false, "Shared/Fonts/menu"},
        {1, "de", "Images/title", true, "Shared/Images/titlede"},      // language variant wins
        {1, "fr", "Images/title", true, "Shared/Images/title"},
        {2, "de", "Images/title", true, "Shared/Images/titlede"},      // no tablet variant: the plain file
        {1, "de", "Images/hud", true, "iPhone/Images/hudde"},          // variant in the device folder
        {1, "en", "Images/hud", true, "iPhone/Images/hud"},
        {2, "de", "Images/hud", true, "iPad/Images/hud"},              // not shared: no marker
        {1, "de", "Images/none", true, "iPhone/Images/none"},
        {2, "de", "Images/panel.v2", true, "iPad/Images/panel.v2"},
    };
    for (const auto& c : cases) {
        // A new cache per row keeps one row's family and language from reaching the next.
        auto cache = Make(c.family, c.language);
        std::string got = c.texture ? cache->ResolveName<Texture2D>(c.name) : cache->ResolveName<SoundEffect>(c.name);
        EXPECT_EQ(got, c.resolved) << c.name << " family " << c.family << " language " << c.language;
    }
}

// Resolving the same title twice must log its absent variant once. Finding the text at the same
// place from the front and from the back proves a single occurrence; the button has a tablet
// variant and adds nothing to the search.
TEST_F(ContentCacheTest, AMissingTabletVariantIsSaidOnce) {
    auto cache = Make(2);
    testing::internal::CaptureStderr();
    EXPECT_EQ(cache->ResolveName<Texture2D>("Images/title"), "Shared/Images/titlede");
    EXPECT_EQ(cache->ResolveName<Texture2D>("Images/title"), "Shared/Images/titlede");
    EXPECT_EQ(cache->ResolveName<Texture2D>("Images/button"), "Shared/Images/button~hd");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Shared/Images/titlede~hd"), std::string::npos) << log;
    EXPECT_EQ(log.find("titlede~hd"), log.rfind("titlede~hd")) << log;
}

TEST_F(ContentCacheTest, AMissingRootKnowsNoFilesAndLooksInTheDeviceFolder) {
    DeviceInfo::Family = 1;
    ContentCache cache(&g_services, kRoot + "/absent");
    EXPECT_TRUE(cache.ContentNames.empty());
    // The button is found in the shared folder when the root exists. With an empty list it can't
    // be recognised as shared, so the name falls through to the device folder.
    EXPECT_EQ(cache.ResolveName<Texture2D>("Images/button"), "iPhone/Images/button");
    EXPECT_EQ(ContentCache::Pixel, nullptr);
}

TEST_F(ContentCacheTest, LoadsOncePerPriorityAndUnloadsOnePriority) {
    auto cache = Make(1);
    // The counter covers every cache in the process, so only its growth means anything here.
    int before = ContentCache::LoadCount;
    auto a = cache->Load<Note>("Images/button", CachePriority::Persistent);
    auto b = cache->Load<Note>("Images/button", CachePriority::Persistent);
    auto c = cache->Load<Note>("Images/button", CachePriority::Screen);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(a->Name, "Shared/Images/button");
    // Three calls, two loads: the second persistent request is answered from the cache, while the
    // screen priority keeps a copy of its own.
    EXPECT_EQ(ContentCache::LoadCount, before + 2);
    // The cached object is a Note, so asking for the same name as another type fails instead of
    // loading a second object.
    EXPECT_THROW(cache->Load<OtherNote>("Images/button"), Corbel::Framework::InvalidCastException);

    cache->Unload(CachePriority::Screen);
    // Without a priority the lookup finds the persistent object, which unloading the screen
    // priority has left alone.
    EXPECT_EQ(cache->Load<Note>("Images/button"), a);
    // The test still holds the old object through c, so its address can't be reused and a
    // different pointer really means a new load.
    EXPECT_NE(cache->Load<Note>("Images/button", CachePriority::Screen), c);

    int count = ContentCache::LoadCount;
    EXPECT_THROW(cache->Load<Note>("Images/missing"), Corbel::Framework::Content::ContentLoadException);
    // A load that fails isn't counted. The loader returned null and the cache turned that into an
    // exception.
    EXPECT_EQ(ContentCache::LoadCount, count);
    EXPECT_THROW(cache->Load<Note>("Images/button", CachePriority(3)), Corbel::Framework::KeyNotFoundException);
}

// A registered fragment is searched for inside the text that is asked about, not the reverse:
// "tree" occurs in "bigtree_02", so the whole asset line matches.
TEST_F(ContentCacheTest, RegisteredNameFragments) {
    auto cache = Make(1);
    EXPECT_FALSE(cache->HasName("anything"));
    cache->AddName("tree");
    EXPECT_TRUE(cache->HasName("<asset name=\"bigtree_02\"/>"));
    EXPECT_FALSE(cache->HasName("bush"));
}

}  // namespace

// The Note loader opens no files, so these exceptions come from the check of the name itself and
// not from a file that happens to be absent. Absolute paths and ".." as a path part are refused,
// with either kind of slash.
TEST_F(ContentCacheTest, NamesStayInsideTheContentFolder) {
    auto cache = Make(1);
    for (const char* name : {"/etc/hostname", "../secret", "Images/../../secret", "Images\\..\\..\\secret", ".."})
        EXPECT_THROW(cache->Load<Note>(name), Corbel::Framework::Content::ContentLoadException) << name;
    // Two dots within a longer part are an ordinary name, so the check has to compare whole path
    // parts and not search for "..".
    EXPECT_EQ(cache->Load<Note>("Images/..hud..")->Name, "iPhone/Images/..hud..");
}

TEST(ContentCacheListing, ALinkedFileIsListedUnderItsOwnName) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("content-links-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "Content/Shared/Images");
    std::ofstream(dir / "elsewhere.png") << "x";
    // The target lies outside the content folder and has another name; the listing must give the
    // link's path, not the path it leads to.
    fs::create_symlink(dir / "elsewhere.png", dir / "Content/Shared/Images/linked.png");
    EXPECT_EQ(ContentCache::ListContentFiles((dir / "Content").string()),
              std::vector<std::string>{(dir / "Content/Shared/Images/linked.png").string()});
    fs::remove_all(dir);
}

// A bundle whose shared folder is a link to the real one lists the real one's files under the link's name, and a
// link back to a folder the walk is inside is not followed: the list ends, each file in it once.
TEST(ContentCacheListing, LinkedFoldersAreFollowedAndALoopOfLinksEnds) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("content-folder-links-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "real/Engine");
    fs::create_directories(dir / "Content");
    std::ofstream(dir / "real/Engine/pixel.png") << "x";
    fs::create_directory_symlink(dir / "real", dir / "Content/Shared");
    // Closes the circle: Content/Shared/Engine/back leads to Content again, which a walk that
    // followed it would list without end.
    fs::create_directory_symlink(dir / "Content", dir / "real/Engine/back");
    // The relative target is read from the link's own folder, so this link points to itself and
    // can never be resolved. The walk has to pass over it and still list the image.
    fs::create_directory_symlink("loop", dir / "real/loop");
    EXPECT_EQ(ContentCache::ListContentFiles((dir / "Content").string()),
              std::vector<std::string>{(dir / "Content/Shared/Engine/pixel.png").string()});
    fs::remove_all(dir);
}

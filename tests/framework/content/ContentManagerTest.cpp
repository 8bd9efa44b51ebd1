/*
 * Loads textures, fonts, songs and small counted objects by name from a scratch folder, and checks
 * caching, file lookup, error messages and release. The tests write their own files, load them
 * without a suffix and inspect the result. Loaders reach the graphics device through the service
 * provider when an asset is loaded, not when the manager is built, so a test can swap in a missing
 * or double-resolution device. Failed loads are not cached, which lets a test mend a file and load
 * the same name again.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "framework/audio/Song.h"
#include "framework/audio/SoundEffect.h"
#include "framework/content/ContentLoaders.h"
#include "framework/content/ContentManager.h"
#include "framework/core/Exceptions.h"
#include "framework/graphics/IGraphicsDeviceService.h"
#include "framework/graphics/SpriteFont.h"
#include "framework/graphics/Texture2D.h"
#include "tests/framework/graphics/TestImages.h"

using namespace Corbel::Framework;
using namespace Corbel::Framework::Content;
using namespace Corbel::Framework::Graphics;

namespace {

// One object plays both the provider and the device service. A load can lack its device in two
// ways: the service is not offered at all, or it is offered but holds a null device.
class Services : public IServiceProvider, public IGraphicsDeviceService {
public:
    void* GetService(std::type_index type) const override {
        // The cast to the interface has to come before the conversion to void*: with two bases,
        // the interface part can lie at another address than the whole object, and the caller
        // casts the pointer straight back to the interface.
        if (withDeviceService && type == std::type_index(typeid(IGraphicsDeviceService)))
            return static_cast<IGraphicsDeviceService*>(const_cast<Services*>(this));
        return nullptr;
    }
    Graphics::GraphicsDevice* GraphicsDevice() const override { return device; }
    // Borrowed: the fixture or the running test owns the device.
    Graphics::GraphicsDevice* device = nullptr;
    bool withDeviceService = true;
};

struct Counted {
    std::string name;
};
// Counts runs of the loader, not calls of Load, so a cache hit leaves it unchanged.
int countedLoads = 0;
// Has no loader, so asking for this type has to fail whatever the name.
struct Unloadable {};

class ContentTest : public GLFixture {
protected:
    void SetUp() override {
        GLFixture::SetUp();
        ContentLoaders::RegisterAll();
        services.device = device.get();
        Folder();
        content = std::make_unique<ContentManager>(&services, dir);
        countedLoads = 0;
        // Loaders belong to the class rather than to one manager, and this one is registered again
        // for every test, so a repeated registration has to be accepted. The name "nothing" makes
        // it return null, as a loader without a result would.
        ContentManager::RegisterLoader<Counted>([](const std::string& name, ContentManager&) {
            ++countedLoads;
            return name == "nothing" ? nullptr : std::make_shared<Counted>(Counted{name});
        });
    }
    // Passes only if the call throws a load error whose message contains every given word. Other
    // exception types are not caught here and fail the test.
    void ExpectLoadError(const std::function<void()>& load, const std::vector<std::string>& words) {
        try {
            load();
            ADD_FAILURE() << "loaded";
        } catch (const ContentLoadException& e) {
            for (const auto& w : words) EXPECT_NE(std::string(e.what()).find(w), std::string::npos) << e.what();
        }
    }
    // Copies parts of a generated font under a new name. Separate flags for the double-resolution
    // image and data make it possible to leave half of the pair out, and overwriting lets a test
    // put a good file back over a damaged one.
    void CopyFont(const std::string& to, bool normal, bool hiresImage, bool hiresData) {
        const std::string from = std::string(ZELL_GENERATED_CONTENT) + "/Fonts/Sans16";
        auto copy = [&](const std::string& suffix) {
            std::filesystem::copy_file(from + suffix, dir + "/" + to + suffix,
                                       std::filesystem::copy_options::overwrite_existing);
        };
        // The comma operator keeps both copies under the one condition.
        if (normal) copy("_fontpage.png"), copy("_fontmetrics.bfont");
        if (hiresImage) copy("_fontpage@2x.png");
        if (hiresData) copy("_fontmetrics@2x.bfont");
    }
    // Declared before the manager, which keeps a pointer to it, and therefore destroyed after it.
    Services services;
    std::unique_ptr<ContentManager> content;
};

}  // namespace

TEST_F(ContentTest, CachesByNameAndChecksTheType) {
    auto first = content->Load<Counted>("hero");
    EXPECT_EQ(content->Load<Counted>("hero"), first);
    EXPECT_EQ(countedLoads, 1);
    // A cached name asked for as another type is an error that names both types, not a reason to
    // load again.
    ExpectLoadError([&] { content->Load<Texture2D>("hero"); }, {"'hero'", "Texture2D", "Counted"});
    EXPECT_EQ(content->Load<Counted>("hero"), first);  // the first object stays

    ExpectLoadError([&] { content->Load<Unloadable>("x"); }, {"Unloadable"});
    // A loader that returns null counts as a failed load, while an empty name is refused as a bad
    // argument.
    ExpectLoadError([&] { content->Load<Counted>("nothing"); }, {"'nothing'"});
    EXPECT_THROW(content->Load<Counted>(""), ArgumentNullException);
}

TEST_F(ContentTest, FindsTexturesByCandidateSuffix) {
    std::filesystem::create_directories(dir + "/Sprites");
    // The two ship images differ in width, 4 against 8, so the width tells which file was read.
    TestImages::WriteSolidPng(dir + "/Sprites/ship.png", 4, 4, {255, 0, 0, 255});
    TestImages::WriteJpeg(dir + "/Sprites/ship.jpg", 8, 8, {0, 0, 255});
    TestImages::WriteJpeg(dir + "/Sprites/sea.JPEG", 8, 8, {0, 0, 255});
    auto ship = content->Load<Texture2D>("Sprites\\ship");  // backslashes work as separators
    EXPECT_EQ(ship->Width(), 4);                              // .png comes before .jpg
    // The name is that of the file alone, without folder or suffix.
    EXPECT_EQ(ship->Name, "ship");
    EXPECT_EQ(content->Load<Texture2D>("Sprites/ship"), content->Load<Texture2D>("Sprites/ship"));
    EXPECT_EQ(content->Load<Texture2D>("Sprites/sea")->Width(), 8);
    // The search itself reports a miss with an empty string; the load error is raised further up.
    EXPECT_EQ(ContentLoaders::FindFile("Sprites/none", *content, ContentLoaders::ImageSuffixes), "");
}

TEST_F(ContentTest, MissingAndBadAssetsAreNotCached) {
    // The same name goes from missing to unreadable to good, and the last load could not succeed
    // if an earlier failure had been remembered. A file that was found but cannot be decoded is
    // named with its suffix.
    ExpectLoadError([&] { content->Load<Texture2D>("ghost"); }, {"ghost"});
    std::ofstream(dir + "/ghost.png") << "garbage";
    ExpectLoadError([&] { content->Load<Texture2D>("ghost"); }, {"ghost.png"});
    TestImages::WriteSolidPng(dir + "/ghost.png", 2, 2, {0, 0, 0, 255});
    EXPECT_EQ(content->Load<Texture2D>("ghost")->Width(), 2);
    ExpectLoadError([&] { content->Load<Audio::SoundEffect>("silence"); }, {"silence"});
}

TEST_F(ContentTest, AFoundMp3IsDecodedAsTheOtherSoundsAreAndADamagedOneIsALoadError) {
    SF_INFO info{};
    info.samplerate = 22050;
    info.channels = 1;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE* file = sf_open((dir + "/title.mp3").c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    // 22,050 samples at 22,050 Hz on one channel make one second of constant level.
    const std::vector<float> samples(22050, 0.25f);
    EXPECT_EQ(sf_writef_float(file, samples.data(), sf_count_t(samples.size())), sf_count_t(samples.size()));
    // Closing writes out what the encoder still holds, so the test cannot go on with a file that
    // failed to close.
    ASSERT_EQ(sf_close(file), 0);
    const auto song = content->Load<Media::Song>("title");
    // The path shows that the lookup settled on the .mp3 file, and the sample rate that its header
    // was really read.
    EXPECT_EQ(song->Effect().Path(), dir + "/title.mp3");
    EXPECT_EQ(song->Effect().Source()->DataFormat.SampleRate, 22050.0);
    std::ofstream(dir + "/broken.mp3") << "not a sound";
    ExpectLoadError([&] { content->Load<Media::Song>("broken"); }, {"broken.mp3"});
}

TEST_F(ContentTest, UnloadDisposesAndEmpties) {
    TestImages::WriteSolidPng(dir + "/a.png", 2, 2, {0, 0, 0, 255});
    auto a = content->Load<Texture2D>("a");
    content->Load<Counted>("c");
    // The root is fixed while assets are loaded, since cached names refer to files below it; after
    // Unload it may be set again.
    EXPECT_THROW(content->SetRootDirectory("elsewhere"), InvalidOperationException);
    content->Unload();
    // Unload disposes the texture although the test still holds it. The shared pointer keeps only
    // the object itself alive, so it can still be asked.
    EXPECT_TRUE(a->IsDisposed());
    content->Load<Counted>("c");
    EXPECT_EQ(countedLoads, 2);
    content->Unload();
    content->SetRootDirectory(dir);
    // The old texture is still held, so its address cannot be reused and the comparison really
    // proves a new object.
    EXPECT_NE(content->Load<Texture2D>("a"), a);

    content->Dispose();
    EXPECT_TRUE(content->IsDisposed());
    // A second Dispose does nothing, whereas loading, unloading and changing the root all throw
    // from then on.
    content->Dispose();
    EXPECT_THROW(content->Load<Counted>("c"), ObjectDisposedException);
    EXPECT_THROW(content->Unload(), ObjectDisposedException);
    EXPECT_THROW(content->SetRootDirectory(dir), ObjectDisposedException);
    EXPECT_THROW(ContentManager(nullptr), ArgumentNullException);
}

TEST_F(ContentTest, GraphicsDeviceMustBeAvailable) {
    TestImages::WriteSolidPng(dir + "/a.png", 2, 2, {0, 0, 0, 255});
    services.device = nullptr;
    EXPECT_THROW(content->Load<Texture2D>("a"), InvalidOperationException);
    services.withDeviceService = false;
    EXPECT_THROW(content->Load<Texture2D>("a"), InvalidOperationException);
    // There is no font of this name either, yet the error concerns the device: it is looked for
    // before the font files are.
    EXPECT_THROW(content->Load<SpriteFont>("a"), InvalidOperationException);
}

TEST_F(ContentTest, FontsAndTheirDoubleResolutionPair) {
    CopyFont("Body", true, true, true);
    auto normal = content->Load<SpriteFont>("Body");
    EXPECT_EQ(normal->FontScale(), 1.0f);
    // At normal resolution one display unit is one pixel.
    EXPECT_EQ(normal->Texture()->Width(), normal->Texture()->PixelWidth());
    const Vector2 size = normal->MeasureString("Race day");
    EXPECT_GT(size.X, 40);

    // A double-resolution device picks the pair at half scale; sizes stay in display units.
    auto retinaGl = Platform::GLContext::CreateHeadless(32, 32);
    // 640 x 960 pixels on a 320 x 480 display give a content scale of 2.
    auto retina = GraphicsDevice::Create(640, 960, 320, 480);
    ASSERT_EQ(retina->OrientationManager().ContentScale(), 2);
    services.device = retina.get();
    // A second manager is needed because the first has already cached the normal font under this
    // name.
    ContentManager hires(&services, dir);
    auto sharp = hires.Load<SpriteFont>("Body");
    EXPECT_EQ(sharp->FontScale(), 0.5f);
    // The page keeps its full pixel size here, unlike an ordinary double-resolution texture; the
    // font scale of 0.5 does the halving, and applying both would shrink the text twice.
    EXPECT_EQ(sharp->Texture()->Width(), sharp->Texture()->PixelWidth());
    // The width comes from a different metrics file, so a tenth of deviation is allowed.
    EXPECT_NEAR(sharp->MeasureString("Race day").X, size.X, size.X * 0.1f);

    // With no double-resolution files at all the normal font is used, but half a pair is an error,
    // even though the normal files are there.
    CopyFont("Plain", true, false, false);
    EXPECT_EQ(hires.Load<SpriteFont>("Plain")->FontScale(), 1.0f);
    CopyFont("OnlyImage", true, true, false);
    ExpectLoadError([&] { hires.Load<SpriteFont>("OnlyImage"); }, {"OnlyImage"});
    CopyFont("OnlyData", true, false, true);
    ExpectLoadError([&] { hires.Load<SpriteFont>("OnlyData"); }, {"OnlyData"});
    ExpectLoadError([&] { hires.Load<SpriteFont>("Absent"); }, {"Absent", "_fontpage.png"});
    // Put back before the local device is destroyed, so the provider is not left with a dangling
    // pointer.
    services.device = device.get();
}

TEST_F(ContentTest, ADoubleResolutionDisplayReadsTheDoubleResolutionFileWhereThereIsOne) {
    TestImages::WriteSolidPng(dir + "/ship.png", 16, 8, {255, 0, 0, 255});
    TestImages::WriteSolidPng(dir + "/ship@2x.png", 32, 16, {0, 255, 0, 255});
    TestImages::WriteSolidPng(dir + "/rock.png", 10, 6, {0, 0, 255, 255});
    // A normal display takes the plain file even though a double-resolution one lies beside it.
    EXPECT_EQ(content->Load<Texture2D>("ship")->Name, "ship");

    // Locals are destroyed in reverse order: textures and manager first, then the device, and this
    // context last.
    auto retinaGl = Platform::GLContext::CreateHeadless(32, 32);
    auto retina = GraphicsDevice::Create(640, 960, 320, 480);
    services.device = retina.get();
    ContentManager hires(&services, dir);
    auto ship = hires.Load<Texture2D>("ship");
    EXPECT_EQ(ship->Name, "ship@2x");
    EXPECT_EQ(ship->Width(), 16);  // the same size in display units, twice the pixels
    EXPECT_EQ(ship->Height(), 8);
    EXPECT_EQ(ship->PixelWidth(), 32);
    auto rock = hires.Load<Texture2D>("rock");  // no double-resolution file: the plain one
    EXPECT_EQ(rock->Name, "rock");
    EXPECT_EQ(rock->Width(), 10);
    EXPECT_EQ(hires.Load<Texture2D>("ship@2x")->Name, "ship@2x");  // named itself: no second marker
    ExpectLoadError([&] { hires.Load<Texture2D>("ghost"); }, {"ghost"});
    services.device = device.get();
}

TEST_F(ContentTest, AssetNamesStayInsideTheRoot) {
    // A whole component of two dots is refused wherever it stands and with either separator, even
    // where the path would lead back inside, as "a/.." does. Absolute paths are refused too.
    for (const char* name : {"/etc/hostname", "../outside", "a/../../outside", "a\\..\\outside", "..", "a/.."})
        ExpectLoadError([&] { content->Load<Counted>(name); }, {name});
    // The names are turned down before the loader runs.
    EXPECT_EQ(countedLoads, 0);
    // Two dots within a longer component are ordinary characters.
    for (const char* name : {"a..b", "..a/b", "a/b.."}) EXPECT_EQ(content->Load<Counted>(name)->name, name);
}

// A page wider than the texture limit is stored halved; its glyph rectangles still count texels of the page.
TEST_F(ContentTest, AGlyphPageWiderThanTheLimitMapsThroughItsDecodedSize) {
    CopyFont("Wide", true, false, false);
    // Replaces only the page image; the copied metrics stay, so the font still loads.
    TestImages::WriteSolidPng(dir + "/Wide_fontpage.png", 2048, 64, {255, 255, 255, 255});
    auto font = content->Load<SpriteFont>("Wide");
    const Texture2D& page = *font->Texture();
    EXPECT_EQ(page.PixelWidth(), 1024);
    EXPECT_EQ(page.Width(), 2048);
    EXPECT_EQ(page.Height(), 64);
    // 2000 / 2048 is about 0.98, still on the page. Dividing by the stored width of 1024 would
    // give about 1.95, beyond its edge.
    EXPECT_FLOAT_EQ(page.TexCoordScaleU() * 2000.0f, 2000.0f / 2048.0f);  // texel 2000 of the page
    EXPECT_FLOAT_EQ(page.TexCoordScaleV() * 32.0f, 32.0f / 64.0f);
}

TEST_F(ContentTest, BadFontFilesPropagateAndAreNotCached) {
    CopyFont("Broken", true, false, false);
    // Eight bytes replace the whole metrics file, and the error has to name that file rather than
    // just the font.
    std::ofstream(dir + "/Broken_fontmetrics.bfont", std::ios::binary | std::ios::trunc) << "CrblFonX";
    ExpectLoadError([&] { content->Load<SpriteFont>("Broken"); }, {"Broken_fontmetrics.bfont"});
    CopyFont("Broken", true, false, false);
    EXPECT_NE(content->Load<SpriteFont>("Broken"), nullptr);
    std::filesystem::remove(dir + "/Broken_fontmetrics.bfont");
    CopyFont("NoData", false, false, false);
    // A page image without metrics is not a font, so this load fails as well.
    TestImages::WriteSolidPng(dir + "/NoData_fontpage.png", 2, 2, {0, 0, 0, 255});
    ExpectLoadError([&] { content->Load<SpriteFont>("NoData"); }, {"NoData"});
}

#pragma once
// A headless GL device, a content folder written at test time with the engine's shared images and
// debug font, and a content cache and sprite batch over them: made for each test, or once for a suite.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Content/ContentCache.h"
#include "engine/Display/Screen.h"
#include "engine/Platform/DeviceInfo.h"
#include "framework/content/ContentLoaders.h"
#include "framework/content/IServiceProvider.h"
#include "framework/graphics/GraphicsDevice.h"
#include "framework/graphics/IGraphicsDeviceService.h"
#include "framework/graphics/SpriteBatch.h"
#include "platform/host/GLContext.h"

namespace EngineTest {

class Services : public Corbel::Framework::IServiceProvider, public Corbel::Framework::Graphics::IGraphicsDeviceService {
public:
    void* GetService(std::type_index type) const override {
        if (type == std::type_index(typeid(Corbel::Framework::Graphics::IGraphicsDeviceService))) {
            return static_cast<Corbel::Framework::Graphics::IGraphicsDeviceService*>(const_cast<Services*>(this));
        }
        return nullptr;
    }
    Corbel::Framework::Graphics::GraphicsDevice* GraphicsDevice() const override { return device; }
    Corbel::Framework::Graphics::GraphicsDevice* device = nullptr;
};

// One quad the sprite batch has queued, by its corners in screen units.
struct QueuedQuad {
    float left, top, right, bottom;
    float CentreX() const { return (left + right) / 2.0f; }
    float CentreY() const { return (top + bottom) / 2.0f; }
    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
};

// The headless GL context and device, a content folder written at test time with the engine's shared images and
// debug font (more with WriteImage), and the content cache over it once OpenCache has run.
struct EngineContent {
    static constexpr int ScreenWidth = 480;
    static constexpr int ScreenHeight = 320;

    // The engine's globals as every test starts with them.
    static void ResetGlobals() {
        Corbel::Framework::Content::ContentLoaders::RegisterAll();
        Quenby::Platform::DeviceInfo::Family = Quenby::Platform::DeviceInfo::FamilyPhone;
        Quenby::Platform::DeviceInfo::DisplayScale = 1.0f;
        Quenby::Platform::DeviceInfo::PerformanceFactor = 1.0f;
        Quenby::Display::Screen::SetResolution(ScreenWidth, ScreenHeight);
    }

    explicit EngineContent(const std::string& name) {
        gl = Platform::GLContext::CreateHeadless(ScreenWidth, ScreenHeight);
        device = Corbel::Framework::Graphics::GraphicsDevice::Create(ScreenWidth, ScreenHeight, ScreenWidth,
                                                                     ScreenHeight);
        services.device = device.get();
        ResetGlobals();
        root = (std::filesystem::temp_directory_path() /
                ("zell-enginedisplay-" + name + "-" + std::to_string(::getpid())))
                   .string();
        std::filesystem::remove_all(root);
        WriteImage("Shared/Engine/pixel", 1, 1, {255, 255, 255, 255});
        WriteImage("Shared/Engine/line", 512, 2, {255, 255, 255, 255});
        WriteImage("Shared/Engine/marker_small", 5, 5, {255, 255, 255, 255});
        WriteImage("Shared/Engine/marker_large", 10, 10, {255, 255, 255, 255});
        const std::string font = std::string(ZELL_GENERATED_CONTENT) + "/Fonts/Sans16";
        std::filesystem::create_directories(root + "/Shared/Fonts");
        for (const char* suffix : {"_fontpage.png", "_fontmetrics.bfont"}) {
            std::filesystem::copy_file(font + suffix, root + "/Shared/Fonts/debug" + suffix,
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }

    ~EngineContent() {
        cache.reset();
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }

    EngineContent(const EngineContent&) = delete;
    EngineContent& operator=(const EngineContent&) = delete;

    void OpenCache() { cache = std::make_unique<Quenby::Content::ContentCache>(&services, root); }

    // A solid image at root/<name>.png; names under "iPhone/" load by their plain name.
    void WriteImage(const std::string& name, int w, int h, std::array<uint8_t, 4> rgba) {
        const std::string path = root + "/" + name + ".png";
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
        for (size_t i = 0; i < pixels.size(); i += 4) {
            std::copy(rgba.begin(), rgba.end(), pixels.begin() + static_cast<std::ptrdiff_t>(i));
        }
        std::string error;
        ASSERT_TRUE(Platform::WritePng(path, w, h, pixels, &error)) << error;
    }

    std::unique_ptr<Platform::GLContext> gl;
    std::unique_ptr<Corbel::Framework::Graphics::GraphicsDevice> device;
    Services services;
    std::string root;
    std::unique_ptr<Quenby::Content::ContentCache> cache;
};

// The quads the batch has queued since its last flush (it flushes on a texture or tint change and at End).
inline std::vector<QueuedQuad> QueuedQuads(const Corbel::Framework::Graphics::SpriteBatch& batch) {
    std::vector<QueuedQuad> quads;
    for (int i = 0; i < batch.QuadCount(); ++i) {
        const auto& q = batch.Quads()[i];
        const float xs[] = {q.V0.X, q.V1.X, q.V2.X, q.V3.X};
        const float ys[] = {q.V0.Y, q.V1.Y, q.V2.Y, q.V3.Y};
        QueuedQuad out{xs[0], ys[0], xs[0], ys[0]};
        for (int k = 1; k < 4; ++k) {
            out.left = std::min(out.left, xs[k]);
            out.right = std::max(out.right, xs[k]);
            out.top = std::min(out.top, ys[k]);
            out.bottom = std::max(out.bottom, ys[k]);
        }
        quads.push_back(out);
    }
    return quads;
}

// The content made again for each test, under the test's own name, and a sprite batch over it.
class EngineContentFixture : public ::testing::Test, protected EngineContent {
protected:
    EngineContentFixture() : EngineContent(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}

    void SetUp() override {
        WriteContent();
        OpenCache();
        batch = std::make_unique<Corbel::Framework::Graphics::SpriteBatch>(device.get());
    }

    void TearDown() override { batch.reset(); }

    // Images a test needs before the cache lists the content folder.
    virtual void WriteContent() {}

    std::vector<QueuedQuad> Queued() const { return QueuedQuads(*batch); }

    // RGBA of the last drawn frame at (x, y), y downwards.
    std::array<int, 4> PixelAt(int x, int y) const {
        const std::vector<uint8_t> pixels = gl->ReadPixels();
        const size_t i = (static_cast<size_t>(y) * ScreenWidth + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }

    std::unique_ptr<Corbel::Framework::Graphics::SpriteBatch> batch;
};

}  // namespace EngineTest

/*
 * Sets up what a scene test loads from and draws with: a headless GL context, a device, a
 * temporary folder of pictures, and a content cache and sprite batch over them. The constructor
 * makes the device and writes the basic pictures, a test may add its own, and Open then creates
 * the cache and the batch. The cache reaches the device through a small service provider. The
 * device settings and the screen size are static, so they apply to the whole process and stay set
 * afterwards.
 */
#pragma once
// A headless GL device and a content folder written at test time, with a content cache over it.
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

namespace SceneTest {

// Offers a single service, itself as the graphics device service; any other type gets null.
class DeviceServices : public Corbel::Framework::IServiceProvider,
                       public Corbel::Framework::Graphics::IGraphicsDeviceService {
public:
    void* GetService(std::type_index type) const override {
        // The result travels as a void pointer, so it must first become the very interface asked
        // for: with two base classes, the address of the second can differ from that of the
        // object.
        if (type == std::type_index(typeid(Corbel::Framework::Graphics::IGraphicsDeviceService)))
            return static_cast<Corbel::Framework::Graphics::IGraphicsDeviceService*>(const_cast<DeviceServices*>(this));
        return nullptr;
    }
    Corbel::Framework::Graphics::GraphicsDevice* GraphicsDevice() const override { return device; }
    // Borrowed from the SceneContent that owns the device, and null until its constructor sets it.
    Corbel::Framework::Graphics::GraphicsDevice* device = nullptr;
};

class SceneContent {
public:
    SceneContent(int width, int height, const std::string& name) {
        gl = Platform::GLContext::CreateHeadless(width, height);
        device = Corbel::Framework::Graphics::GraphicsDevice::Create(width, height, width, height);
        services.device = device.get();
        Corbel::Framework::Content::ContentLoaders::RegisterAll();
        Quenby::Platform::DeviceInfo::Family = Quenby::Platform::DeviceInfo::FamilyPhone;
        Quenby::Platform::DeviceInfo::DisplayScale = 1.0f;
        Quenby::Platform::DeviceInfo::PerformanceFactor = 1.0f;
        Quenby::Display::Screen::SetResolution(width, height);
        root = (std::filesystem::temp_directory_path() / ("zell-scene-" + name + "-" + std::to_string(::getpid()))).string();
        // Files left under the same name by an earlier run would otherwise be listed with the new
        // ones.
        std::filesystem::remove_all(root);
        WriteImage("Engine/pixel", 1, 1, {255, 255, 255, 255});
        WriteImage("Engine/line", 512, 2, {255, 255, 255, 255});
        WriteImage("Engine/marker_small", 5, 5, {255, 255, 255, 255});
        WriteImage("Engine/marker_large", 10, 10, {255, 255, 255, 255});
    }
    // The batch and the cache go while the device, the services and the folder still exist. The
    // error code form of the removal doesn't throw, which a destructor must not do.
    ~SceneContent() {
        batch.reset();
        cache.reset();
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }

    // An image at Shared/<name>.png from a function of (x, y), before Open lists the folder.
    template <typename Pixel>
    void WriteShape(const std::string& name, int w, int h, Pixel&& pixel) {
        const std::string path = root + "/Shared/" + name + ".png";
        // The name may hold folders of its own, as "Engine/pixel" does, so the parent is created
        // for each picture.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Rows follow one another from the top: in a picture 5 wide, pixel (2, 1) starts
                // at byte (1 * 5 + 2) * 4 = 28.
                const std::array<uint8_t, 4> p = pixel(x, y);
                std::copy(p.begin(), p.end(), rgba.begin() + (static_cast<size_t>(y) * w + x) * 4);
            }
        std::string error;
        EXPECT_TRUE(Platform::WritePng(path, w, h, rgba, &error)) << error;
    }
    void WriteImage(const std::string& name, int w, int h, std::array<uint8_t, 4> colour) {
        WriteShape(name, w, h, [&](int, int) { return colour; });
    }

    // The cache and the batch are null until this is called.
    void Open() {
        cache = std::make_unique<Quenby::Content::ContentCache>(&services, root);
        batch = std::make_unique<Corbel::Framework::Graphics::SpriteBatch>(device.get());
    }

    // Members are destroyed from the last to the first, so the context outlives the device, and
    // the device outlives whatever was made from it.
    std::unique_ptr<Platform::GLContext> gl;
    std::unique_ptr<Corbel::Framework::Graphics::GraphicsDevice> device;
    DeviceServices services;
    std::string root;
    std::unique_ptr<Quenby::Content::ContentCache> cache;
    std::unique_ptr<Corbel::Framework::Graphics::SpriteBatch> batch;
};

}  // namespace SceneTest

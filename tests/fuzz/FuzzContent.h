#pragma once
// A headless GL device and a content folder with a few small images, and a content cache over it: what the
// readers of engine and level files load their textures through. Made once per fuzz process.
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
#include "platform/host/GLContext.h"
#include "tests/fuzz/FuzzSupport.h"

namespace ZellFuzz {

class DeviceServices : public Corbel::Framework::IServiceProvider,
                       public Corbel::Framework::Graphics::IGraphicsDeviceService {
public:
    void* GetService(std::type_index type) const override {
        if (type == std::type_index(typeid(Corbel::Framework::Graphics::IGraphicsDeviceService)))
            return static_cast<Corbel::Framework::Graphics::IGraphicsDeviceService*>(const_cast<DeviceServices*>(this));
        return nullptr;
    }
    Corbel::Framework::Graphics::GraphicsDevice* GraphicsDevice() const override { return device; }
    Corbel::Framework::Graphics::GraphicsDevice* device = nullptr;
};

struct Content {
    // Images (name, no extension; width x height pixels) written under <root>/<folder>/ before the cache lists
    // the folder.
    explicit Content(const std::vector<std::string>& images, const std::string& folder = "Shared", int width = 8,
                     int height = 8) {
        gl = Platform::GLContext::CreateHeadless(64, 64);
        device = Corbel::Framework::Graphics::GraphicsDevice::Create(480, 320, 480, 320);
        services.device = device.get();
        Corbel::Framework::Content::ContentLoaders::RegisterAll();
        Quenby::Platform::DeviceInfo::Family = Quenby::Platform::DeviceInfo::FamilyPhone;
        Quenby::Platform::DeviceInfo::DisplayScale = 1.0f;
        Quenby::Platform::DeviceInfo::PerformanceFactor = 1.0f;
        Quenby::Display::Screen::SetResolution(480, 320);
        root = Scratch() + "/content";
        std::filesystem::create_directories(root);
        std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4, 200);
        for (const auto& name : images) {
            std::string path = root + "/" + folder + "/" + name + ".png";
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            Platform::WritePng(path, width, height, rgba, nullptr);
        }
        cache = std::make_unique<Quenby::Content::ContentCache>(&services, root);
    }

    std::unique_ptr<Platform::GLContext> gl;
    std::unique_ptr<Corbel::Framework::Graphics::GraphicsDevice> device;
    DeviceServices services;
    std::string root;
    std::unique_ptr<Quenby::Content::ContentCache> cache;
};

}  // namespace ZellFuzz

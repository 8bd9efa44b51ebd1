/*
 * One object serves as both the provider and the single service it offers: a lookup for the
 * graphics device service leads back to the object itself.
 */
#pragma once
// The demo scenes' service provider: it hands their content loaders the graphics device.
#include <typeindex>

#include "framework/content/IServiceProvider.h"
#include "framework/graphics/IGraphicsDeviceService.h"

namespace ZellCore::Demo {

class DemoDeviceServices : public Corbel::Framework::IServiceProvider,
                           public Corbel::Framework::Graphics::IGraphicsDeviceService {
public:
    explicit DemoDeviceServices(Corbel::Framework::Graphics::GraphicsDevice* device = nullptr) : device(device) {}
    void* GetService(std::type_index type) const override {
        if (type != std::type_index(typeid(Corbel::Framework::Graphics::IGraphicsDeviceService))) return nullptr;
        // With two base classes the interface can sit at another address than the object, so the
        // cast comes before the conversion to void*.
        return static_cast<Corbel::Framework::Graphics::IGraphicsDeviceService*>(
            const_cast<DemoDeviceServices*>(this));
    }
    Corbel::Framework::Graphics::GraphicsDevice* GraphicsDevice() const override { return device; }

    Corbel::Framework::Graphics::GraphicsDevice* device;
};

}  // namespace ZellCore::Demo

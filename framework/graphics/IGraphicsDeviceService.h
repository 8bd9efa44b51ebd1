#pragma once
// The service through which content loaders find the graphics device.
namespace Corbel::Framework::Graphics {

class GraphicsDevice;

class IGraphicsDeviceService {
public:
    virtual ~IGraphicsDeviceService() = default;
    // Null until the device exists.
    virtual Graphics::GraphicsDevice* GraphicsDevice() const = 0;
};

}  // namespace Corbel::Framework::Graphics

#pragma once
// Scenes of the demo game. Each scene lives in its own file and is listed in DemoSceneList.cpp.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/GraphicsDevice.h"
#include "framework/host/GameTime.h"

namespace ZellCore::Demo {

class DemoScene {
public:
    virtual ~DemoScene() = default;
    virtual void Update(const Corbel::Framework::GameTime& time) {}
    // Called with the device's projection applied; the screen is cleared before the first scene draws.
    virtual void Draw(Corbel::Framework::Graphics::GraphicsDevice& device, const Corbel::Framework::GameTime& time) = 0;
};

struct DemoSceneEntry {
    std::string Name;
    int Order;  // lower draws first
    std::function<std::unique_ptr<DemoScene>()> Create;
};

// Every scene, from DemoSceneList.cpp.
std::vector<DemoSceneEntry> DemoScenes();

std::unique_ptr<DemoScene> MakeRectanglesScene();

// Fills a rectangle in logical units with a colour through the current projection.
void FillRectangle(float x, float y, float width, float height, float r, float g, float b, float a = 1.0f);

}  // namespace ZellCore::Demo

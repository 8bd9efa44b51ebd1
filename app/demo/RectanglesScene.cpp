// Animated rectangles: a bar sweeping across the screen and a marker in each corner.
#include <cmath>

#include "app/demo/DemoScene.h"

namespace ZellCore::Demo {
namespace {

class RectanglesScene : public DemoScene {
public:
    void Update(const Corbel::Framework::GameTime& time) override { seconds_ = time.TotalGameTime.TotalSeconds(); }

    void Draw(Corbel::Framework::Graphics::GraphicsDevice& device, const Corbel::Framework::GameTime&) override {
        float w = float(device.Viewport().Width), h = float(device.Viewport().Height);
        float phase = float(std::fmod(seconds_ * 0.5, 1.0));
        FillRectangle(phase * (w - 40), h * 0.5f - 20, 40, 40, 0.95f, 0.75f, 0.2f);
        FillRectangle(0, h - 8, w * phase, 8, 0.3f, 0.8f, 0.4f);
        // Top-left red, top-right green, bottom-left blue: shows which way up the frame is.
        FillRectangle(0, 0, 24, 24, 1, 0, 0);
        FillRectangle(w - 24, 0, 24, 24, 0, 1, 0);
        FillRectangle(0, h - 32, 24, 24, 0, 0, 1);
    }

private:
    double seconds_ = 0;
};

}  // namespace

std::unique_ptr<DemoScene> MakeRectanglesScene() { return std::make_unique<RectanglesScene>(); }
}  // namespace ZellCore::Demo

#pragma once

#include <string>
#include <vector>

#include "engine/Components/Activatable.h"
#include "engine/Display/ColorGradient.h"
#include "engine/Utilities/Data/Pair.h"
#include "framework/math/Rectangle.h"

namespace Corbel::Framework::Graphics {
class SpriteBatch;
class GraphicsDevice;
}  // namespace Corbel::Framework::Graphics
namespace Quenby::Utilities {
class GameClock;
}

namespace Quenby::Display {

class Camera;

// A level's vertical colour gradient: clears to the colour at the camera's height and, on fast
// devices, draws horizontal bands of the gradient that follow the camera.
class GradientBackground : public Components::Activatable {
public:
    using Rectangle = Corbel::Framework::Rectangle;
    using Color = Corbel::Framework::Color;
    using Band = Utilities::Data::Pair<Rectangle, Color>;

    // Appended to the level name to find its gradient file.
    static constexpr const char* FileSuffix = "_background.xml";
    // Bands are made only where a view of a level can reach: y within this distance of 0 (a level's
    // scenery spans y from -10000 to 10000). The clear colour follows the whole gradient.
    static constexpr float BandReach = 65536.0f;

    GradientBackground();

    void Load(const std::string& levelName);
    void BuildBands();
    void Update(const Utilities::GameClock* clock, const Camera& camera);
    void Draw(Corbel::Framework::Graphics::SpriteBatch& batch, Corbel::Framework::Graphics::GraphicsDevice& device);

    ColorGradient& GetGradient() { return gradient; }
    const std::vector<Band>& GetBands() const { return bands; }
    bool BandsEnabled() const { return bandsEnabled; }
    float GetOffset() const { return offset; }
    float GetCurrentPosition() const { return currentPosition; }
    int GetFirstBand() const { return firstBand; }
    int GetLastBand() const { return lastBand; }
    int GetBandHeight() const { return bandHeight; }
    Color GetClearColor() const;

private:
    ColorGradient gradient;
    std::vector<Band> bands;
    bool bandsEnabled = false;
    float offset = 0.0f;
    float currentPosition = 0.0f;
    int firstBand = 0;
    int lastBand = 0;
    int bandHeight = 0;
    float zoom = 1.0f;
};

}  // namespace Quenby::Display

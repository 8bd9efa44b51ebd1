#pragma once
// Sparkles on a circle around a centre, turning at 0.2 radians a second: the title's logo ring and the
// results panel's.
#include <vector>

#include "engine/Display/QBAsset.h"
#include "framework/math/Vector2.h"

namespace Corbel::Framework::Graphics {
class SpriteBatch;
}
namespace Quenby::Content {
class ContentCache;
}
namespace Quenby::Utilities {
class GameClock;
}

namespace ZellCore::Screens {

class SparkleRing {
public:
    static constexpr const char* SparkleTexture = "UI/sparkle";

    // count sparkles at equal angles on a circle of radius 200 / display scale, each at a random scale
    // from 1 to 1.5.
    SparkleRing(Corbel::Framework::Vector2 centre, int count);
    void LoadContent(Quenby::Content::ContentCache& content);
    void Update(const Quenby::Utilities::GameClock& clock);
    void Draw(Corbel::Framework::Graphics::SpriteBatch& batch) const;

    Corbel::Framework::Vector2 GetCentre() const { return centre; }
    void SetCentre(Corbel::Framework::Vector2 c) { centre = c; }
    const std::vector<Quenby::Display::QBAsset>& Sparkles() const { return sparkles; }

private:
    std::vector<Quenby::Display::QBAsset> sparkles;
    float radius;
    Corbel::Framework::Vector2 centre;
};

}  // namespace ZellCore::Screens

#pragma once
// The step-by-step overlay a level may carry: the pictures named by the level's step list, shown one at a
// time over the race, each dismissed by the button (or Enter). Shown once per player: after the last step
// the store remembers it; never in a two-player race. A list that cannot be read, or a picture that cannot
// be loaded, is logged and left out; with no steps the overlay is complete at once.
#include <memory>
#include <string>
#include <vector>

#include "engine/Components/Activatable.h"
#include "engine/Display/QBAsset.h"
#include "framework/math/Vector2.h"

namespace Corbel::Framework::Graphics {
class SpriteBatch;
class Texture2D;
}  // namespace Corbel::Framework::Graphics
namespace Quenby::Content {
class ContentCache;
}
namespace Quenby::Input {
class InputState;
}
namespace Quenby::UI {
class RectWidget;
}
namespace Quenby::Utilities {
class GameClock;
}

namespace ZellCore::Content {

class XmlLayoutLoader : public Quenby::Components::Activatable {
public:
    using Vector2 = Corbel::Framework::Vector2;

    static constexpr const char* ClickSound = "click";

    // levelPath is the level's folder; the list is its step file.
    explicit XmlLayoutLoader(const std::string& levelPath);
    ~XmlLayoutLoader() override;

    void Build(Quenby::Content::ContentCache& content);
    void Activate() override;
    void Advance();
    void Update(const Quenby::Utilities::GameClock& clock, Quenby::Input::InputState& input);
    void Draw(Corbel::Framework::Graphics::SpriteBatch& batch) const;
    bool IsComplete() const { return Step >= StepCount(); }
    int StepCount() const { return static_cast<int>(StepImages.size()); }

    bool GetHasLayout() const { return HasLayout; }
    void SetHasLayout(bool v) { HasLayout = v; }
    bool GetDone() const { return Done; }
    void SetDone(bool v) { Done = v; }
    // The overlay is to be shown now.
    bool ShouldShow() const { return HasLayout && !Done; }

    std::string LayoutPath;
    std::string SeenKey;
    Quenby::Display::QBAsset Background;
    std::vector<std::shared_ptr<Corbel::Framework::Graphics::Texture2D>> StepImages;
    std::vector<Vector2> StepOrigins;
    std::shared_ptr<Quenby::UI::RectWidget> NextButton;
    int Step = 0;
    float CentreX = 0.0f, CentreY = 0.0f;
    bool HasLayout = false;
    bool Done = false;
};

}  // namespace ZellCore::Content

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Display/QBAsset.h"
#include "engine/Utilities/RectangleF.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/SpriteFont.h"
#include "framework/math/Vector2.h"

namespace Quenby::Content {
class ContentCache;
}
namespace Quenby::Utilities {
class GameClock;
}

namespace ZellCore::UI {

// A banner that slides down from above the screen and back up: the title over the text. The text is
// wrapped to the banner's width beside the icon when the toast is loaded; the banner holds the title and one
// line, and grows by half its height for each further line, so its rim and the room between its lines stay
// as they are.
class Toast {
public:
    using Vector2 = Corbel::Framework::Vector2;
    using SpriteBatch = Corbel::Framework::Graphics::SpriteBatch;
    using SpriteFont = Corbel::Framework::Graphics::SpriteFont;

    Toast(std::string title, std::string text, std::string iconName, std::string soundName);
    virtual ~Toast() = default;

    virtual void Draw(SpriteBatch& batch);
    virtual void Update(const Quenby::Utilities::GameClock& clock);
    virtual bool IsReadyToClose() const;
    virtual void PlaceAssets();
    // Shows the banner no lower than `bottom` (screen units): smaller, down to MinimumScale, where at its size it
    // would reach below; at its size otherwise.
    void FitAbove(float bottom);
    static constexpr float MinimumScale = 0.5f;
    float GetScale() const { return scale; }

    void Load(Quenby::Content::ContentCache& cache, std::shared_ptr<SpriteFont> font,
              const std::string& backgroundTextureName, const std::string& defaultSoundName);
    void Start();
    void BeginClose();
    bool IsShown() const;
    bool IsFinished() const;
    // Wholly above the screen or wholly shown: not part-way through a slide.
    bool IsAtRest() const;

    Vector2 GetHiddenPosition() const { return hiddenPosition; }
    Vector2 GetShownPosition() const { return shownPosition; }
    const Quenby::Display::QBAsset& GetBackground() const { return background; }
    const Quenby::Display::QBAsset& GetIcon() const { return icon; }
    // The text's lines as wrapped at loading, and the width they were wrapped to.
    const std::vector<std::string>& GetLines() const { return lines; }
    // Where the title and then each line are drawn now, each as wide as its text and a line high (screen units).
    std::vector<Quenby::Utilities::RectangleF> TextBounds() const;
    // Where the banner is drawn now.
    Quenby::Utilities::RectangleF PlateBounds() const;
    float GetWrapWidth() const { return wrapWidth; }
    const std::shared_ptr<SpriteFont>& GetFont() const { return font; }

    std::string Text;
    std::string Title;
    std::string IconName;
    std::string SoundName;
    Vector2 Position{0.0f, 0.0f};
    bool IsShowing = false;
    bool IsClosing = false;
    float SlideDuration = 1.0f;
    int Margin = 0;
    int IconInset;

protected:
    friend class ToastQueue;

    Quenby::Display::QBAsset background;
    Quenby::Display::QBAsset icon;
    std::shared_ptr<SpriteFont> font;
    Vector2 hiddenPosition{0.0f, 0.0f};
    Vector2 shownPosition{0.0f, 0.0f};
    Vector2 iconOffset{0.0f, 0.0f};
    Vector2 lineOffset{0.0f, 0.0f};
    std::vector<std::string> lines;
    float wrapWidth = 0.0f;
    float timer = 0.0f;

private:
    // Places the banner, its icon and its lines at this share of their size.
    void Arrange(float share);
    // Where the title (0) and the lines (1 on) are centred now.
    Vector2 LineCentre(size_t index) const;
    double height = 0.0;  // the banner's height at full size
    float scale = 1.0f;
    float lineHeight = 0.0f;
};

// A toast that stays fully shown for a hold time before it closes.
class AchievementToast : public Toast {
public:
    AchievementToast(std::string title, std::string text, float holdSeconds, std::string iconName);

    void Update(const Quenby::Utilities::GameClock& clock) override;
    bool IsReadyToClose() const override;

    float HoldTime;
    float ShownTime = 0.0f;
};

}  // namespace ZellCore::UI

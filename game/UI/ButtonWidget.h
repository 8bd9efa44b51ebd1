#pragma once
// The game's buttons, engine widgets with a few additions. ButtonWidget can be disabled: it then never
// clicks, answers a tap with the refusal sound and (in the kinds below) draws its overlay. ButtonWidgetB is
// the level button with its label, stars and rating icon, and a lock for two-player matches that answers a
// tap with an alert instead of the click. ButtonWidgetC is the world button with its fixed decoration;
// Caption a round button with a picture on top. Every texture loads at content priority 2 and is centred.
#include <functional>
#include <memory>
#include <string>

#include "content/ContentNames.h"
#include "engine/Display/QBAsset.h"
#include "engine/Utilities/RectangleF.h"
#include "engine/UI/Widget.h"

namespace Quenby::UI {

class ButtonWidget : public RectWidget {
public:
    static constexpr const char* RefusalSound = "refuse";

    ButtonWidget(Vector2 position, std::string textureName, WidgetCallback callback, std::string overlayTextureName);
    ButtonWidget(float fx, float fy, std::string textureName, WidgetCallback callback, std::string overlayTextureName);

    bool IsPressed() const override;
    bool TakesClicks() const override { return !disabled; }
    void OnIgnoredTap() override;
    // The overlay (when named), then the button's own texture.
    void SetTexture(Content::ContentCache& cache) override;

    void Disable() { disabled = true; }
    void Enable() { disabled = false; }
    bool IsDisabled() const { return disabled; }
    void SetDisabled(bool value) { disabled = value; }
    const std::string& OverlayTextureName() const { return overlayTextureName; }
    // Where the overlay is drawn; empty before the content is loaded.
    Quenby::Utilities::RectangleF OverlayBounds() const;

protected:
    // The overlay at the button's place, tinted while pressed.
    void DrawOverlay(SpriteBatch& batch) const;

    std::string overlayTextureName;
    std::shared_ptr<Texture2D> overlayTexture;
    Vector2 overlayOrigin{0.0f, 0.0f};
    bool disabled = false;
};

}  // namespace Quenby::UI

namespace ZellCore::UI {

class ButtonWidgetB : public Quenby::UI::ButtonWidget {
public:
    static constexpr const char* StarTexture = ContentNames::LevelBadgeStar;
    static constexpr const char* LockedTitle = "Level not open";
    static constexpr const char* LockedMessage = " has not opened this level yet.";
    static constexpr const char* LockedButton = "Right";
    // Put in front of the locked message: the two-player session's text for the other player.
    static inline std::function<std::string()> OpponentText = [] { return std::string("Your opponent"); };

    ButtonWidgetB(float fx, float fy, std::string textureName, Quenby::UI::WidgetCallback callback,
                  std::string overlayTextureName, std::string label, int starCount, int iconIndex);

    using Widget::Draw;
    void Draw(SpriteBatch& batch, SpriteEffects effects, float alpha) override;
    // The click, unless locked; locked, the alert that the other player has not opened the level.
    void RaiseClick() override;
    void SetTexture(Quenby::Content::ContentCache& cache) override;

    void Lock() { locked = true; }
    bool IsLocked() const { return locked; }
    void SetLocked(bool value) { locked = value; }
    const std::string& Label() const { return label; }
    int StarCount() const { return starCount; }
    int IconIndex() const { return iconIndex; }
    // Where star i is drawn, from the button's position, and the area it covers there.
    static Vector2 StarOffset(int i);
    Quenby::Utilities::RectangleF StarBounds(int i) const;

private:
    std::shared_ptr<Texture2D> starTexture;
    std::string label;
    int starCount;
    int iconIndex;
    bool locked = false;
};

class ButtonWidgetC : public Quenby::UI::ButtonWidget {
public:
    static constexpr const char* DecorationTexture = "Screens/world_frame";

    ButtonWidgetC(float fx, float fy, std::string textureName, Quenby::UI::WidgetCallback callback,
                  std::string overlayTextureName);

    using Widget::Draw;
    void Draw(SpriteBatch& batch, SpriteEffects effects, float alpha) override;
    void SetTexture(Quenby::Content::ContentCache& cache) override;
    // Where the frame round the button is drawn; empty before the content is loaded.
    Quenby::Utilities::RectangleF DecorationBounds() const;

private:
    std::shared_ptr<Texture2D> decorationTexture;
    Vector2 decorationOrigin{0.0f, 0.0f};
};

class Caption : public Quenby::UI::RoundWidget {
public:
    Caption(Vector2 position, std::string textureName, Quenby::UI::WidgetCallback callback,
            std::string captionTextureName);
    Caption(float fx, float fy, std::string textureName, Quenby::UI::WidgetCallback callback,
            std::string captionTextureName);

    using Widget::Draw;
    void Draw(SpriteBatch& batch, SpriteEffects effects, float alpha) override;
    void SetTexture(Quenby::Content::ContentCache& cache) override;

    Quenby::Display::QBAsset& CaptionAsset() { return captionAsset; }

private:
    Quenby::Display::QBAsset captionAsset;
    std::string captionTextureName;
};

}  // namespace ZellCore::UI

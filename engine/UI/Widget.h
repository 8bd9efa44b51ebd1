#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>

#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/Texture2D.h"
#include "framework/math/Color.h"
#include "framework/math/Point.h"
#include "framework/math/Rectangle.h"
#include "framework/math/Vector2.h"

namespace Quenby::Content {
class ContentCache;
}
namespace Quenby::Input {
class InputState;
}
namespace Quenby::Utilities {
class GameClock;
}

namespace Quenby::UI {

// Receives the boxed id (an int) of the widget that was clicked.
using WidgetCallback = std::function<void(std::any)>;

// A touch button: a textured face with a hit area and a press state.
class Widget {
public:
    using Vector2 = Corbel::Framework::Vector2;
    using Point = Corbel::Framework::Point;
    using Rectangle = Corbel::Framework::Rectangle;
    using Color = Corbel::Framework::Color;
    using SpriteBatch = Corbel::Framework::Graphics::SpriteBatch;
    using Texture2D = Corbel::Framework::Graphics::Texture2D;
    using SpriteEffects = Corbel::Framework::SpriteEffects;

    Widget(WidgetCallback callback, int x, int y, std::string textureName);
    Widget(WidgetCallback callback, float fx, float fy, std::string textureName);
    virtual ~Widget() = default;

    virtual std::string ToString() const;
    virtual void Hide();
    virtual void Show();
    virtual void Draw(SpriteBatch& batch, SpriteEffects effects, float alpha);
    virtual void HandleInput(const Utilities::GameClock& clock, Input::InputState& input, Point offset);
    virtual void HandleInputAt(const Utilities::GameClock& clock, Input::InputState& input);
    virtual bool HitTest(Point touch, Point offset);
    virtual void GrowHitArea(Point amount) = 0;
    virtual bool IsPressed() const;
    virtual void SetPosition(Vector2 p);
    virtual void OnIgnoredTap();
    virtual void RaiseClick();
    virtual void SetTexture(Content::ContentCache& cache);
    virtual void OnContentLoaded();
    virtual Rectangle GetBoundsAt(Point offset) const;

    // Whether a tap may click the widget at all (a disabled button refuses).
    virtual bool TakesClicks() const { return true; }

    void Draw(SpriteBatch& batch);
    void Draw(SpriteBatch& batch, float alpha);
    // What a tap on the widget does, without a touch (a key standing for one): its click, or the
    // ignored-tap answer of a widget that takes none.
    void Tap();
    Rectangle GetBounds() const { return GetBoundsAt(Point(0, 0)); }
    void MoveBy(Vector2 offset);
    void SetOffset(int dx, int dy);
    void SetAlwaysInView() { AlwaysInView = true; }
    void SetId(int id) { Id = id; }

    bool IsVisible = true;
    WidgetCallback Callback;
    std::shared_ptr<Texture2D> Texture;
    std::string TextureName;
    Color PressedTint{180, 180, 180, 255};
    Vector2 Origin{0.0f, 0.0f};
    Vector2 HomePosition{0.0f, 0.0f};

protected:
    bool pressCancelled = false;
    bool pressed = false;

public:
    int Id = 0;
    Vector2 Position{0.0f, 0.0f};
    Vector2 Scale{1.0f, 1.0f};
    bool IsOver = false;
    bool AlwaysInView = false;
};

// A button whose hit area is its face's rectangle, optionally enlarged.
class RectWidget : public Widget {
public:
    RectWidget(WidgetCallback callback, int x, int y, std::string textureName);
    RectWidget(WidgetCallback callback, float fx, float fy, std::string textureName);
    RectWidget(WidgetCallback callback, Vector2 position, std::string textureName);

    bool HitTest(Point touch, Point offset) override;
    void GrowHitArea(Point amount) override;

protected:
    int growX = 0;
    int growY = 0;
};

// A button whose hit area is a circle of half the face's width.
class RoundWidget : public Widget {
public:
    RoundWidget(WidgetCallback callback, int x, int y, std::string textureName);
    RoundWidget(WidgetCallback callback, float fx, float fy, std::string textureName);

    bool HitTest(Point touch, Point offset) override;
    void GrowHitArea(Point amount) override;

    int ExtraRadius = 0;
};

// A round on/off switch whose second image fades toward the state.
class RoundToggleWidget : public RoundWidget {
public:
    RoundToggleWidget(WidgetCallback callback, float fx, float fy, std::string textureName,
                      std::string onTextureName, bool initialState);

    std::string ToString() const override;
    void Draw(SpriteBatch& batch, SpriteEffects effects, float alpha) override;
    void HandleInput(const Utilities::GameClock& clock, Input::InputState& input, Point offset) override;
    void RaiseClick() override;
    void SetTexture(Content::ContentCache& cache) override;

    void TurnOn() { IsOn = true; }
    void TurnOff() { IsOn = false; }

    std::shared_ptr<Texture2D> OnTexture;
    std::string OnTextureName;
    Vector2 OnOrigin{0.0f, 0.0f};
    float OnAlpha = 0.0f;
    bool IsOn = false;
};

}  // namespace Quenby::UI

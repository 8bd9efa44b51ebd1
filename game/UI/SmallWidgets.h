#pragma once
// Two small display pieces of the button family: a sprite element (a texture, or part of it, drawn
// centred at a position) and a full-screen overlay (a white page with a picture in its middle, shown until
// hidden, or for one draw with autoHide).
#include <memory>
#include <string>

#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/Texture2D.h"
#include "framework/math/Color.h"
#include "framework/math/Rectangle.h"
#include "framework/math/Vector2.h"

namespace Quenby::Content {
class ContentCache;
}

namespace Quenby::Display {

class SpriteElement {
public:
    using SpriteBatch = Corbel::Framework::Graphics::SpriteBatch;

    SpriteElement(std::string textureName, Corbel::Framework::Vector2 position);
    virtual ~SpriteElement() = default;

    // The whole texture when the source rectangle is empty; colour times alpha, centred.
    virtual void Draw(SpriteBatch& batch, float alpha);
    virtual void Hook() {}
    // Loads the texture when it is named.
    virtual void LoadContent(Content::ContentCache& cache);

    std::string TextureName;
    Corbel::Framework::Vector2 Position;
    std::shared_ptr<Corbel::Framework::Graphics::Texture2D> Texture;
    Corbel::Framework::Rectangle SourceRectangle{0, 0, 0, 0};
    Corbel::Framework::Color Colour{255, 255, 255, 255};
    int FrameNumber = -1;
    float Scale = 1.0f;
};

}  // namespace Quenby::Display

namespace ZellCore::UI {

class OverlayDrawer {
public:
    static constexpr const char* TextureName = "Screens/title_logo";

    explicit OverlayDrawer(Quenby::Content::ContentCache& cache);

    // While shown: its own pass of the white page and the centred picture.
    void Draw(Corbel::Framework::Graphics::SpriteBatch& batch);
    void Update();

    bool AutoHide = false;
    bool Shown = false;
    bool DrawnOnce = false;
    Corbel::Framework::Rectangle Area() const { return rectangle; }

private:
    std::shared_ptr<Corbel::Framework::Graphics::Texture2D> texture;
    Corbel::Framework::Rectangle rectangle;
    Corbel::Framework::Vector2 centre;
    Corbel::Framework::Vector2 origin{0.0f, 0.0f};
};

}  // namespace ZellCore::UI

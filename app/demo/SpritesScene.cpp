// Sprites and text through the sprite batch: tints, rotation, scaling, flips, the four blend presets and
// bitmap-font text. The arrow and glow images are drawn in code; the font is the generated Sans16.

#include <cmath>
#include <memory>
#include <string>

#include "app/demo/DemoDeviceServices.h"
#include "app/demo/DemoScene.h"
#include "platform/host/Folders.h"
#include <cstdio>

#include "framework/content/ContentLoaders.h"
#include "framework/content/ContentManager.h"
#include "framework/graphics/IGraphicsDeviceService.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/SpriteFont.h"
#include "framework/graphics/Texture2D.h"
#include "platform/image/ImageDecoder.h"

namespace ZellCore::Demo {
// Builds its two textures pixel by pixel, then lays out rows of sprites and captions in units of a
// 480 by 320 screen scaled to the viewport. Update only stores the total time, and Draw derives
// the turn and the pulse from it, so the animation does not depend on the frame rate. The first
// Draw creates the graphics objects through Load, since the device arrives only there. A font that
// fails to load costs the captions alone.
std::unique_ptr<DemoScene> MakeSpritesScene();

namespace {

using Corbel::Framework::Color;
using Corbel::Framework::Exception;
using Corbel::Framework::GameTime;
using Corbel::Framework::Graphics::BlendState;
using Corbel::Framework::Graphics::GraphicsDevice;
using Corbel::Framework::Graphics::SpriteBatch;
using Corbel::Framework::Graphics::SpriteFont;
using Corbel::Framework::Graphics::SpriteSortMode;
using Corbel::Framework::Graphics::Texture2D;
using Corbel::Framework::Rectangle;
using Corbel::Framework::SpriteEffects;
using Corbel::Framework::Vector2;
namespace Content = Corbel::Framework::Content;

// An arrow pointing right with a notch at the top, so that every flip and turn shows.
std::shared_ptr<Texture2D> MakeArrow() {
    Platform::DecodedImage image;
    image.PixelWidth = 32;
    image.PixelHeight = 32;
    // Starts wholly transparent, so the pixels the loop skips stay clear.
    image.Rgba.assign(32 * 32 * 4, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool shaft = x < 20 && y >= 12 && y < 20;
            // The half-height shrinks with x in whole numbers: at x = 20 it is 11 * 16 / 12 = 14,
            // giving rows 2 to 30, and at x = 31 it is 0, leaving row 16 as the tip.
            const bool head = x >= 20 && std::abs(y - 16) <= (31 - x) * 16 / 12;
            // Sits directly on top of the shaft near the tail and, being on one side only, tells a
            // vertical flip from none. Its lower green and blue make it red.
            const bool notch = x >= 2 && x < 8 && y >= 4 && y < 12;
            if (!(shaft || head || notch)) continue;
            uint8_t* p = &image.Rgba[(y * 32 + x) * 4];
            p[0] = 255;
            p[1] = notch ? 80 : 255;
            p[2] = notch ? 80 : 255;
            p[3] = 255;
        }
    return Texture2D::FromImage(&image, "arrow");
}

// A soft round glow: white with alpha falling to 0 at the edge.
std::shared_ptr<Texture2D> MakeGlow() {
    Platform::DecodedImage image;
    image.PixelWidth = 64;
    image.PixelHeight = 64;
    image.Rgba.assign(64 * 64 * 4, 255);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // The centre 31.5 lies between pixels 31 and 32, which keeps the glow symmetrical. The
            // four middle pixels get d = 0.022 and alpha 249; in the corners d is about 1.39, so
            // the max is needed to stop the alpha going negative before the cast.
            const double d = std::hypot(x - 31.5, y - 31.5) / 32.0;
            image.Rgba[(y * 64 + x) * 4 + 3] = static_cast<uint8_t>(255.0 * std::max(0.0, 1.0 - d));
        }
    return Texture2D::FromImage(&image, "glow");
}

// The generated fonts sit in the bundle root.
std::string FontFolder() { return Platform::Folders::Bundle(); }

class SpritesScene : public DemoScene {
public:
    void Update(const GameTime& time) override { seconds_ = static_cast<float>(time.TotalGameTime.TotalSeconds()); }

    void Draw(GraphicsDevice& device, const GameTime&) override {
        // batch_ doubles as the loaded flag. Load sets it first, so a failed font is not tried
        // again on every frame.
        if (!batch_) Load(device);
        const float w = static_cast<float>(device.Viewport().Width);
        const float h = static_cast<float>(device.Viewport().Height);
        // The smaller ratio keeps the whole layout inside the viewport: 1024 by 768 gives
        // min(2.13, 2.4) = 2.13, with spare room below.
        const float unit = std::min(w / 480.0f, h / 320.0f);
        const float turn = seconds_ * 1.5f;
        // Swings between 0.65 and 1.35 times the normal size.
        const float pulse = 1.0f + 0.35f * std::sin(seconds_ * 3.0f);

        // Row 1: tints; a turning arrow and a pulsing one.
        batch_->Begin();
        const Color tints[] = {Color::White, Color(255, 80, 80), Color(80, 255, 80), Color(80, 160, 255),
                               Color::White * 0.5f};
        // The origin (16, 16) is the middle of the 32-pixel arrow, so each position names the
        // arrow's centre, and the turning and pulsing arrows below stay in place.
        for (int i = 0; i < 5; ++i)
            batch_->Draw(arrow_, Vector2(40 * unit + i * 40 * unit, 56 * unit), std::nullopt, tints[i], 0,
                         Vector2(16, 16), unit, SpriteEffects::None, 0);
        batch_->Draw(arrow_, Vector2(280 * unit, 56 * unit), std::nullopt, Color::Orange, turn, Vector2(16, 16),
                     unit, SpriteEffects::None, 0);
        batch_->Draw(arrow_, Vector2(340 * unit, 56 * unit), std::nullopt, Color::Yellow, 0, Vector2(16, 16),
                     unit * pulse, SpriteEffects::None, 0);
        // Row 2: the four flips.
        const SpriteEffects flips[] = {SpriteEffects::None, SpriteEffects::FlipHorizontally,
                                       SpriteEffects::FlipVertically,
                                       SpriteEffects::FlipHorizontally | SpriteEffects::FlipVertically};
        for (int i = 0; i < 4; ++i)
            batch_->Draw(arrow_, Vector2(40 * unit + i * 50 * unit, 120 * unit), std::nullopt, Color::White, 0,
                         Vector2(16, 16), unit * 1.2f, flips[i], 0);
        batch_->End();

        // Row 3: a glow over a striped ground with each blend preset.
        const BlendState* blends[] = {&BlendState::AlphaBlend, &BlendState::NonPremultiplied, &BlendState::Additive,
                                      &BlendState::Opaque};
        // The blend state is given to Begin, so each preset needs a batch of its own, and the
        // stripes need an earlier one to be on screen before the glow blends with them.
        for (int i = 0; i < 4; ++i) {
            const float x = 20 * unit + i * 110 * unit, y = 170 * unit;
            batch_->Begin();
            // Stretches the 4 by 4 middle of the glow, where alpha is at least 238, into a nearly
            // solid bar. The bars are 10 units high and 20 apart, so the ground shows between
            // them.
            for (int s = 0; s < 4; ++s)
                batch_->Draw(glow_, Rectangle(static_cast<int>(x), static_cast<int>(y + s * 20 * unit),
                                              static_cast<int>(96 * unit), static_cast<int>(10 * unit)),
                             Rectangle(30, 30, 4, 4), Color(60, 90, 160));
            batch_->End();
            batch_->Begin(SpriteSortMode::Deferred, blends[i]);
            // Centred across the 96-unit stripes; at 64 * 1.2, about 77 units wide, it leaves some
            // of each stripe bare at both sides for comparison.
            batch_->Draw(glow_, Vector2(x + 48 * unit, y + 36 * unit), std::nullopt, Color(255, 200, 80), 0,
                         Vector2(32, 32), unit * 1.2f, SpriteEffects::None, 0);
            batch_->End();
        }

        if (font_) {
            batch_->Begin();
            batch_->DrawString(*font_, "Tints, a turn and a pulse", Vector2(20 * unit, 14 * unit), Color::White, 0,
                               Vector2(0, 0), unit, SpriteEffects::None, 0);
            batch_->DrawString(*font_, "None   Horizontal   Vertical   Both", Vector2(20 * unit, 140 * unit),
                               Color::LightGray, 0, Vector2(0, 0), unit * 0.8f, SpriteEffects::None, 0);
            const char* names[] = {"AlphaBlend", "NonPremultiplied", "Additive", "Opaque"};
            for (int i = 0; i < 4; ++i)
                batch_->DrawString(*font_, names[i], Vector2(20 * unit + i * 110 * unit, 256 * unit), Color::White,
                                   0, Vector2(0, 0), unit * 0.75f, SpriteEffects::None, 0);
            // Measured without the drawing scale, so the number shown does not change with the
            // viewport.
            const std::string text = "Text measures " + std::to_string(static_cast<int>(font_->MeasureString("Zell").X)) +
                                     " wide per \"Zell\"";
            // With the text's full size as origin, its bottom right corner is pinned 20 units from
            // the right and 10 from the bottom, and the slight tilt turns about that corner.
            batch_->DrawString(*font_, text, Vector2(w - 20 * unit, h - 10 * unit), Color::Cyan, -0.05f,
                               font_->MeasureString(text), unit * 0.8f, SpriteEffects::None, 0);
            batch_->End();
        }
    }

private:
    void Load(GraphicsDevice& device) {
        batch_ = std::make_unique<SpriteBatch>(&device);
        arrow_ = MakeArrow();
        glow_ = MakeGlow();
        services_ = std::make_unique<DemoDeviceServices>(&device);
        content_ = std::make_unique<Content::ContentManager>(services_.get(), FontFolder());
        Content::ContentLoaders::RegisterAll();
        // On failure font_ stays null, which Draw checks before its captions.
        try {
            font_ = content_->Load<SpriteFont>("Fonts/Sans16");  // the double-resolution pair on 2x screens
        } catch (const Exception& e) {
            std::fprintf(stderr, "sprites scene: no text: %s\n", e.what());
        }
    }

    std::unique_ptr<SpriteBatch> batch_;
    std::shared_ptr<Texture2D> arrow_, glow_;
    // Declared before content_, which is built with a raw pointer to it, so that content_ is
    // destroyed first. Keep this order.
    std::unique_ptr<DemoDeviceServices> services_;
    std::unique_ptr<Content::ContentManager> content_;
    std::shared_ptr<SpriteFont> font_;
    float seconds_ = 0;
};

}  // namespace

std::unique_ptr<DemoScene> MakeSpritesScene() { return std::make_unique<SpritesScene>(); }

}  // namespace ZellCore::Demo

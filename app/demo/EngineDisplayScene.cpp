// The engine's display pieces in the demo: a level gradient behind everything, particle bursts and a
// particle box, a panel of buttons that count taps in glyph-font digits with floating "+" texts, and an
// achievement toast drawn last. The content comes from the display content tool (EngineDemo folder).

#include <any>
#include <iostream>
#include <memory>
#include <string>

#include "app/demo/DemoDeviceServices.h"
#include "app/demo/DemoScene.h"
#include "platform/host/Folders.h"
#include "engine/Content/ContentCache.h"
#include "engine/Display/Camera.h"
#include "engine/Display/GlyphFont.h"
#include "engine/Display/GradientBackground.h"
#include "engine/Display/PopupText.h"
#include "engine/Display/Screen.h"
#include "engine/Input/InputState.h"
#include "engine/Particles/BurstEmitter.h"
#include "engine/Particles/ParticleBox.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/UI/Toast.h"
#include "engine/UI/ToastQueue.h"
#include "engine/UI/WidgetPanel.h"
#include "engine/Utilities/GameClock.h"
#include "engine/Utilities/RandomHelper.h"
#include "framework/content/ContentLoaders.h"
#include "framework/graphics/SpriteBatch.h"

namespace ZellCore::Demo {

// DemoSceneList.cpp repeats these two declarations, so the signatures have to stay the same in
// both places.
std::unique_ptr<DemoScene> MakeEngineBackgroundScene();
std::unique_ptr<DemoScene> MakeEngineDisplayScene();

namespace {

using Corbel::Framework::Color;
using Corbel::Framework::Vector2;
using Corbel::Framework::Graphics::GraphicsDevice;

// The demo content sits in the bundle root.
std::string EngineDemoFolder() { return Platform::Folders::Bundle() + "/EngineDemo"; }

// What the background and the foreground scene share; made on the first draw, when the device is known.
class EngineDemo {
public:
    // The static pointer is weak, so the scenes alone keep the demo alive. The first caller
    // creates it, later callers get the same one while a scene still holds it, and after the last
    // scene goes a new call builds a fresh one.
    static std::shared_ptr<EngineDemo> Shared() {
        static std::weak_ptr<EngineDemo> shared;
        std::shared_ptr<EngineDemo> demo = shared.lock();
        if (!demo) {
            demo = std::make_shared<EngineDemo>();
            shared = demo;
        }
        return demo;
    }

    // The class-wide pieces let go of their textures while the device still exists.
    ~EngineDemo() {
        // A destructor body runs before the members are destroyed, so the cache still exists while
        // the static toast queue and font are reset.
        ZellCore::UI::ToastQueue::Initialize(nullptr);
        ZellCore::UI::ToastQueue::SetStyle("", "", nullptr);
        Quenby::Display::GlyphFont::Initialize();
    }

    // Starts the demo on the first call and reports whether it can be drawn. A failure is
    // remembered: the message is printed once, later calls return false without another attempt,
    // and both scenes then draw nothing.
    bool Ready(GraphicsDevice& device) {
        if (!started && !failed) {
            try {
                Start(device);
                started = true;
            } catch (const std::exception& e) {
                std::cerr << "engine demo: not shown: " << e.what() << "\n";
                failed = true;
            }
        }
        return started;
    }

    // Does nothing until a draw has started the demo, because input, burst and box are still null
    // before that. Only the background scene calls this, so the shared state advances once per
    // game update although two scenes use it.
    void Update(const Corbel::Framework::GameTime& time) {
        if (!started) {
            return;
        }
        // The clock goes first, since the input, the panel and the time step below all read it.
        clock.Update(time);
        input->Update(clock);
        panel.HandleInput(clock, *input);
        const float dt = clock.ElapsedSeconds();
        ++frames;
        // The target drops half a unit per update: after 60 updates it is 30 units past the screen
        // centre in Y.
        camera.MoveTo(Vector2(Quenby::Display::Screen::Center.X, Quenby::Display::Screen::Center.Y + frames * 0.5f));
        camera.Update(&clock, input.get());
        background.Update(&clock, camera);
        // Fires at updates 1, 46, 91, 136 and so on. The quotient modulo 3 gives 0, 1, 2, which
        // places the bursts at 0.2, 0.5 and 0.8 of the width in turn before starting over.
        if (frames % 45 == 1) {
            const float x = Quenby::Display::Screen::Width * (0.2f + 0.6f * ((frames / 45) % 3) / 2.0f);
            burst->Burst(Vector2(x, Quenby::Display::Screen::Height * 0.55f), 10.0f, 150.0f, 40, 1.2f, 1.5f,
                         Vector2(0.0f, -40.0f));
        }
        burst->Update(dt);
        box->Update(dt);
        popups.Update(clock, Vector2(0.0f, 0.0f));
        ZellCore::UI::ToastQueue::Update(clock);
    }

    void DrawBackground(GraphicsDevice& device) { background.Draw(*batch, device); }

    void DrawForeground() {
        using Quenby::Display::GlyphFont;
        const Corbel::Framework::Rectangle screen = Quenby::Display::Screen::Bounds();
        box->Cull(screen);
        burst->Cull(screen);
        // The particles get a batch of their own because the additive blend state applies to a
        // whole batch; the panel and texts that follow use the default one.
        batch->Begin(Corbel::Framework::Graphics::SpriteSortMode::Deferred,
                     &Corbel::Framework::Graphics::BlendState::Additive);
        box->Draw(*batch);
        burst->Draw(*batch);
        batch->End();
        batch->Begin();
        panel.Draw(*batch);
        const Vector2 top(Quenby::Display::Screen::Center.X, Quenby::Display::Screen::Height * 0.38f);
        GlyphFont::DrawString(*batch, score, top, Color(255, 255, 255, 255), 1.5f, 1);
        GlyphFont::DrawString(*batch, frames, Vector2(Quenby::Display::Screen::Width - 20.0f, 30.0f),
                              Color(255, 220, 120, 255), 0.6f, 2);
        popups.Draw(*batch);
        batch->End();
        // A separate last batch puts the toasts over everything drawn before.
        batch->Begin();
        ZellCore::UI::ToastQueue::Draw(*batch);
        batch->End();
    }

private:
    // Builds everything the two scenes share. The order matters: screen size and device come
    // first, then the cache, then the pieces that load through it. An exception from here ends up
    // in Ready, which marks the demo as failed.
    void Start(GraphicsDevice& device) {
        using namespace Quenby;
        Quenby::Platform::DeviceInfo::Detect();
        // A scale of zero or less is replaced by 1.
        if (Quenby::Platform::DeviceInfo::DisplayScale <= 0.0f) {
            Quenby::Platform::DeviceInfo::DisplayScale = 1.0f;
        }
        // Bands of the gradient are part of what the demo shows, whatever the device.
        Quenby::Platform::DeviceInfo::PerformanceFactor = 2.0f;
        // Set before the centre, width and height are read below to place the camera and the
        // particle box.
        Display::Screen::SetResolution(static_cast<int>(device.Viewport().Width),
                                       static_cast<int>(device.Viewport().Height));
        Utilities::RandomHelper::Initialize(2024);
        // Filled in before the provider is handed to the cache, so that a loader asking for the
        // device does not get null.
        services.device = &device;
        Corbel::Framework::Content::ContentLoaders::RegisterAll();
        const std::string root = EngineDemoFolder();
        cache = std::make_unique<Quenby::Content::ContentCache>(&services, root);
        batch = std::make_unique<Corbel::Framework::Graphics::SpriteBatch>(&device);
        input = std::make_unique<Quenby::Input::InputState>(nullptr);

        background.Load(root + "/demo");
        background.BuildBands();
        camera.JumpTo(Display::Screen::Center);

        burst = std::make_unique<Particles::BurstEmitter>(200, true);
        burst->SetTexture(*cache, "Particles/dot");
        const float w = static_cast<float>(Display::Screen::Width);
        const float h = static_cast<float>(Display::Screen::Height);
        // The box covers the bottom 30 percent of the screen: at a height of 320 it starts at 224
        // and is 96 tall.
        box = std::make_unique<Particles::AreaParticleBox>(
            100, std::make_shared<Utilities::RectangleF>(0.0f, h * 0.7f, w, h * 0.3f), 4.0f, 0.8f);
        box->SetTexture(*cache, "Particles/dot");
        box->Resize();

        // Three buttons with horizontal values 0.25, 0.5 and 0.75, all at 0.85 vertically. The
        // callback expects the id as an int, as any_cast throws on another type. It captures this,
        // which holds because the panel is a member of the same object.
        for (int i = 0; i < 3; ++i) {
            panel.Add(std::make_shared<Quenby::UI::RectWidget>(
                [this](std::any id) { OnClick(std::any_cast<int>(id)); }, 0.25f + 0.25f * i, 0.85f, "UI/button"));
        }
        panel.LoadContent(*cache);

        // The destructor uses this same call to let the font's textures go, so it belongs before
        // the folders are loaded, not after.
        Display::GlyphFont::Initialize();
        Display::GlyphFont::LoadFolders(*cache, "Glyphs", "Signs");

        // The queue gets its cache and style before the first toast is shown.
        ZellCore::UI::ToastQueue::Initialize(cache.get());
        ZellCore::UI::ToastQueue::SetStyle("UI/toast", "", Quenby::Content::ContentCache::DebugFont);
        ZellCore::UI::ToastQueue::Show(
            std::make_shared<ZellCore::UI::AchievementToast>("Engine display", "particles, widgets, glyphs", 30.0f,
                                                             "UI/medal"));
        popups.Add(Quenby::Display::PopupText("+100", Vector2(w * 0.5f, h * 0.5f), Color(255, 240, 160, 255), 30.0f,
                                              Quenby::Display::PopupMotion::Swell));
    }

    // The id doubles as the index into the panel and sets the points: ids 0, 1 and 2 give 10, 20
    // and 30. A first tap on the middle button takes the score from 1234 to 1254 and floats "+20"
    // from that button, along with a small burst.
    void OnClick(int id) {
        const int amount = 10 * (id + 1);
        score += amount;
        const Vector2 at = panel.GetWidget(id).Position;
        popups.Add(Quenby::Display::PopupText("+" + std::to_string(amount), at, Color(255, 255, 255, 255), 1.0f,
                                              Quenby::Display::PopupMotion::RiseByValue));
        burst->Burst(at, 5.0f, 120.0f, 25, 0.8f, 1.0f, Vector2(0.0f, -60.0f));
    }

    // Becomes true only once Start has run to its end, so a half-built demo is never updated or
    // drawn.
    bool started = false;
    bool failed = false;
    // Declared before the cache, which receives its address; members are destroyed in reverse
    // order, so the provider outlives the cache.
    DemoDeviceServices services;
    std::unique_ptr<Quenby::Content::ContentCache> cache;
    std::unique_ptr<Corbel::Framework::Graphics::SpriteBatch> batch;
    std::unique_ptr<Quenby::Input::InputState> input;
    Quenby::Utilities::GameClock clock;
    Quenby::Display::Camera camera{1.0f};
    Quenby::Display::GradientBackground background;
    std::unique_ptr<Quenby::Particles::BurstEmitter> burst;
    std::unique_ptr<Quenby::Particles::AreaParticleBox> box;
    Quenby::UI::WidgetPanel panel;
    Quenby::Display::PopupTextList popups;
    // Starts with four different digits, so the glyph font has something to show before the first
    // tap.
    int score = 1234;
    // Counts updates, not draws; it drives the camera and the burst timing and is also printed
    // near the top right corner.
    int frames = 0;
};

// With the lowest order in the list this scene draws first, so its Draw is normally the one that
// starts the shared demo. It also passes on the updates for both scenes.
class EngineBackgroundScene : public DemoScene {
public:
    void Draw(GraphicsDevice& device, const Corbel::Framework::GameTime&) override {
        if (demo->Ready(device)) {
            demo->DrawBackground(device);
            // Sets the device's projection again after the background, because the scenes that
            // follow, such as the rectangles, draw through the current one.
            device.ApplyProjection();
        }
    }
    void Update(const Corbel::Framework::GameTime& time) override { demo->Update(time); }

private:
    std::shared_ptr<EngineDemo> demo = EngineDemo::Shared();
};

// Draws the foreground over the other scenes, as it has the highest order. It has no Update of its
// own: a second call would advance the shared clock and counters twice per game update.
class EngineDisplayScene : public DemoScene {
public:
    void Draw(GraphicsDevice& device, const Corbel::Framework::GameTime&) override {
        if (demo->Ready(device)) {
            demo->DrawForeground();
            device.ApplyProjection();
        }
    }

private:
    std::shared_ptr<EngineDemo> demo = EngineDemo::Shared();
};

}  // namespace

std::unique_ptr<DemoScene> MakeEngineBackgroundScene() { return std::make_unique<EngineBackgroundScene>(); }
std::unique_ptr<DemoScene> MakeEngineDisplayScene() { return std::make_unique<EngineDisplayScene>(); }

}  // namespace ZellCore::Demo

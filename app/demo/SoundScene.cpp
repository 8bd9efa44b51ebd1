// A click for every new touch and a repeating song, with a fading marker where each touch began.
// Reads the emulated mouse (the first finger), so it leaves the touch panel's snapshot to the other scenes.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/demo/DemoScene.h"
#include "framework/audio/MediaPlayer.h"
#include "framework/audio/SoundEffect.h"
#include "framework/core/Exceptions.h"
#include "framework/input/Mouse.h"
#include "platform/host/Folders.h"

namespace ZellCore::Demo {

// Loads a click and a song once at construction, then turns the mouse button's state into events.
// Update ages the markers, drops the spent ones and, on the frame the button goes down, plays the
// click and adds a marker at the pointer. Draw only reads that list, so it relies on Update having
// removed markers with no life left.
std::unique_ptr<DemoScene> MakeSoundScene();

namespace {

using Corbel::Framework::GameTime;
namespace Audio = Corbel::Framework::Audio;
namespace Content = Corbel::Framework::Content;
namespace Graphics = Corbel::Framework::Graphics;
namespace Input = Corbel::Framework::Input;
namespace Media = Corbel::Framework::Media;

std::filesystem::path SoundFolder() { return std::filesystem::path(Platform::Folders::Bundle()) / "Audio"; }

class SoundScene : public DemoScene {
public:
    SoundScene() {
        const auto folder = SoundFolder();
        try {
            // The click comes first, so a song that fails to load still leaves it usable; if the
            // click fails, the song is not tried and both pointers stay null.
            click_ = std::make_unique<Audio::SoundEffect>((folder / "click.wav").string(), false);
            song_ = std::make_shared<Media::Song>((folder / "song.ogg").string());
            Media::MediaPlayer::IsRepeating(true);
            Media::MediaPlayer::Play(song_);
        } catch (const Content::ContentLoadException& e) {
            std::fprintf(stderr, "demo: no sound: %s\n", e.what());
        }
    }

    void Update(const GameTime& time) override {
        const float elapsed = float(time.ElapsedGameTime.TotalSeconds());
        for (auto& marker : markers_) marker.Life -= elapsed;
        // Runs before a new marker is added, so a fresh one reaches Draw with its full 0.4
        // seconds.
        std::erase_if(markers_, [](const Marker& m) { return m.Life <= 0; });
        const auto mouse = Input::Mouse::GetState();
        const bool down = mouse.LeftButton != 0;
        // Only the change from up to down counts; a held button adds nothing more.
        if (down && !wasDown_) {
            if (click_) click_->Play();
            markers_.push_back({float(mouse.X), float(mouse.Y), kMarkerLife});
        }
        wasDown_ = down;
    }

    void Draw(Graphics::GraphicsDevice&, const GameTime&) override {
        for (const auto& m : markers_) {
            // Grows from 12 to 36 as life runs out: with 0.2 seconds left the size is 24 and the
            // alpha 0.5.
            const float size = 12 + 24 * (1 - m.Life / kMarkerLife);
            FillRectangle(m.X - size / 2, m.Y - size / 2, size, size, 0.4f, 0.8f, 1.0f, m.Life / kMarkerLife);
        }
    }

private:
    static constexpr float kMarkerLife = 0.4f;
    struct Marker {
        float X, Y, Life;
    };
    std::unique_ptr<Audio::SoundEffect> click_;
    std::shared_ptr<Media::Song> song_;
    std::vector<Marker> markers_;
    bool wasDown_ = false;
};

}  // namespace

std::unique_ptr<DemoScene> MakeSoundScene() { return std::make_unique<SoundScene>(); }

}  // namespace ZellCore::Demo

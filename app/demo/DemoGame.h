#pragma once
// A small game on the framework that the program runs until the real game exists.
#include <memory>
#include <vector>

#include "app/demo/DemoScene.h"
#include "framework/host/Game.h"
#include "framework/host/GraphicsDeviceManager.h"

namespace ZellCore::Demo {

class DemoGame : public Corbel::Framework::Game {
public:
    DemoGame();
    ~DemoGame() override;

    Corbel::Framework::GraphicsDeviceManager& Graphics() { return *graphics_; }
    // Logical screen size chosen for the device (landscape).
    int ScreenWidth() const { return screenWidth_; }
    int ScreenHeight() const { return screenHeight_; }
    int UpdateCount() const { return updates_; }
    int DrawCount() const { return draws_; }

    void Update(const Corbel::Framework::GameTime& time) override;
    void Draw(const Corbel::Framework::GameTime& time) override;
    void LoadContent() override;

private:
    std::unique_ptr<Corbel::Framework::GraphicsDeviceManager> graphics_;
    std::vector<std::unique_ptr<DemoScene>> scenes_;
    int screenWidth_ = 480;
    int screenHeight_ = 320;
    int updates_ = 0;
    int draws_ = 0;
};

}  // namespace ZellCore::Demo

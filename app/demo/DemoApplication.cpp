/*
 * Launches the demo game with a frame taken from the game's own logical screen size and flags from
 * the device facts, and allows portrait and both landscape orientations.
 */
#include "app/demo/DemoApplication.h"

#include "app/demo/DemoGame.h"
#include "game/Program.h"
#include "platform/host/DeviceFacts.h"

namespace ZellCore::Demo {

int DemoApplication::SupportedInterfaceOrientations() const {
    return Platform::OrientationMask(Platform::OrientationPortrait) |
           Platform::OrientationMask(Platform::OrientationLandscapeLeft) |
           Platform::OrientationMask(Platform::OrientationLandscapeRight);
}

void DemoApplication::DidFinishLaunching() {
    auto game = std::make_unique<DemoGame>();
    // Taken before the move, which leaves the local pointer empty.
    DemoGame* g = game.get();
    Game = std::move(game);
    const auto& facts = Platform::DeviceFacts::Current();
    int os = OsMajorVersion(facts.SystemVersion);
    Corbel::Framework::FrameRect frame{0, 0, float(g->ScreenWidth()), float(g->ScreenHeight())};
    g->Run(frame, nullptr, nullptr, os, os > 5, !facts.IsTablet);
}

}  // namespace ZellCore::Demo

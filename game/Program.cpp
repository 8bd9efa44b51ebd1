#include "game/Program.h"

#include <cstdlib>

#include "engine/Display/Screen.h"
#include "engine/Platform/DeviceInfo.h"
#include "game/ZellGame.h"

namespace ZellCore {

int OsMajorVersion(const std::string& version) {
    if (version.empty()) return 4;
    return std::atoi(version.c_str());
}

void Program::DidFinishLaunching() {
    using Quenby::Platform::DeviceInfo;
    auto game = std::make_unique<ZellGame>();
    ZellGame* g = game.get();
    Game = std::move(game);
    Corbel::Framework::FrameRect frame{0, 0, float(Quenby::Display::Screen::Width), float(Quenby::Display::Screen::Height)};
    g->Run(frame, &Program::OnWillRotate, &Program::OnDidRotate, DeviceInfo::OSMajorVersion,
           Quenby::Display::Screen::SmoothRotation, DeviceInfo::Family == DeviceInfo::FamilyPhone);
}

// The publisher SDK and the video-ad helper that follow rotations are not in the game yet.
void Program::OnWillRotate(int, double) {}
void Program::OnDidRotate(int) {}

}  // namespace ZellCore

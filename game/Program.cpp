/*
 * Starts the application: installs the SDK services, creates the game and runs it in a frame the
 * size of the screen. The rotation callbacks given to Run pass each turn on to the service
 * helpers.
 */
#include "game/Program.h"

#include <cstdlib>

#include "engine/Display/Screen.h"
#include "engine/Platform/DeviceInfo.h"
#include "game/ZellGame.h"
#include "sdk/services/VLSdkServices.h"
#include "services/Social/ReelcastClipsHelper.h"
#include "services/Vellumin/VelluminHelper.h"

namespace ZellCore {

int OsMajorVersion(const std::string& version) {
    if (version.empty()) return 4;
    // Parsing stops at the first non-digit, so "10.3" gives 10; text without a leading number
    // gives 0.
    return std::atoi(version.c_str());
}

void Program::DidFinishLaunching() {
    using Quenby::Platform::DeviceInfo;
    // The SDK's services are in before anything reaches the SDK: the first rotation comes while the game starts.
    VLInstallAllServices();
    auto game = std::make_unique<ZellGame>();
    // Taken before ownership moves into Game, because the local unique_ptr is empty afterwards.
    ZellGame* g = game.get();
    Game = std::move(game);
    Corbel::Framework::FrameRect frame{0, 0, float(Quenby::Display::Screen::Width), float(Quenby::Display::Screen::Height)};
    g->Run(frame, &Program::OnWillRotate, &Program::OnDidRotate, DeviceInfo::OSMajorVersion,
           Quenby::Display::Screen::SmoothRotation, DeviceInfo::Family == DeviceInfo::FamilyPhone);
}

void Program::OnWillRotate(int orientation, double duration) {
    Quenby::APIs::Vellumin::VelluminHelper::OnWillRotate(orientation, duration);
    Quenby::APIs::Reelcast::ReelcastClipsHelper::OnRotation(orientation);
}

void Program::OnDidRotate(int previousOrientation) { Quenby::APIs::Vellumin::VelluminHelper::OnDidRotate(previousOrientation); }

}  // namespace ZellCore

#pragma once
// The application delegate: makes the game and runs it on the framework's view; the window turns to
// portrait and both landscapes, never upside down.
#include <string>

#include "framework/host/CorbelTouchApplication.h"

namespace ZellCore {

class Program : public Corbel::Framework::CorbelTouchApplication {
public:
    // Portrait, landscape left and landscape right.
    static constexpr int SupportedOrientationMask = 26;
    static_assert(SupportedOrientationMask == (Platform::OrientationMask(Platform::OrientationPortrait) |
                                               Platform::OrientationMask(Platform::OrientationLandscapeLeft) |
                                               Platform::OrientationMask(Platform::OrientationLandscapeRight)));

    void DidFinishLaunching() override;
    int SupportedInterfaceOrientations() const override { return SupportedOrientationMask; }

    static void OnWillRotate(int orientation, double duration);
    static void OnDidRotate(int previousOrientation);
};

// Major number of an OS version text ("6.1" -> 6); 4 when there is none.
int OsMajorVersion(const std::string& version);

}  // namespace ZellCore

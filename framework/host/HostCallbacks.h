#pragma once
// Types handed from the game to the host when it starts running.
#include <functional>

namespace Platform {
class Window;
class View;
}  // namespace Platform

namespace Corbel::Framework {

// A frame in points.
struct FrameRect {
    float X = 0, Y = 0, Width = 0, Height = 0;
};

using WindowReadyHandler = std::function<void(Platform::Window* window, Platform::View* view)>;
using WillRotateHandler = std::function<void(int interfaceOrientation, double duration)>;
using DidRotateHandler = std::function<void(int fromInterfaceOrientation)>;

}  // namespace Corbel::Framework

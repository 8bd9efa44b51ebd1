#pragma once
// A mouse emulated from the first finger down.
#include <cstdint>

namespace Corbel::Framework::Input {

struct MouseState {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::int32_t LeftButton = 0;  // 1 pressed, 0 released
    std::int32_t MiddleButton = 0;
    std::int32_t RightButton = 0;
    std::int32_t ScrollWheelValue = 0;
    std::int32_t XButton1 = 0;
    std::int32_t XButton2 = 0;
};

namespace Touch {
class TouchPanel;
}

class Mouse {
public:
    // A copy taken under the touch lock.
    static MouseState GetState();

private:
    friend class Touch::TouchPanel;
    static MouseState state_;  // guarded by the touch lock
};

}  // namespace Corbel::Framework::Input

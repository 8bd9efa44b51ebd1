#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include "platform/host/EventTimes.h"
#include "platform/host/HostClock.h"

// Last: Xlib's macros would clash with other names; this file is compiled alone.
#include <X11/Xlib.h>

namespace {

using Platform::EventTimes;
using Platform::HostClock;

class EventTimesTest : public testing::Test {
protected:
    void SetUp() override {
        HostClock::SetVirtual(true);
        EventTimes::Reset();
    }
    void TearDown() override {
        EventTimes::Reset();
        HostClock::SetVirtual(false);
    }
};

// The server's stamps keep their spacing; the least delay between a stamp and its taking places them on the host
// clock, so none comes after it was taken. The 32-bit milliseconds wrap.
TEST_F(EventTimesTest, ServerStampsKeepTheirSpacingOnTheHostClock) {
    EXPECT_DOUBLE_EQ(EventTimes::FromServer(1000, 5.2), 5.2);  // taken late, but first: thought on time
    EXPECT_DOUBLE_EQ(EventTimes::FromServer(1100, 5.4), 5.3);  // taken 0.1 s late
    EXPECT_DOUBLE_EQ(EventTimes::FromServer(1400, 5.45), 5.45);  // taken sooner after its event than the first
    EXPECT_DOUBLE_EQ(EventTimes::FromServer(1500, 5.7), 5.55);
    EventTimes::Reset();
    EXPECT_DOUBLE_EQ(EventTimes::FromServer(0xFFFFFFF0u, 1.0), 1.0);
    EXPECT_NEAR(EventTimes::FromServer(0x10u, 1.04), 1.032, 1e-9);
}

// A pointer event takes the server's stamp of the window-system event SDL handed over just before it, once; one
// without keeps SDL's stamp, the time the host took it off the queue.
TEST_F(EventTimesTest, APointerEventTakesTheServerStampHandedOverBeforeIt) {
    HostClock::AdvanceTo(7 * HostClock::TicksPerSecond);
    EventTimes::FromServer(2000, 6.0);  // the server's clock is 4 s behind the host's
    SDL_SysWMmsg message{};
    message.subsystem = SDL_SYSWM_X11;
    message.msg.x11.event.type = MotionNotify;
    message.msg.x11.event.xmotion.time = 2900;
    SDL_Event system{};
    system.type = SDL_SYSWMEVENT;
    system.syswm.msg = &message;
    EventTimes::Note(system);

    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.common.timestamp = SDL_GetTicks();
    EXPECT_DOUBLE_EQ(EventTimes::Pointer(motion), 6.9);
    EXPECT_DOUBLE_EQ(EventTimes::Pointer(motion), 7.0);

    message.msg.x11.event.type = KeyPress;  // stamps no pointer event
    EventTimes::Note(system);
    EXPECT_DOUBLE_EQ(EventTimes::Pointer(motion), 7.0);
}

}  // namespace

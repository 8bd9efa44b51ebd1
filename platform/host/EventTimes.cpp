#include "platform/host/EventTimes.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <algorithm>
#include <optional>

#include "platform/host/HostClock.h"

// Last: Xlib's macros (None, Status, Bool, ...) would clash with other names; this file is compiled alone.
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace Platform {
namespace {

double Now() { return double(HostClock::NowTicks()) / double(HostClock::TicksPerSecond); }

struct ServerClock {
    bool known = false;
    uint32_t last = 0;       // the last stamp seen
    int64_t unwrapped = 0;   // it in milliseconds, counted on past the 32-bit wrap
    double offset = 0.0;     // host seconds minus server seconds, the least seen
};
ServerClock server;
std::optional<uint32_t> pending;  // the stamp of the pointer event SDL hands over next

}  // namespace

void EventTimes::Enable() { SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE); }

void EventTimes::Reset() {
    server = ServerClock();
    pending.reset();
}

void EventTimes::Note(const SDL_Event& e) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11) return;
    const XEvent& x = e.syswm.msg->msg.x11.event;
    if (x.type == ButtonPress || x.type == ButtonRelease) pending = uint32_t(x.xbutton.time);
    else if (x.type == MotionNotify) pending = uint32_t(x.xmotion.time);
#else
    (void)e;
#endif
}

double EventTimes::Pointer(const SDL_Event& e) {
    if (!pending) return Sdl(e);
    const uint32_t stamp = *pending;
    pending.reset();
    return FromServer(stamp, Now());
}

double EventTimes::Sdl(const SDL_Event& e) {
    const uint32_t age = SDL_GetTicks() - e.common.timestamp;  // wraps as the ticks do
    return std::max(0.0, Now() - (age < 0x80000000u ? double(age) / 1000.0 : 0.0));
}

double EventTimes::FromServer(uint32_t stamp, double now) {
    if (!server.known) {
        server.known = true;
        server.unwrapped = stamp;
        server.offset = now - double(stamp) / 1000.0;
    } else {
        server.unwrapped += int32_t(stamp - server.last);
    }
    server.last = stamp;
    const double at = double(server.unwrapped) / 1000.0;
    // An event cannot have come before it was taken: the least delay is the best guess of the offset.
    server.offset = std::min(server.offset, now - at);
    return at + server.offset;
}

}  // namespace Platform

#pragma once
// When the host took an input event, in seconds on HostClock. SDL stamps an event only as it takes it off the
// window system's queue, so every event of a slow frame would read alike; the X server stamps each pointer event
// as it happens, and SDL hands that event over (as a window-system event) just before the one it makes of it.
// Server times are placed on the host clock by the least delay seen so far. Fingers of a touch screen, and other
// window systems, keep SDL's stamp.
#include <cstdint>

union SDL_Event;

namespace Platform {

class EventTimes {
public:
    // Asks SDL for the window-system events; once a window is open.
    static void Enable();
    // Takes note of a window-system event that stamps a pointer press, release or motion.
    static void Note(const SDL_Event& event);
    // The time of a pointer event: the server's stamp noted just before it, else SDL's.
    static double Pointer(const SDL_Event& event);
    // SDL's stamp of an event (milliseconds of SDL's ticks) on the host clock.
    static double Sdl(const SDL_Event& event);
    // A server stamp (milliseconds, wrapping at 32 bits) on the host clock, taken at `now` (seconds on it).
    static double FromServer(uint32_t serverMilliseconds, double now);
    // Forgets the server's clock (a new connection has another).
    static void Reset();
};

}  // namespace Platform

#pragma once
// Hands the host's input to the game: a headless run's scripted events (touches to the current game view,
// keys to the keyboard) and the window's keys.
#include "platform/host/InputScript.h"

namespace Corbel::Framework {

class HostInput {
public:
    // The frame's events in file order; the rotate key (F12) also turns the key window's interface.
    // Touches wait for a game view; keys and alert answers do not need one.
    static void DeliverFrame(const Platform::InputScript& script, int frame);
    // A window key (SDL key code) to the keyboard; pressing F12 (not its repeats) turns the interface.
    static void WindowKey(int sdlKeycode, bool down, bool repeat);
};

}  // namespace Corbel::Framework

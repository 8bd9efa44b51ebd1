#pragma once
// Hands a headless run's scripted events to the game: touches to the current game view, keys to the keyboard.
#include "platform/host/InputScript.h"

namespace Corbel::Framework {

class ScriptedInput {
public:
    // The frame's events in file order; the rotate key (F12) also turns the key window's interface.
    // Touches wait for a game view; keys and alert answers do not need one.
    static void DeliverFrame(const Platform::InputScript& script, int frame);
};

}  // namespace Corbel::Framework

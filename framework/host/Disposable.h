#pragma once
#include "framework/core/Event.h"

namespace Corbel::Framework {

class IDisposable {
public:
    virtual ~IDisposable() = default;
    virtual void Dispose() = 0;
};

// The (sender, args) event of the game, its components and its window.
using EventHandler = Event<void(void* sender, const EventArgs& args)>;

}  // namespace Corbel::Framework

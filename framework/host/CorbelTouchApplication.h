#pragma once
// The application delegate: forwards the application's lifecycle to the game.
#include <memory>

#include "framework/host/Game.h"
#include "platform/host/Application.h"

namespace Corbel::Framework {

class CorbelTouchApplication : public Platform::ApplicationDelegate {
public:
    ~CorbelTouchApplication() override = default;

    std::unique_ptr<Corbel::Framework::Game> Game;

    void WillEnterForeground() override;
    void DidEnterBackground() override;
    void WillTerminate() override;
    void OnResignActivation() override;
    void OnActivated() override;
};

}  // namespace Corbel::Framework

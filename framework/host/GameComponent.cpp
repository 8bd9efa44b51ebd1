/*
 * The setters store the new value first and then call the matching hook, so handlers read the new
 * state. Setting the current value again raises nothing, which spares the component collection a
 * needless sort.
 */
#include "framework/host/GameComponent.h"

#include "framework/host/Game.h"

namespace Corbel::Framework {

void GameComponent::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    OnEnabledChanged(this, EventArgs::Empty);
}

void GameComponent::SetUpdateOrder(int value) {
    if (updateOrder_ == value) return;
    updateOrder_ = value;
    OnUpdateOrderChanged(this, EventArgs::Empty);
}

void DrawableGameComponent::SetVisible(bool value) {
    if (visible_ == value) return;
    visible_ = value;
    OnVisibleChanged(this, EventArgs::Empty);
}

void DrawableGameComponent::SetDrawOrder(int value) {
    if (drawOrder_ == value) return;
    drawOrder_ = value;
    OnDrawOrderChanged(this, EventArgs::Empty);
}

// Follows the game pointer unchecked, so the component needs a live game.
Graphics::GraphicsDevice* DrawableGameComponent::GraphicsDevice() const { return GetGame()->GraphicsDevice(); }

}  // namespace Corbel::Framework

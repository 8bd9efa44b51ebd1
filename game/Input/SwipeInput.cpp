/*
 * Derives two virtual sticks from the current touches and a direction from four keys. Each Update
 * refreshes the base input state first, then rebuilds both sticks from nothing, so no stick value
 * carries over between updates.
 */
#include "game/Input/SwipeInput.h"

#include <algorithm>
#include <cmath>

#include "engine/Display/Screen.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/QBGame.h"

namespace ZellCore::Input {

using Corbel::Framework::Vector2;
using Quenby::Platform::DeviceInfo;

Vector2 DirectionOf(Vector2 v) {
    if (v.X == 0.0f && v.Y == 0.0f) return Vector2(1.0f, 0.0f);
    v.Normalize();
    return v;
}

SwipeInput::SwipeInput(void* owner)
    : InputState(owner), StickRadius(static_cast<float>(100.0 / static_cast<double>(DeviceInfo::DisplayScale))) {
    if (DeviceInfo::Family == DeviceInfo::FamilyTablet) {
        const float w = static_cast<float>(Quenby::Display::Screen::Width);
        const float h = static_cast<float>(Quenby::Display::Screen::Height);
        LeftCentre = Vector2(100.0f, h - 300.0f);
        RightCentre = Vector2(w - 100.0f, h - 300.0f);
    }
    LeftThumb = LeftCentre;
    RightThumb = RightCentre;
}

void SwipeInput::Install() {
    Quenby::QBGame::SetInputFactory([] { return std::make_unique<SwipeInput>(nullptr); });
}

void SwipeInput::Update(const Quenby::Utilities::GameClock& clock) {
    InputState::Update(clock);
    UpdateSticks(TouchPositions());
}

void SwipeInput::UpdateSticks(const std::vector<Vector2>& positions) {
    // Starting from rest lets a stick spring back once its touch is gone. With several touches
    // inside one radius, the last in the list wins.
    LeftStick = RightStick = Vector2(0.0f, 0.0f);
    LeftThumb = LeftCentre;
    RightThumb = RightCentre;
    for (const Vector2& p : positions) {
        MoveStick(p, LeftCentre, LeftStick, LeftThumb);
        MoveStick(p, RightCentre, RightStick, RightThumb);
    }
}

void SwipeInput::MoveStick(Vector2 position, Vector2 centre, Vector2& stick, Vector2& thumb) const {
    const double dx = static_cast<double>(position.X) - centre.X;
    const double dy = static_cast<double>(position.Y) - centre.Y;
    const float d = static_cast<float>(std::sqrt(dx * dx + dy * dy));
    // Written as a negation so that a NaN distance is rejected too; a touch exactly on the radius
    // does not count.
    if (!(d < StickRadius)) return;
    const Vector2 u = DirectionOf(position - centre);
    // With a radius of 100, a touch 20 away gives 0.6, and from about 34 on it stays at 1. The
    // thumb still follows the touch over the whole distance.
    const float deflection = std::clamp(static_cast<float>(static_cast<double>(d) / StickRadius * 3.0), 0.0f, 1.0f);
    stick = u * deflection;
    thumb = centre + u * d;
}

void SwipeInput::GetKeyDirection(Vector2& direction, Keys upKey, Keys downKey, Keys rightKey, Keys leftKey) const {
    direction = Vector2(0.0f, 0.0f);
    if (IsKeyDown(upKey)) direction.Y = -1.0f;
    if (IsKeyDown(downKey)) direction.Y = 1.0f;
    if (IsKeyDown(rightKey)) direction.X = 1.0f;
    if (IsKeyDown(leftKey)) direction.X = -1.0f;
    // Diagonals get length 1, like single keys; the test avoids normalizing a zero vector.
    if (direction.X != 0.0f || direction.Y != 0.0f) direction.Normalize();
}

}  // namespace ZellCore::Input

#pragma once
// The game's input state: the engine's touches, keys and gestures, plus two virtual thumbsticks near the
// lower corners of a tablet screen and a direction read from four keys. A stick's value is a direction
// times a deflection that reaches 1 at a third of its radius.
#include "engine/Input/InputState.h"

namespace ZellCore::Input {

class SwipeInput : public Quenby::Input::InputState {
public:
    explicit SwipeInput(void* owner);

    // Makes the engine game create this class as its input state.
    static void Install();

    void Update(const Quenby::Utilities::GameClock& clock) override;

    // (0, 0) with no key down; down wins over up and left over right; never NaN.
    void GetKeyDirection(Vector2& direction, Keys upKey, Keys downKey, Keys rightKey, Keys leftKey) const;

    // The sticks from the given touch positions (the touches of this update).
    void UpdateSticks(const std::vector<Vector2>& positions);

    Vector2 GetLeftStick() const { return LeftStick; }
    void SetLeftStick(Vector2 v) { LeftStick = v; }
    Vector2 GetRightStick() const { return RightStick; }
    void SetRightStick(Vector2 v) { RightStick = v; }
    Vector2 GetLeftCentre() const { return LeftCentre; }
    void SetLeftCentre(Vector2 v) { LeftCentre = v; }
    Vector2 GetRightCentre() const { return RightCentre; }
    void SetRightCentre(Vector2 v) { RightCentre = v; }
    Vector2 GetLeftThumb() const { return LeftThumb; }
    void SetLeftThumb(Vector2 v) { LeftThumb = v; }
    Vector2 GetRightThumb() const { return RightThumb; }
    void SetRightThumb(Vector2 v) { RightThumb = v; }
    float GetStickRadius() const { return StickRadius; }
    void SetStickRadius(float v) { StickRadius = v; }

    Vector2 LeftStick{0.0f, 0.0f};
    Vector2 RightStick{0.0f, 0.0f};
    Vector2 LeftCentre{0.0f, 0.0f};
    Vector2 RightCentre{0.0f, 0.0f};
    Vector2 LeftThumb{0.0f, 0.0f};
    Vector2 RightThumb{0.0f, 0.0f};
    float StickRadius;

private:
    void MoveStick(Vector2 position, Vector2 centre, Vector2& stick, Vector2& thumb) const;
};

// A unit vector of v's direction; (1, 0) for the zero vector, whose direction is undefined.
Corbel::Framework::Vector2 DirectionOf(Corbel::Framework::Vector2 v);

}  // namespace ZellCore::Input

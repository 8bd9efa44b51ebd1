#pragma once
// One snapshot per update of the touches and keys, with the gestures derived from them: taps,
// swipes, drags, pinches and two-finger rotation.
#include <vector>

#include "framework/input/KeyboardState.h"
#include "framework/input/Keys.h"
#include "framework/input/TouchCollection.h"
#include "framework/input/TouchLocation.h"
#include "framework/math/Point.h"
#include "framework/math/Rectangle.h"
#include "framework/math/Vector2.h"

namespace Corbel::Framework::Graphics {
class SpriteBatch;
}

namespace Quenby::Utilities {
class GameClock;
}

namespace Quenby::Input {

class InputState {
public:
    using Keys = Corbel::Framework::Input::Keys;
    using Point = Corbel::Framework::Point;
    using Rectangle = Corbel::Framework::Rectangle;
    using Vector2 = Corbel::Framework::Vector2;

    // A release counts as a tap when the finger moved less than this (times the display scale).
    static constexpr float TapDistance = 25.0f;
    // A release counts as a swipe when the finger moved faster than this (units a second) over the last
    // stretch of its stroke, SwipeTime long (or the whole stroke, or all of it since its last rest, when shorter).
    // Judged by the times the host took the touch panel's readings (by the updates that saw them where it gave
    // none), not one update, a stroke reads the same at any frame rate: a slow frame runs several updates on one
    // reading of the touches, taken as the frame began, of a finger that moved until its last event.
    static constexpr float SwipeSpeed = 800.0f;
    static constexpr float SwipeTime = 0.1f;
    // The longest a moving finger goes unseen, in seconds: one frame runs at most 0.2 s of updates. A
    // movement between two readings further apart took at most this long at the end, after a rest (and no longer
    // than the readings next to them lie apart); a lift this soon after the last movement, where it ended, ends
    // that movement.
    static constexpr float TouchGapTime = 0.25f;
    // A finger still this long between two moves rests: a swipe's speed is judged over the moves after its last
    // rest, never over the rest.
    static constexpr float RestTime = 0.05f;

    explicit InputState(void* owner);
    virtual ~InputState() = default;

    virtual void Update(const Utilities::GameClock& clock);
    virtual bool IsDown(Keys key, int button) const { return IsKeyDown(key) || IsButtonDown(button); }
    virtual bool IsButtonDown(int) const { return false; }
    virtual bool IsKeyDown(Keys key) const { return currentKeyboard_.IsKeyDown(key); }
    virtual bool IsButtonUp(int) const { return false; }
    virtual bool IsKeyUp(Keys key) const { return !currentKeyboard_.IsKeyDown(key); }
    virtual bool IsReleased(Keys key, int button) const { return IsButtonReleased(button) || IsKeyReleased(key); }
    virtual bool IsButtonReleased(int) const { return false; }
    virtual bool IsKeyReleased(Keys key) const {
        return !currentKeyboard_.IsKeyDown(key) && previousKeyboard_.IsKeyDown(key);
    }
    bool IsButtonPressed(int) const { return false; }
    // Down now and up in the previous snapshot.
    virtual bool IsNewKeyPress(Keys key) const {
        return currentKeyboard_.IsKeyDown(key) && !previousKeyboard_.IsKeyDown(key);
    }
    // The gamepad test, else the new key press; no gamepad reports a button here.
    virtual bool IsNewPress(Keys key, int button) const { return IsButtonPressed(button) || IsNewKeyPress(key); }

    int TouchCount() const { return int(currentPoints_.size()); }
    // This update's touch positions in display units, in the touch panel's order.
    const std::vector<Vector2>& TouchPositions() const { return currentPoints_; }
    Point GetTouchPoint(int index) const;
    Point GetTouchDownPoint(int index) const;
    std::vector<Keys> GetReleasedKeys() const;
    // The keys newly pressed in this update, in ascending key-code order.
    std::vector<Keys> GetPressedKeys() const;

    bool IsTouchDown() const;
    bool IsTouchDownIn(const Rectangle& rect) const;
    bool IsTouchReleased() const;
    bool IsTap() const;
    bool IsTapIn(const Rectangle& rect) const;
    bool IsSwipe() const;
    bool IsSwipeOutside(const Rectangle& rect) const;
    bool UpdatePinch();
    bool UpdateRotation();
    void DrawTouchMarker(Corbel::Framework::Graphics::SpriteBatch& batch) const;

    float HoldTime = 0.0f;
    void* Owner;
    Point PrimaryPoint;
    Point DragVector;
    float DragLength = 0.0f;
    Vector2 PreviousMove;
    // The last stretch's movement of the stroke that has just been lifted; zero in other updates.
    Vector2 SwipeVector;
    Point MoveVector;
    float MoveLength = 0.0f;
    float RotationDelta = 0.0f;
    float PinchScale = 1.0f;

private:
    bool ReleasedAfterTouch() const { return currentPoints_.empty() && !previousPoints_.empty(); }
    static Rectangle ScreenRectangle();

    std::vector<Vector2> touchDownPoints_;
    std::vector<Vector2> currentPoints_;
    std::vector<Vector2> previousPoints_;
    Corbel::Framework::Input::KeyboardState currentKeyboard_;
    Corbel::Framework::Input::Touch::TouchCollection touches_;
    Corbel::Framework::Input::Touch::TouchLocation scratch_;
    Corbel::Framework::Input::Touch::TouchCollection previousTouches_;
    Corbel::Framework::Input::KeyboardState previousKeyboard_;
    float previousDragLength_ = 0.0f;
    float previousMoveLength_ = 0.0f;
    float rotationStart_ = 0.0f;
    float pinchStartDistance_ = 0.0f;
    float previousHoldTime_ = 0.0f;
    struct StrokeSample {
        double Time;
        Vector2 Position;
    };
    void FollowStroke(const Corbel::Framework::Input::Touch::TouchLocation& touch, const StrokeSample* pressedAt);
    double MoveStart(size_t i) const;
    Vector2 StrokeAt(double time) const;
    void JudgeLiftedStroke();

    // Game seconds since construction, and when the single touch was last read.
    double time_ = 0.0;
    double strokeSeen_ = 0.0;
    // The single touch's stroke: where it went down, then where each move the host timed took it and each
    // reading where it had moved, with when the finger got there; on the host's clock when its readings are
    // timed, else on the updates'.
    std::vector<StrokeSample> stroke_;
    int strokeId_ = 0;
    bool strokeTimed_ = false;
    float swipeSpeed_ = 0.0f;
};

}  // namespace Quenby::Input

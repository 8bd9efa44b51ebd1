/*
 * Keeps the camera's current values apart from its goals: MoveTo, SetTarget, SetZoom and
 * SetRotation change only a goal, while JumpTo, SetPosition and SetZoomMultiplier also change the
 * current value at once. Update closes the gaps by a fixed share per call and ignores the clock,
 * so the speed of the easing follows the call rate.
 */
#pragma once

#include <vector>

#include "framework/math/Matrix.h"
#include "framework/math/Rectangle.h"
#include "framework/math/Vector2.h"

namespace Quenby::Utilities {
class GameClock;
}
namespace Quenby::Input {
class InputState;
}

namespace Quenby::Display {

// Eased camera with one view transform and visible rectangle per parallax depth.
class Camera {
public:
    using Vector2 = Corbel::Framework::Vector2;
    using Matrix = Corbel::Framework::Matrix;
    using Rectangle = Corbel::Framework::Rectangle;

    // 0: only X is divided by the depth, 1: only Y, 2: both.
    static int ParallaxAxes;

    explicit Camera(float zoom);
    virtual ~Camera() = default;

    virtual void Update(Utilities::GameClock* clock, Input::InputState* input);
    virtual void JumpTo(Vector2 p);
    virtual void MoveTo(Vector2 p);
    virtual void SetPosition(Vector2 p);

    // Registers the depths not yet known; they keep placeholder views until the next Update.
    void AddDepths(const std::vector<float>& depthList);
    // Takes any type with a const GetDepths(); other arguments go to the vector overload.
    template <typename Manager>
        requires requires(const Manager& m) { m.GetDepths(); }
    void AddDepths(const Manager& manager) {
        AddDepths(manager.GetDepths());
    }

    Rectangle GetVisibleRectangle(float depth) const;
    Matrix GetTransform(float depth) const;
    const std::vector<float>& GetDepths() const { return depths; }

    void SetZoomMultiplier(float m);

    Vector2 GetPosition() const { return position; }
    Vector2 GetTarget() const { return target; }
    void SetTarget(Vector2 p) { target = p; }
    Vector2 GetVelocity() const { return velocity; }
    void SetVelocity(Vector2 v) { velocity = v; }
    float GetZoom() const { return zoom; }
    // Update closes 1 percent of the gap to baseZoom times ZoomMultiplier per call, so the change
    // is gradual.
    void SetZoom(float z) { baseZoom = z; }
    float GetRotation() const { return rotation; }
    void SetRotation(float r) { targetRotation = r; }

    Vector2 Offset{0.0f, 0.0f};
    Vector2 OffsetTarget{0.0f, 0.0f};
    // At 0, Update leaves Offset where it is, whatever OffsetTarget holds.
    float OffsetEase = 0.0f;
    // Share of the distance to the target covered per Update; 1 would follow without delay.
    float PositionEase = 0.1f;
    // Multiplies OffsetTarget; at 0 the offset is drawn toward zero.
    float OffsetScale = 0.0f;
    float ZoomMultiplier = 1.0f;

protected:
    struct DepthView {
        float depth;
        Matrix transform;
        Rectangle visible;
    };

    const DepthView* FindDepth(float depth) const;

    // Same values in the same order as views; AddDepths extends both.
    std::vector<float> depths;
    std::vector<DepthView> views;
    Vector2 target{0.0f, 0.0f};
    float zoom;
    float baseZoom;
    float rotation = 0.0f;
    float targetRotation = 0.0f;
    Vector2 position{0.0f, 0.0f};
    Vector2 velocity{0.0f, 0.0f};
};

}  // namespace Quenby::Display

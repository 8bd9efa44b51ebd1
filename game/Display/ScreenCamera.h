#pragma once
// The screens' camera: looks ahead in the direction of travel, further the faster the racer moves
// (eased), and less when a zoom zone zooms in. A zoom multiplier below MinimumZoomMultiplier (a zone of 0)
// is raised to it before the look-ahead divides by it.
#include "engine/Display/Camera.h"

namespace ZellCore::Display {

class ScreenCamera : public Quenby::Display::Camera {
public:
    static constexpr float MinimumZoomMultiplier = 0.1f;
    static constexpr float LookAheadSmoothing = 0.02f;

    explicit ScreenCamera(float initialZoom);

    void Update(Quenby::Utilities::GameClock* clock, Quenby::Input::InputState* input) override;
    // Jumps there and drops the look-ahead, the speed input and any zoom zone.
    void SetPosition(Vector2 p) override;

    float GetBaseWidth() const { return baseWidth; }
    // How far ahead the camera looks at full speed at a zoom multiplier.
    float FullSpeedLookAhead(float zoomMultiplier) const { return baseWidth / (zoomMultiplier * 1.1f); }
    float GetSmoothedSpeed() const { return smoothedSpeed; }

private:
    float baseWidth;
    float smoothedSpeed = 0.0f;
};

}  // namespace ZellCore::Display

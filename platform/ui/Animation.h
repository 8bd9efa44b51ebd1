#pragma once
// Named view animations on the main run loop's clock, as the platform's begin/commit animation blocks:
//
//   Animation::Begin("step_1");
//   Animation::SetDelegate(...);      // the did-stop callback
//   view->SetAlpha(0.5f);             // frame, bounds, centre, transform, alpha and background animate
//   Animation::Commit();
//
// Inside a block a view's property takes its new value at once (hit tests and reads see it) while the
// picture moves from the value shown now to the new one over the duration (0.2 s unless set), after the
// delay, along the curve. A block ends delay + duration after its commit, also when it changed nothing;
// its did-stop callback then runs on the run loop with finished true. A later block that animates a
// property a running block animates takes the property over; a block whose properties were all taken over
// ends at once with finished false (one that lost only some ends on time, also with finished false).
// Transforms move through their scale, rotation (the shorter way round) and translation. Blocks nest:
// the inner block's settings are its own.
#include <cstdint>
#include <functional>
#include <string>

namespace Platform::UI {

class View;

enum class AnimationCurve : int { EaseInOut = 0, EaseIn = 1, EaseOut = 2, Linear = 3 };

class Animation {
public:
    using DidStop = std::function<void(const std::string& animationId, bool finished, void* context)>;
    static constexpr double DefaultDuration = 0.2;

    static void Begin(const std::string& animationId, void* context = nullptr);
    static void SetDuration(double seconds);
    static void SetDelay(double seconds);
    static void SetCurve(AnimationCurve curve);
    // Start from what is on screen now (the default here in any case) and take running ones over at once.
    static void SetBeginsFromCurrentState(bool on);
    static void SetDelegate(DidStop didStop);
    static void Commit();
    // Off: changes inside a block apply without animating.
    static void SetAnimationsEnabled(bool on);
    static bool AreAnimationsEnabled();

    // Whether a block is open (between Begin and Commit).
    static bool InBlock();
    // Whether anything animates now (the compositor draws every frame then).
    static bool IsAnimating();
    // Number of committed blocks not yet ended.
    static size_t RunningCount();
    // Whether the view has a property in flight.
    static bool IsAnimating(const View* view);

    // Drops every animation and open block without callbacks (tests, teardown).
    static void Reset();

private:
    friend class View;
    enum class Property { Bounds, Center, Transform, Alpha, Background };
    static constexpr int MaxValues = 6;
    // Inside an open block: animates the property from the values shown to the new ones. False outside.
    static bool Record(View* view, Property property, const float* from, const float* to, int count);
    // The values shown now of a property in flight; false when none is.
    static bool Presentation(const View* view, Property property, float* out, int count);
    // A view going away drops its animations (their blocks end as if taken over).
    static void Forget(const View* view);
};

}  // namespace Platform::UI

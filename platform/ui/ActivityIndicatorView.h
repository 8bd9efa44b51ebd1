#pragma once
// The platform's activity indicator: twelve spokes turning one step every 1/12 s on the run loop's clock
// while it animates; large white 37 x 37 points, white and gray 20 x 20. Hidden when stopped unless told
// otherwise.
#include <cstdint>

#include "platform/ui/View.h"

namespace Platform::UI {

// The platform's numbers.
enum class ActivityIndicatorStyle : int { WhiteLarge = 0, White = 1, Gray = 2 };

class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
    ActivityIndicatorView(Rect frame, ActivityIndicatorStyle style);
    ~ActivityIndicatorView() override;

    ActivityIndicatorStyle Style() const { return style_; }
    void SetStyle(ActivityIndicatorStyle style);
    void StartAnimating();
    void StopAnimating();
    bool IsAnimating() const { return timer_ != 0; }
    bool HidesWhenStopped() const { return hidesWhenStopped_; }
    void SetHidesWhenStopped(bool on);
    // The spoke drawn brightest now (0 to 11).
    int Step() const { return step_; }

    Size SizeThatFits(Size size) const override;
    const char* ClassName() const override { return "UIActivityIndicatorView"; }

protected:
    void DrawRect(GraphicsContext& g, const Rect& rect) override;

private:
    ActivityIndicatorStyle style_;
    uint64_t timer_ = 0;
    int step_ = 0;
    bool hidesWhenStopped_ = true;
};

}  // namespace Platform::UI

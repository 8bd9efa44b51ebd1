#pragma once
// The round back button of the front-end screens: at (0.08, 0.95) of the screen, lifted once its picture is
// known just as far as keeps the whole of it on the screen, a little clear of the bottom edge, on every device.
#include "engine/UI/Widget.h"

namespace ZellCore::UI {

class BackButton : public Quenby::UI::RectWidget {
public:
    // The face's least distance from the screen's edges, as a share of the screen's height.
    static constexpr float EdgeMargin = 0.01f;

    explicit BackButton(Quenby::UI::WidgetCallback callback);
    void SetTexture(Quenby::Content::ContentCache& cache) override;
};

}  // namespace ZellCore::UI

#pragma once
// The pull tab's geometry from its theme: the page area, the border and tab strip, and the translations that
// place the tab for each state. The theme reader fills VLPullTabThemeGeometry; a value the theme lacks (or
// gives as something other than a number) is absent here and reads as 0 where a size is needed.
#include <optional>

#include "sdk/data/VLJson.h"

#include "platform/ui/Geometry.h"

// Screen edges and pull-tab states as the SDK numbers them.
enum VLPullTabEdge : int { VLPullTabEdgeBottom = 0, VLPullTabEdgeRight = 1, VLPullTabEdgeTop = 2, VLPullTabEdgeLeft = 3 };
enum VLPullTabState : int { VLPullTabStateHidden = 0, VLPullTabStateTab = 1, VLPullTabStateBanner = 2, VLPullTabStateFull = 3 };

struct VLPullTabTranslations {
    std::optional<float> offscreen, tabvisible, fullvisibility, news;
};

// Keyboard handling for one orientation: its height, the page's offset and the slide per edge.
struct VLPullTabKeyboard {
    std::optional<float> height, offset, offset_bottom, offset_top, offset_left, offset_right;
};

struct VLPullTabThemeGeometry {
    // From the device config of "pulltab/config" (its "iPhone" or "iPad" dictionary); anything not an object
    // gives an empty geometry.
    static VLPullTabThemeGeometry fromDeviceConfig(const VLJson& config);

    float contentwidth = 0, contentheight = 0;
    float bordersize = 0, tabsize = 0;
    // Absent when the device config has no "translations" dictionary.
    std::optional<VLPullTabTranslations> translations;
    std::optional<VLPullTabKeyboard> keyboard_portrait, keyboard_landscape;

    // (0, 0, contentwidth, contentheight): the page area inside a pull-tab view.
    Platform::UI::Rect contentRectFromThemeFile() const { return {0, 0, contentwidth, contentheight}; }
    float borderAndTabSizeFromThemeFile() const { return bordersize + tabsize; }
    // "keyboard_landscape" in orientations 3 and 4, else "keyboard_portrait".
    const std::optional<VLPullTabKeyboard>& keyboardDataFromThemeFileForOrientation(int orientation) const {
        return orientation == 3 || orientation == 4 ? keyboard_landscape : keyboard_portrait;
    }
};

namespace VLPullTabGeometry {

// Orientations 3 and 4.
bool isLandscape(int orientation);
// The point of a slide amount along the edge: a positive amount moves the views in from the edge.
Platform::UI::Point pointForEdge(int edge, float amount);
// The hosted page view's transform in the pull-tab view: shown, or its hidden place to slide from.
Platform::UI::AffineTransform transformForAnimation(const VLPullTabThemeGeometry& geometry, int edge, int orientation,
                                                    bool twoStageMode, bool shown);

}  // namespace VLPullTabGeometry

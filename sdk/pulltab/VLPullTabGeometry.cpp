/*
 * Turns the theme's device config into plain numbers and works out from them where the pull tab
 * and its hosted page sit. Reading is lenient: a value of the wrong type counts as missing, so a
 * damaged theme gives zeros or absent fields and no error. The placement functions keep no state;
 * the same geometry, edge, orientation and mode give the same result.
 */
#include "sdk/pulltab/VLPullTabGeometry.h"

#include "sdk/data/VLJson.h"

namespace {

// A value counts only when it is a number; read as a double and narrowed once.
std::optional<float> numberAt(const VLJson& dict, const char* key) {
    if (!dict.is_object()) return std::nullopt;
    auto it = dict.find(key);
    if (it == dict.end() || !it->is_number()) return std::nullopt;
    return float(it->get<double>());
}

const VLJson* objectAt(const VLJson& dict, const char* key) {
    if (!dict.is_object()) return nullptr;
    auto it = dict.find(key);
    return it != dict.end() && it->is_object() ? &*it : nullptr;
}

// A missing dictionary gives no keyboard data at all, while a present one with missing keys gives
// a value with those fields absent. The values are filled in by position, so their order must
// match the fields of VLPullTabKeyboard.
std::optional<VLPullTabKeyboard> keyboardAt(const VLJson& config, const char* key) {
    const VLJson* k = objectAt(config, key);
    if (!k) return std::nullopt;
    return VLPullTabKeyboard{numberAt(*k, "height"),        numberAt(*k, "offset"),    numberAt(*k, "offset_bottom"),
                             numberAt(*k, "offset_top"),    numberAt(*k, "offset_left"), numberAt(*k, "offset_right")};
}

}  // namespace

VLPullTabThemeGeometry VLPullTabThemeGeometry::fromDeviceConfig(const VLJson& config) {
    VLPullTabThemeGeometry g;
    g.contentwidth = numberAt(config, "contentwidth").value_or(0);
    g.contentheight = numberAt(config, "contentheight").value_or(0);
    g.bordersize = numberAt(config, "bordersize").value_or(0);
    g.tabsize = numberAt(config, "tabsize").value_or(0);
    if (const VLJson* t = objectAt(config, "translations"))
        g.translations = VLPullTabTranslations{numberAt(*t, "offscreen"), numberAt(*t, "tabvisible"),
                                               numberAt(*t, "fullvisibility"), numberAt(*t, "news")};
    g.keyboard_portrait = keyboardAt(config, "keyboard_portrait");
    g.keyboard_landscape = keyboardAt(config, "keyboard_landscape");
    return g;
}

namespace VLPullTabGeometry {

using Platform::UI::AffineTransform;
using Platform::UI::Point;

bool isLandscape(int orientation) { return orientation == 3 || orientation == 4; }

// Opposite edges share an axis with the sign turned: an amount of 40 gives (0, 40) at the bottom
// and (0, -40) at the top. An unknown edge gives no movement.
Point pointForEdge(int edge, float amount) {
    switch (edge) {
        case VLPullTabEdgeBottom: return {0, amount};
        case VLPullTabEdgeRight: return {amount, 0};
        case VLPullTabEdgeTop: return {0, -amount};
        case VLPullTabEdgeLeft: return {-amount, 0};
        default: return {0, 0};
    }
}

AffineTransform transformForAnimation(const VLPullTabThemeGeometry& geometry, int edge, int orientation, bool twoStageMode,
                                      bool shown) {
    const float W = geometry.contentwidth, H = geometry.contentheight, B = geometry.borderAndTabSizeFromThemeFile();
    const bool portrait = orientation == 1 || orientation == 2;
    const bool landscape = isLandscape(orientation);
    const float squashY = 0.9f, squashX = 0.92f;
    float sx = 1, sy = 1, tx = 0, ty = 0;
    // Across the edge without two-stage mode the page is shown where the edge's own orientation shows it: at its
    // hidden place it would stay out of sight in the opened pull tab.
    switch (edge) {
        // With H 400 and B 40, a portrait page is hidden at 440 and shown at 40, which leaves the
        // first 40 points of the view clear of it. In landscape two-stage mode it shrinks to 0.9
        // of its height and moves by half of what it lost: 400 * 0.1 * 0.5 = 20.
        case VLPullTabEdgeBottom:
            if (portrait) {
                ty = shown ? B : H + B;
            } else if (!twoStageMode) {
                ty = shown ? B : H;
            } else {
                sy = squashY;
                ty = shown ? H * (1.0f - squashY) * 0.5f : H;
            }
            break;
        case VLPullTabEdgeRight:
            if (landscape) {
                tx = shown ? B : W + B;
            } else if (!twoStageMode) {
                tx = shown ? B : W;
            } else {
                sx = squashX;
                // For W 300 this is 300 * 0.08 - 10 = 14; the left edge's counterpart gives -24 +
                // 5 = -19.
                tx = shown ? W * (1.0f - squashX) - 10 : W;
            }
            break;
        // At the top and left edges the shown page starts at the view's origin, not at B, and its
        // hidden place has a negative offset.
        case VLPullTabEdgeTop:
            if (portrait) {
                ty = shown ? 0 : -(H + B);
            } else if (!twoStageMode) {
                ty = shown ? 0 : -H;
            } else {
                sy = squashY;
                ty = shown ? -(H * (1.0f - squashY) * 0.5f) : -H;
            }
            break;
        case VLPullTabEdgeLeft:
            if (landscape) {
                tx = shown ? 0 : -(H + B);
            } else if (!twoStageMode) {
                tx = shown ? 0 : -W;
            } else {
                sx = squashX;
                tx = shown ? -(W * (1.0f - squashX)) + 5 : -W;
            }
            break;
        default: return AffineTransform::Identity();
    }
    return AffineTransform::MakeScale(sx, sy).Translate(tx, ty);
}

}  // namespace VLPullTabGeometry

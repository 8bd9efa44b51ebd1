#pragma once
// The drawing primitives with which a skinned view paints its skin items into the current graphics context:
// one-line text with outline or emboss and optional shrinking, wrapped text, images at the item rectangle or
// filling a rectangle, the labels and web views some items need, and a tab's badge with its own font fitting.
// Stateless: class methods only. Rectangles come from the item's "x", "y", "w", "h"; fonts are the bold system
// font. A badge with no height draws nothing (its font fitting would divide by that height).
#include <memory>
#include <optional>
#include <string>

#include "sdk/data/VLJson.h"

#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/WebView.h"
#include "sdk/themes/VLTheming.h"

class VLSkinnedViewDelegate;

namespace VLUIConvert {
Platform::UI::Rect rect(const VLRectF& r);
Platform::UI::Color color(const VLColor& c);
// The item rectangle of a skin item.
Platform::UI::Rect itemRect(const VLJson& item);
// The theme's image for the path as a view image (the same image for the same decoded picture), or null.
std::shared_ptr<Platform::UI::Image> themeImage(const std::string& path);
// A decoded picture as a view image, or null.
std::shared_ptr<Platform::UI::Image> image(const std::shared_ptr<Platform::DecodedImage>& picture);
std::optional<std::string> string(const VLJson& object, const char* key);
std::optional<double> number(const VLJson& object, const char* key);
// Whether every coordinate of the rectangle is finite.
bool finite(const Platform::UI::Rect& r);
}  // namespace VLUIConvert

class VLSkinnedItemRenderer {
public:
    using Json = VLJson;
    using Rect = Platform::UI::Rect;

    static Platform::UI::TextAlignment textAlignmentFromItem(const Json& item);
    static std::optional<Platform::UI::Color> getColourFromColourItem(const Json& item);
    static void setCurrentContextColourFromString(const std::optional<std::string>& colour);
    static void setCurrentContextColourFromColourItem(const Json& item);
    static void setCurrentContextColourFromBackgroundColourItem(const Json& item);

    static void renderOneLineTextItem(const Json& item, const std::string& text, const Rect& container);
    static void doRenderOneLineTextItem(const Json& item, const std::string& text, const Rect& container,
                                        const Platform::UI::AffineTransform& transform);
    static void renderMultiLineTextItem(const Json& item, const std::string& text, const Rect& container);
    static void renderMultiLineTextItemFromLabel(const Json& item, const std::string& text, const Rect& container);
    static std::shared_ptr<Platform::UI::Label> createLabelForStretchyItem(const Json& item, const std::string& text, const Rect& frame);
    static std::shared_ptr<Platform::UI::WebView> createYouTubeWebViewForFrame(const Rect& frame);
    static void renderImageItem(const Json* item, const Platform::UI::Image* image, const Rect& container, bool fill = false);
    static void renderBadgeForButton(const Json* item, const std::optional<std::string>& text, const Rect& container,
                                     VLSkinnedViewDelegate* delegate);
    // Nothing (logged) for a zero target, a missing text or font.
    static std::optional<Platform::UI::Font> getFontForTargetFontHeight(float target, const std::optional<std::string>& text,
                                                                        const std::optional<Platform::UI::Font>& font);
    static Rect stretchRectFromStretchString(const std::string& rect, const Rect& source);
};

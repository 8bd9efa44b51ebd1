/*
 * Turns skin items, JSON objects from a theme, into drawing calls on the current graphics context,
 * with the small conversions from theme types to view types that this needs. A colour first goes
 * into the context's fill colour and the text call after it draws with that, so the colour must be
 * set before the draw it is for. renderOneLineTextItem, renderMultiLineTextItem and the badge do
 * this between SaveGState and RestoreGState, so no colour reaches the next item. The one state
 * that lasts between calls is the map of converted pictures.
 */
#include "sdk/views/VLSkinnedItemRenderer.h"

#include "sdk/data/VLJson.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "platform/ui/StringDrawing.h"
#include "sdk/core/VLLog.h"
#include "sdk/protocol/VLAbstractServerData.h"

using Platform::UI::Font;
using Platform::UI::GraphicsContext;
using Platform::UI::LineBreakMode;
using Platform::UI::Rect;
using Platform::UI::TextAlignment;
using Json = VLJson;

namespace VLUIConvert {

Rect rect(const VLRectF& r) { return {r.x, r.y, r.w, r.h}; }

Platform::UI::Color color(const VLColor& c) { return {float(c.red), float(c.green), float(c.blue), float(c.alpha)}; }

Rect itemRect(const Json& item) { return rect(VLTheming::dimensionsFromItem(item)); }

std::shared_ptr<Platform::UI::Image> image(const std::shared_ptr<Platform::DecodedImage>& picture) {
    // The buffer must hold four bytes for each pixel, so a 2 by 2 picture needs 16. The first
    // factor is widened to size_t so that the product is not computed in int, where large sizes
    // would overflow.
    if (!picture || picture->PixelWidth <= 0 || picture->PixelHeight <= 0 ||
        picture->Rgba.size() < size_t(picture->PixelWidth) * picture->PixelHeight * 4)
        return nullptr;
    // Theme and fetched pictures are shared and never change: one view image each.
    static std::map<const Platform::DecodedImage*, std::pair<std::weak_ptr<Platform::DecodedImage>, std::shared_ptr<Platform::UI::Image>>> made;
    // The map is keyed by address, and a freed picture's address can be used again. The entry
    // counts only if its weak pointer still locks to this very picture; otherwise a new picture
    // could get an old one's image. The map has no lock, so calls must come from one thread at a
    // time.
    auto found = made.find(picture.get());
    if (found != made.end() && found->second.first.lock() == picture) return found->second.second;
    // The map holds the view images strongly, so they outlive their pictures until this sweep. It
    // runs only on a miss, just before a new entry goes in.
    std::erase_if(made, [](const auto& entry) { return entry.second.first.expired(); });
    auto out = Platform::UI::Image::FromRgba(picture->PixelWidth, picture->PixelHeight, picture->Rgba.data(), picture->Scale);
    made[picture.get()] = {picture, out};
    return out;
}

std::shared_ptr<Platform::UI::Image> themeImage(const std::string& path) {
    return image(VLTheming::sharedInstance().getImageFromPath(path));
}

std::optional<std::string> string(const Json& object, const char* key) {
    if (const std::string* s = VLJsonRead::string(&object, key)) return *s;
    return std::nullopt;
}

std::optional<double> number(const Json& object, const char* key) { return VLJsonRead::number(&object, key); }

// Callers test this before drawing or building a view, so that a NaN or infinite coordinate from
// the item ends there and never enters layout arithmetic.
bool finite(const Rect& r) { return std::isfinite(r.X) && std::isfinite(r.Y) && std::isfinite(r.Width) && std::isfinite(r.Height); }

}  // namespace VLUIConvert

namespace {

// Keeps a missing size apart from a size of 0: some callers refuse to draw without one, others
// fall back to a number of their own.
std::optional<float> fontSize(const Json& item, const char* key = "size") {
    auto v = VLUIConvert::number(item, key);
    return v ? std::optional<float>(float(*v)) : std::nullopt;
}

float textHeight(const std::string& text, const Font& font) { return Platform::UI::SizeWithFont(text, font).Height; }

}  // namespace

// A missing or unknown "halign" compares unequal to both names and ends as Left, which is also the
// only alignment that allows shrinking in doRenderOneLineTextItem.
TextAlignment VLSkinnedItemRenderer::textAlignmentFromItem(const Json& item) {
    auto h = VLUIConvert::string(item, "halign");
    if (h == "center") return TextAlignment::Center;
    if (h == "right") return TextAlignment::Right;
    return TextAlignment::Left;
}

// Empty both for a missing "color" and for one the theme can't turn into a colour. The label
// functions then leave the label's own text colour alone.
std::optional<Platform::UI::Color> VLSkinnedItemRenderer::getColourFromColourItem(const Json& item) {
    auto c = VLUIConvert::string(item, "color");
    if (!c) return std::nullopt;
    auto colour = VLTheming::sharedInstance().uiColorFromString(*c);
    return colour ? std::optional(VLUIConvert::color(*colour)) : std::nullopt;
}

// On a missing, empty or unknown colour the fill colour stays as it was, so the next draw uses
// whatever was set before.
void VLSkinnedItemRenderer::setCurrentContextColourFromString(const std::optional<std::string>& colour) {
    GraphicsContext* g = GraphicsContext::Current();
    if (!colour || colour->empty()) return VLLog("[VLSkinnedItemRenderer] ");
    auto c = VLTheming::sharedInstance().uiColorFromString(*colour);
    if (!c) return VLLog("[VLSkinnedItemRenderer] no color from string in setCurrentContextColourFromString");
    if (g) g->SetFillColor(VLUIConvert::color(*c));
}

// The key is tested here, so an item without "color" is no reason for a log line; only a present
// but unusable value is logged.
void VLSkinnedItemRenderer::setCurrentContextColourFromColourItem(const Json& item) {
    if (auto c = VLUIConvert::string(item, "color")) setCurrentContextColourFromString(c);
}

void VLSkinnedItemRenderer::setCurrentContextColourFromBackgroundColourItem(const Json& item) {
    if (auto c = VLUIConvert::string(item, "bgcolor")) setCurrentContextColourFromString(c);
}

// Draws the same text several times, each pass over the last. The coloured copies come first and
// the text in its own colour last, since the reverse order would cover it.
void VLSkinnedItemRenderer::renderOneLineTextItem(const Json& item, const std::string& text, const Rect& container) {
    GraphicsContext* g = GraphicsContext::Current();
    if (!g) return;
    using T = Platform::UI::AffineTransform;
    g->SaveGState();
    // "bgcolor" gives an outline: four copies moved one point along both axes, to the four
    // diagonals. It wins over the emboss colours when an item has both kinds.
    if (item.contains("bgcolor")) {
        setCurrentContextColourFromBackgroundColourItem(item);
        for (auto [dx, dy] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}})
            doRenderOneLineTextItem(item, text, container, T::MakeTranslation(dx, dy));
    } else if (item.contains("mbhighcolor") && item.contains("mbshadowcolor")) {
        // The emboss needs both colours. The first copy lies 0.7 points towards larger x and y,
        // the second 0.7 points the other way, and the text between them.
        setCurrentContextColourFromString(VLUIConvert::string(item, "mbhighcolor"));
        doRenderOneLineTextItem(item, text, container, T::MakeTranslation(0.7f, 0.7f));
        setCurrentContextColourFromString(VLUIConvert::string(item, "mbshadowcolor"));
        doRenderOneLineTextItem(item, text, container, T::MakeTranslation(-0.7f, -0.7f));
    }
    setCurrentContextColourFromColourItem(item);
    doRenderOneLineTextItem(item, text, container, T::Identity());
    g->RestoreGState();
}

void VLSkinnedItemRenderer::doRenderOneLineTextItem(const Json& item, const std::string& text, const Rect&,
                                                    const Platform::UI::AffineTransform& transform) {
    GraphicsContext* g = GraphicsContext::Current();
    Rect r = VLUIConvert::itemRect(item);
    if (!g || !VLUIConvert::finite(r)) return;
    // Only the rectangle is moved, not the context, so the offset of one pass can't add to the
    // next.
    r = transform.Apply(r);
    auto size = fontSize(item);
    if (!size || *size <= 0) return VLLog("[VLSkinnedItemRenderer] no font size in renderOneLineText");
    // 1000 stands for "no minimum size given". An item that names 1000 itself is therefore treated
    // the same way.
    float minimum = fontSize(item, "minsize").value_or(1000.0f);
    Font font = Font::BoldSystemFont(*size);
    TextAlignment alignment = textAlignmentFromItem(item);
    // Shrinking to a minimum size is done only for left-aligned text, as DrawAtPoint gets a point
    // and a width but no alignment. Centred or right-aligned text keeps its size and is cut at the
    // tail, even with a "minsize".
    if (minimum == 1000.0f || alignment != TextAlignment::Left)
        Platform::UI::DrawInRect(*g, text, r, font, LineBreakMode::TailTruncation, alignment);
    else
        Platform::UI::DrawAtPoint(*g, text, r.Origin(), r.Width, font, minimum, nullptr, LineBreakMode::TailTruncation,
                                  Platform::UI::BaselineAdjustment::AlignCenters);
}

void VLSkinnedItemRenderer::renderMultiLineTextItem(const Json& item, const std::string& text, const Rect& container) {
    // This leaves before SaveGState, so the save and restore below stay paired; the label sets its
    // own colour and needs neither.
    if (VLUIConvert::string(item, "valign") == "center") return renderMultiLineTextItemFromLabel(item, text, container);
    GraphicsContext* g = GraphicsContext::Current();
    if (!g) return;
    g->SaveGState();
    setCurrentContextColourFromColourItem(item);
    auto size = fontSize(item);
    Rect r = VLUIConvert::itemRect(item);
    if (!size || *size <= 0)
        VLLog("[VLSkinnedItemRenderer] no font size in renderMultiLineText");
    else if (VLUIConvert::finite(r))
        Platform::UI::DrawInRect(*g, text, r, Font::BoldSystemFont(*size), LineBreakMode::WordWrap, textAlignmentFromItem(item));
    g->RestoreGState();
}

void VLSkinnedItemRenderer::renderMultiLineTextItemFromLabel(const Json& item, const std::string& text, const Rect&) {
    GraphicsContext* g = GraphicsContext::Current();
    Rect r = VLUIConvert::itemRect(item);
    if (!g || !VLUIConvert::finite(r)) return;
    // The label is a local used only to lay out and paint the text at once. It never joins a view
    // tree and is gone on return.
    Platform::UI::Label label(r);
    // A missing size becomes 0 here, while renderMultiLineTextItem logs it and draws nothing.
    label.SetFont(Font::BoldSystemFont(fontSize(item).value_or(0)));
    if (auto minimum = fontSize(item, "minsize")) label.SetMinimumFontSize(*minimum);
    label.SetAdjustsFontSizeToFitWidth(true);
    label.SetNumberOfLines(0);
    label.SetLineBreakMode(LineBreakMode::WordWrap);
    label.SetText(text);
    label.SetTextAlignment(textAlignmentFromItem(item));
    if (auto c = getColourFromColourItem(item)) label.SetTextColor(*c);
    label.SetBackgroundColor(Platform::UI::Color::Clear());
    label.DrawTextInRect(*g, r);
}

std::shared_ptr<Platform::UI::Label> VLSkinnedItemRenderer::createLabelForStretchyItem(const Json& item, const std::string& text,
                                                                                      const Rect& frame) {
    auto label = std::make_shared<Platform::UI::Label>(frame);
    label->SetAdjustsFontSizeToFitWidth(false);
    label->SetNumberOfLines(0);
    label->SetFont(Font::BoldSystemFont(fontSize(item).value_or(0)));
    label->SetLineBreakMode(LineBreakMode::WordWrap);
    label->SetText(text);
    label->SetTextAlignment(textAlignmentFromItem(item));
    if (auto c = getColourFromColourItem(item)) label->SetTextColor(*c);
    label->SetAutoresizingMask(Platform::UI::FlexibleHeight);
    label->SetBackgroundColor(Platform::UI::Color::Clear());
    // Must come after the font, text and line settings, because it measures with them.
    // VLSkinnedView reads the resulting height to size its own frame.
    label->SizeToFit();
    return label;
}

std::shared_ptr<Platform::UI::WebView> VLSkinnedItemRenderer::createYouTubeWebViewForFrame(const Rect& frame) {
    return std::make_shared<Platform::UI::WebView>(frame);
}

void VLSkinnedItemRenderer::renderImageItem(const Json* item, const Platform::UI::Image* image, const Rect& container, bool fill) {
    if (!item || !image) return VLLog("[VLSkinnedItemRenderer] no item or data in renderItem: withImageData:");
    GraphicsContext* g = GraphicsContext::Current();
    // With fill the item's own rectangle is ignored and the image covers the whole container.
    Rect r = fill ? container : VLUIConvert::itemRect(*item);
    if (g && VLUIConvert::finite(r)) g->DrawImage(*image, r);
}

void VLSkinnedItemRenderer::renderBadgeForButton(const Json* item, const std::optional<std::string>& text, const Rect&,
                                                 VLSkinnedViewDelegate*) {
    if (!item || !text) return VLLog("[VLSkinnedItemRenderer] no item or string in renderBadgeForButton");
    GraphicsContext* g = GraphicsContext::Current();
    if (!g) return;
    auto badge = VLUIConvert::themeImage("images/global_components/badge.png");
    Rect I = VLUIConvert::itemRect(*item);
    if (!badge || !VLUIConvert::finite(I)) return;
    g->SaveGState();
    float w = badge->GetSize().Width, h = badge->GetSize().Height;
    // The badge may be at most 26 by 22 points, or less if the item is smaller. One factor scales
    // both sides, so the shape is kept: a 40 by 30 image in a large item gets the factor 26 / 40 =
    // 0.65 and becomes 26 by 19.5.
    float maxW = std::min(I.Width, 26.0f), maxH = std::min(I.Height, 22.0f);
    if (w > maxW) {
        float s = maxW / w;
        w *= s;
        h *= s;
    } else if (h > maxH) {
        float s = maxH / h;
        w *= s;
        h *= s;
    }
    // Sits in the item's top right corner. With X 100, Width 60 and a badge 26 wide it starts at
    // 134 and ends at 160, the item's right edge.
    Rect B{I.X + I.Width - w, I.Y, w, h};
    g->DrawImage(*badge, B);
    // A badge without height has no room for text (the fitting below would divide by it).
    if (B.Height > 0) {
        g->SetFillColor(Platform::UI::Color::White());
        Font font = Font::BoldSystemFont(14);
        Platform::UI::Size T = Platform::UI::SizeWithFont(*text, font);
        // Refits the font when the text is taller than the badge or fills less than 79 percent of
        // it. For a badge 22 high, text 18 high gives 0.82 and keeps size 14, while 17 gives 0.77
        // and asks for round(17.38) = 17. If no font comes back, size 14 stays.
        if (B.Height < T.Height || T.Height / B.Height < 0.79f) {
            if (auto fitted = getFontForTargetFontHeight(std::round(B.Height * 0.79f), text, font)) font = *fitted;
            T = Platform::UI::SizeWithFont(*text, font);
        }
        // A quarter of the spare height goes above the text, so it sits higher than the middle: 22
        // minus 17 leaves 5 and moves it down 1.25. Without a status bar skin it also moves one
        // point left.
        Rect textRect = B.Offset(VLTheming::sharedInstance().statusBarSkinInTheme() ? 0.0f : -1.0f, (B.Height - T.Height) * 0.25f);
        Platform::UI::DrawInRect(*g, *text, textRect, font, LineBreakMode::WordWrap, TextAlignment::Center);
    }
    g->RestoreGState();
}

std::optional<Font> VLSkinnedItemRenderer::getFontForTargetFontHeight(float target, const std::optional<std::string>& text,
                                                                      const std::optional<Font>& current) {
    // The badge's rounded target can be 0 although the badge has height: 0.6 * 0.79 = 0.474 rounds
    // to 0. The caller then keeps its font.
    if (target == 0 || !text || !current) {
        VLLog("[VLSkinnedItemRenderer] no targetFontHeight, string or currentFont in getFontForTargetFontHeight");
        return std::nullopt;
    }
    float H = textHeight(*text, *current), p = current->PointSize;
    Font result = *current;
    int steps = 0;
    if (target < H) {
        // Steps the size by one point until the measured height passes the target. The first round
        // measures the starting size again, because p changes only after its use. The count of 15
        // ends the search when the height doesn't follow the size, as with empty text.
        while (H > target && steps < 15) {
            result = Font::BoldSystemFont(p);
            H = textHeight(*text, result);
            p -= 1;
            ++steps;
        }
    } else {
        while (H < target && steps < 15) {
            result = Font::BoldSystemFont(p);
            H = textHeight(*text, result);
            p += 1;
            ++steps;
        }
    }
    // A search that used all 15 rounds is given up for size 14, so the caller gets a usable font
    // and not the last one tried.
    if (steps == 15) {
        VLLog("%s:%d [VLSkinnedItemRenderer] unable to resize font for badge, setting boldSystemFontOfSize:%f", __func__, __LINE__, 14.0);
        result = Font::BoldSystemFont(14);
    }
    return result;
}

// Turns a rectangle in points into fractions of the source: 10, 5, 20, 10 in a source of 100 by 50
// gives 0.1, 0.1, 0.2, 0.2. The source's width and height must not be 0.
Rect VLSkinnedItemRenderer::stretchRectFromStretchString(const std::string& rect, const Rect& source) {
    Rect r = Platform::UI::RectFromString(rect);
    return {r.X / source.Width, r.Y / source.Height, r.Width / source.Width, r.Height / source.Height};
}

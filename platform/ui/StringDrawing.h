#pragma once
// Drawing and measuring strings with Pango over Cairo, as the platform's string drawing does: one line cut
// to a width, wrapped text in a rectangle (clipped at its bottom), text that shrinks down to a minimum font
// size to fit a width. Text is drawn in the current context's fill colour.
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace Platform::UI {

class GraphicsContext;

// The platform's numbers.
enum class LineBreakMode : int { WordWrap = 0, CharacterWrap = 1, Clip = 2, HeadTruncation = 3, TailTruncation = 4, MiddleTruncation = 5 };
enum class TextAlignment : int { Left = 0, Center = 1, Right = 2 };
enum class BaselineAdjustment : int { AlignBaselines = 0, AlignCenters = 1, None = 2 };

// One line, unlimited width.
Size SizeWithFont(const std::string& text, const Font& font);
// One line cut to the width with the line break mode.
Size SizeWithFont(const std::string& text, const Font& font, float width, LineBreakMode mode);
// Wrapped into the size: the height is at most the given height (whole lines).
Size SizeWithFont(const std::string& text, const Font& font, Size constrained, LineBreakMode mode);
// One line that shrinks from the font's size down to minFontSize to fit the width; the size used goes to
// actualFontSize when given.
Size SizeWithFont(const std::string& text, const Font& font, float minFontSize, float* actualFontSize, float width,
                  LineBreakMode mode);

// One line at the point, unlimited width. Returns the size drawn.
Size DrawAtPoint(GraphicsContext& g, const std::string& text, Point p, const Font& font);
// One line at the point cut to the width.
Size DrawAtPoint(GraphicsContext& g, const std::string& text, Point p, float width, const Font& font, LineBreakMode mode);
// One line at the point for the width, shrinking down to minFontSize first, then cut; the baseline
// adjustment places a shrunk line in the height of the original font's line.
Size DrawAtPoint(GraphicsContext& g, const std::string& text, Point p, float width, const Font& font, float minFontSize,
                 float* actualFontSize, LineBreakMode mode, BaselineAdjustment adjustment);
// Wrapped in the rectangle from its top, clipped at its bottom, aligned within its width.
Size DrawInRect(GraphicsContext& g, const std::string& text, const Rect& r, const Font& font,
                LineBreakMode mode = LineBreakMode::WordWrap, TextAlignment alignment = TextAlignment::Left);

}  // namespace Platform::UI

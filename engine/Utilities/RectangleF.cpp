/*
 * Builds float rectangles, derives points from them, tests them against integer rectangles and
 * converts them to integers or text. The results are computed from the four fields at the time of
 * the call. Midpoints are worked out in double and then narrowed.
 */
#include "engine/Utilities/RectangleF.h"

#include <cmath>

#include "engine/Utilities/FloatToInt.h"
#include "engine/Utilities/RoundedText.h"

namespace Quenby::Utilities {

RectangleF::RectangleF(float x, float y, float width, float height) { Set(x, y, width, height); }

RectangleF::RectangleF(int x, int y, int width, int height)
    : RectangleF(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                 static_cast<float>(height)) {}

// The corners may come in either order: (3,5) and (1,9) give X 1, Y 5, Width 2, Height 4.
RectangleF::RectangleF(Vector2 a, Vector2 b)
    : X(std::fmin(a.X, b.X)), Y(std::fmin(a.Y, b.Y)), Width(std::fabs(a.X - b.X)), Height(std::fabs(a.Y - b.Y)) {}

void RectangleF::Set(float x, float y, float width, float height) {
    X = x;
    Y = y;
    Width = width;
    Height = height;
}

Corbel::Framework::Vector2 RectangleF::BottomCenter() const {
    return {static_cast<float>(X + Width / 2.0), Y + Height};
}

Corbel::Framework::Vector2 RectangleF::Center() const {
    return {static_cast<float>(X + Width / 2.0), static_cast<float>(Y + Height / 2.0)};
}

// Goes round the outline from the top left, so neighbours in the list share an edge.
std::vector<Corbel::Framework::Vector2> RectangleF::GetCorners() const {
    return {TopLeft(), TopRight(), BottomRight(), BottomLeft()};
}

Corbel::Framework::Rectangle RectangleF::ToRectangle() const {
    // Position and size are converted separately, so the right and bottom edges are not themselves
    // converted.
    return Rectangle(TruncateToInt(X), TruncateToInt(Y), TruncateToInt(Width), TruncateToInt(Height));
}

bool RectangleF::Intersects(const Rectangle& r) const {
    const double rx = r.X, ry = r.Y, rw = r.Width, rh = r.Height;
    const float right = X + Width;
    const float bottom = Y + Height;
    // The sum is taken in double, where int values are exact, and rounded to float once.
    const float otherRight = static_cast<float>(rx + rw);
    const float otherBottom = static_cast<float>(ry + rh);
    // Strict comparisons make touching edges count: a right edge at 10 meets a rectangle starting
    // at 10.
    return !(right < static_cast<float>(rx) || otherRight < X || bottom < static_cast<float>(ry) || otherBottom < Y);
}

std::string RectangleF::ToString() const {
    return RoundedText(X, 2) + " " + RoundedText(Y, 2) + " " + RoundedText(Width, 2) + " " + RoundedText(Height, 2);
}

}  // namespace Quenby::Utilities

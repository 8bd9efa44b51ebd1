/*
 * Derives from a segment's two end points what the sprite batch needs to draw it. The constructor
 * and both setters run Recompute, so the derived fields match the ends whenever a draw reads them.
 */
#include "engine/Display/Line.h"

#include "engine/Content/ContentCache.h"
#include "engine/Utilities/FloatToInt.h"
#include "engine/Utilities/MathUtil.h"
#include "framework/graphics/SpriteBatch.h"

namespace Quenby::Display {

Line::Line(Vector2 startPoint, Vector2 endPoint) : start(startPoint), end(endPoint) { Recompute(); }

void Line::SetStart(Vector2 p) {
    start = p;
    Recompute();
}

void Line::SetEnd(Vector2 p) {
    end = p;
    Recompute();
}

void Line::Recompute() {
    const Vector2 d = end - start;
    // From (0, 0) to (30, 40), the midpoint is (15, 20), the source 50 by 2 and the origin (25,
    // 1). Position and origin both mark the middle, so the rotation keeps the sprite on the
    // segment.
    position = end - d / 2.0f;
    source = Rectangle(0, 0, Utilities::TruncateToInt(d.Length()), 2);
    origin = Vector2(static_cast<float>(source.Width / 2.0), static_cast<float>(source.Height / 2.0));
    // A segment of no length has no direction; it lies along the x axis.
    angle = (d.X == 0.0f && d.Y == 0.0f) ? 0.0f : Utilities::MathUtil::AngleOf(Vector2::Normalize(d));
}

void Line::Draw(SpriteBatch& batch) const { Draw(batch, Color(255, 255, 255, 255), 1.0f); }

void Line::Draw(SpriteBatch& batch, Color color, float alpha) const {
    // Without the shared texture the line is silently left out.
    if (!Content::ContentCache::LineTexture) {
        return;
    }
    batch.Draw(Content::ContentCache::LineTexture, position, source, color * alpha, angle, origin, 1.0f,
               Corbel::Framework::SpriteEffects::None, 0.0f);
}

void Line::DrawEndMarkers(SpriteBatch& batch, Color color) const {
    if (!Content::ContentCache::LargeMarker) {
        return;
    }
    // The image is placed by its top-left corner, so this shift centres a 10 by 10 marker on the
    // end point.
    batch.Draw(Content::ContentCache::LargeMarker, start - Vector2(5.0f, 5.0f), color);
    batch.Draw(Content::ContentCache::LargeMarker, end - Vector2(5.0f, 5.0f), color);
}

}  // namespace Quenby::Display

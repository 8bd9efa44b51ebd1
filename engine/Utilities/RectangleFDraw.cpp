/*
 * Draws a rectangle through a sprite batch, either filled with a tinted texture or as four lines
 * with markers. The textures come from the shared content cache and are tested before use, so a
 * fill without its texture draws nothing.
 */
#include "engine/Content/ContentCache.h"
#include "engine/Display/Line.h"
#include "engine/Utilities/RectangleF.h"
#include "framework/graphics/SpriteBatch.h"

namespace Quenby::Utilities {

void RectangleF::DrawFilled(SpriteBatch& batch, Color color) const {
    if (!Content::ContentCache::Pixel) {
        return;
    }
    batch.Draw(Content::ContentCache::Pixel, ToRectangle(), color);
}

void RectangleF::DrawOutline(SpriteBatch& batch, bool highlighted) const {
    const Color white(255, 255, 255, 255);
    const Color colour = highlighted ? Color(255, 0, 0, 255) : white;
    const Display::Line lines[] = {
        Display::Line(TopLeft(), TopRight()),
        Display::Line(TopRight(), BottomRight()),
        Display::Line(BottomLeft(), BottomRight()),
        Display::Line(TopLeft(), BottomLeft()),
    };
    for (const Display::Line& line : lines) {
        // Highlighting turns just the lines red; the end markers and the centre marker stay white.
        line.Draw(batch, colour, 1.0f);
        line.DrawEndMarkers(batch, white);
    }
    if (Content::ContentCache::LargeMarker) {
        batch.Draw(Content::ContentCache::LargeMarker, Center() - Vector2(5.0f, 5.0f), white);
    }
}

}  // namespace Quenby::Utilities

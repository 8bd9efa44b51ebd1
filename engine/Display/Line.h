/*
 * Describes a segment that stores its drawing data beside its end points, so drawing repeats no
 * geometry. The ends are private and change through the setters, which refresh that data.
 */
#pragma once

#include "framework/math/Color.h"
#include "framework/math/Rectangle.h"
#include "framework/math/Vector2.h"

namespace Corbel::Framework::Graphics {
class SpriteBatch;
}

namespace Quenby::Display {

// A straight segment drawn by stretching and rotating the shared line texture; 2 units thick.
class Line {
public:
    using Vector2 = Corbel::Framework::Vector2;
    using Rectangle = Corbel::Framework::Rectangle;
    using Color = Corbel::Framework::Color;
    using SpriteBatch = Corbel::Framework::Graphics::SpriteBatch;

    Line(Vector2 start, Vector2 end);

    void SetStart(Vector2 p);
    void SetEnd(Vector2 p);
    // Depends only on the two ends, so an extra call changes nothing.
    void Recompute();

    Vector2 GetStart() const { return start; }
    Vector2 GetEnd() const { return end; }
    Rectangle GetSource() const { return source; }
    Vector2 GetPosition() const { return position; }
    Vector2 GetOrigin() const { return origin; }
    float GetAngle() const { return angle; }

    void Draw(SpriteBatch& batch) const;
    void Draw(SpriteBatch& batch, Color color, float alpha) const;
    void DrawEndMarkers(SpriteBatch& batch, Color color) const;

private:
    // This field and the next three are results of Recompute. The segment's length lives in the
    // source width, since lines are drawn at scale 1.
    Rectangle source;
    Vector2 position;
    Vector2 origin;
    float angle = 0.0f;
    Vector2 start;
    Vector2 end;
};

}  // namespace Quenby::Display

/*
 * Generates vertex lists for common outlines from sizes and edge counts. With positive sizes and y
 * pointing up, the closed shapes run counter-clockwise, and their last vertex does not repeat the
 * first, so the closing edge is implied. The line and the arc are open chains, and the arc runs
 * clockwise for a positive angle. Angles are multiplied out in double from a float step, while
 * sines and cosines are rounded to float before scaling, so changing either shifts vertices
 * slightly.
 */
#include "physics/common/ShapeOutlines.h"

#include <algorithm>
#include <cmath>

#include "framework/core/Exceptions.h"

namespace GirderPhysics::Common {

using Corbel::Framework::ArgumentException;
using Corbel::Framework::Exception;

namespace {

constexpr float TwoPi = 6.2831855f;
constexpr float Pi = 3.1415927f;

// A point at the angle, with sine and cosine rounded to float before they are scaled.
Vector2 OnEllipse(float rx, float ry, double angle) {
    return Vector2(rx * float(std::cos(angle)), ry * float(std::sin(angle)));
}

}  // namespace

// The sizes are half extents, so the box is twice as wide and high as the arguments. Making just
// one of them negative reverses the winding.
VertexList ShapeOutlines::CreateRectangle(float halfWidth, float halfHeight) {
    VertexList v(4);
    v.Add(Vector2(-halfWidth, -halfHeight));
    v.Add(Vector2(halfWidth, -halfHeight));
    v.Add(Vector2(halfWidth, halfHeight));
    v.Add(Vector2(-halfWidth, halfHeight));
    return v;
}

VertexList ShapeOutlines::CreateRectangle(float halfWidth, float halfHeight, Vector2 center, float angle) {
    VertexList v = CreateRectangle(halfWidth, halfHeight);
    float c = float(std::cos(double(angle))), s = float(std::sin(double(angle)));
    // Turns each corner about the origin, then moves it to the centre. Both coordinates are
    // computed before p is overwritten, as the new Y still needs the old X.
    for (Vector2& p : v)
        p = Vector2(float(center.X + (double(c) * p.X - double(s) * p.Y)),
                    float(center.Y + (double(s) * p.X + double(c) * p.Y)));
    return v;
}

VertexList ShapeOutlines::CreateRoundedRectangle(float width, float height, float xRadius, float yRadius,
                                                 int segments) {
    if (yRadius > height / 2 || xRadius > width / 2) throw Exception("The corner radii do not fit the rectangle.");
    if (segments < 0) throw Exception("The segment count is negative.");
    VertexList v;
    // Without segments each corner is cut by one straight edge, giving eight vertices from the
    // bottom edge onwards.
    if (segments == 0) {
        v.Add(Vector2(width / 2 - xRadius, -height / 2));
        v.Add(Vector2(width / 2, -height / 2 + yRadius));
        v.Add(Vector2(width / 2, height / 2 - yRadius));
        v.Add(Vector2(width / 2 - xRadius, height / 2));
        v.Add(Vector2(-width / 2 + xRadius, height / 2));
        v.Add(Vector2(-width / 2, height / 2 - yRadius));
        v.Add(Vector2(-width / 2, -height / 2 + yRadius));
        v.Add(Vector2(-width / 2 + xRadius, -height / 2));
        return v;
    }
    // Each corner gets segments + 2 points, spanning a quarter turn in segments + 1 steps. With 2
    // segments, n is 16, quarter is 4 and the step is 30 degrees.
    int n = segments * 4 + 8;
    float step = float(double(TwoPi) / double(n - 4));
    int quarter = n / 4;
    Vector2 corner(width / 2 - xRadius, height / 2 - yRadius);
    v.Add(corner + Vector2(xRadius, 0));
    short phase = 0;
    for (int i = 1; i < n; ++i) {
        // At each quarter the centre jumps to the next corner by flipping one coordinate. Lowering
        // phase repeats the last angle there, so the straight side joins two points of equal
        // angle: with 2 segments, i = 3 and i = 4 both stand at 90 degrees.
        if (i == quarter || i == 3 * quarter) {
            corner.X = -corner.X;
            --phase;
        } else if (i == 2 * quarter) {
            corner.Y = -corner.Y;
            --phase;
        }
        // The minus signs here and on the sine cancel, so the points still advance
        // counter-clockwise.
        double t = -double(i + phase) * step;
        v.Add(corner + Vector2(xRadius * float(std::cos(t)), -yRadius * float(std::sin(t))));
    }
    return v;
}

VertexList ShapeOutlines::CreateLine(Vector2 start, Vector2 end) {
    VertexList v(2);
    v.Add(start);
    v.Add(end);
    return v;
}

VertexList ShapeOutlines::CreateCircle(float radius, int numberOfEdges) {
    return CreateEllipse(radius, radius, numberOfEdges);
}

VertexList ShapeOutlines::CreateEllipse(float xRadius, float yRadius, int numberOfEdges) {
    VertexList v;
    float step = TwoPi / float(numberOfEdges);
    v.Add(Vector2(xRadius, 0));
    // Counting k down while negating the y radius gives rising angles: with 4 edges, k = 3 lands
    // at the top, 2 at the left and 1 at the bottom. A count of 1 or less leaves just the first
    // vertex.
    for (int k = numberOfEdges - 1; k > 0; --k) v.Add(OnEllipse(xRadius, -yRadius, double(step) * k));
    return v;
}

VertexList ShapeOutlines::CreateArc(float radians, int sides, float radius) {
    VertexList v;
    float step = radians / float(sides);
    // Both ends of the arc are left out: a half turn with 4 sides yields points at 135, 90 and 45
    // degrees, and a single side yields an empty list.
    for (int k = sides - 1; k > 0; --k) v.Add(OnEllipse(radius, radius, double(step) * k));
    return v;
}

VertexList ShapeOutlines::CreateCapsule(float height, float endRadius, int edges) {
    // Checked here so that the error names this method's own parameter; the remaining checks, NaN
    // included, fall to the fuller overload.
    if (endRadius >= height / 2)
        throw ArgumentException("The end radius must be less than half the height.", "endRadius");
    return CreateCapsule(height, endRadius, edges, endRadius, edges);
}

VertexList ShapeOutlines::CreateCapsule(float height, float topRadius, int topEdges, float bottomRadius,
                                        int bottomEdges) {
    // These checks are negated comparisons, so NaN is refused as well. With both radii under half
    // the height, m below is positive and the two ends cannot overlap.
    if (!(height > 0)) throw ArgumentException("The height must be positive.", "height");
    if (!(topRadius > 0)) throw ArgumentException("The top radius must be positive.", "topRadius");
    if (!(topEdges > 0)) throw ArgumentException("The top edge count must be positive.", "topEdges");
    if (!(bottomRadius > 0)) throw ArgumentException("The bottom radius must be positive.", "bottomRadius");
    if (!(bottomEdges > 0)) throw ArgumentException("The bottom edge count must be positive.", "bottomEdges");
    if (!(topRadius < height / 2)) throw ArgumentException("The top radius must be less than half the height.", "topRadius");
    if (!(bottomRadius < height / 2))
        throw ArgumentException("The bottom radius must be less than half the height.", "bottomRadius");
    VertexList v;
    // Half the length between the two arc centres, which sit at m and -m. Height 4 with radii 1
    // and 0.5 gives m = 1.25, so the shape reaches from -1.75 to 2.25: unequal radii shift it off
    // the origin.
    float m = (height - topRadius - bottomRadius) / 2;
    v.Add(Vector2(topRadius, m));
    float topStep = Pi / float(topEdges);
    // The arc's end points are added separately, free of rounding from the angle, so the loop
    // covers inner points only; one edge makes a flat end.
    for (int k = 1; k < topEdges; ++k) {
        double t = double(topStep) * k;
        v.Add(Vector2(topRadius * float(std::cos(t)), m + topRadius * float(std::sin(t))));
    }
    v.Add(Vector2(-topRadius, m));
    v.Add(Vector2(-bottomRadius, -m));
    float bottomStep = Pi / float(bottomEdges);
    for (int k = 1; k < bottomEdges; ++k) {
        double t = double(bottomStep) * k;
        v.Add(Vector2(-bottomRadius * float(std::cos(t)), -m - bottomRadius * float(std::sin(t))));
    }
    v.Add(Vector2(bottomRadius, -m));
    return v;
}

VertexList ShapeOutlines::CreateGear(float radius, int numberOfTeeth, float tipPercentage, float toothHeight) {
    VertexList v;
    float tip = std::clamp(tipPercentage / 100.0f, 0.0f, 1.0f);
    if (numberOfTeeth < 1) return v;
    float step = TwoPi / float(numberOfTeeth);
    // Each tooth's step is shared out as flank, tip, flank and root, with tip and root equally
    // wide. For 8 teeth at 50 percent the step is 45 degrees and each part 11.25; at 100 percent
    // the flanks become radial.
    float tipStep = float(double(step) / 2 * tip);
    float flank = float((double(step) - 2.0 * tipStep) / 2);
    float outer = radius + toothHeight;
    auto at = [](float r, double angle) { return Vector2(r * float(std::cos(angle)), -r * float(std::sin(angle))); };
    for (int i = numberOfTeeth - 1; i >= 0; --i) {
        double theta = double(step) * i;
        // With no tip width the two outer points would coincide, as would the root points of
        // neighbouring teeth, so a pointed tooth adds only two vertices.
        if (tipStep > 0) {
            v.Add(at(radius, theta + 2.0 * flank + tipStep));
            v.Add(at(outer, theta + flank + tipStep));
        }
        v.Add(at(outer, theta + flank));
        v.Add(at(radius, theta));
    }
    return v;
}

}  // namespace GirderPhysics::Common

#pragma once
// A Catmull-Rom curve through control points, evaluated by one parameter t from 0 to 1, open or closed.
#include <string>
#include <vector>

#include "framework/math/Vector2.h"
#include "framework/math/Vector3.h"
#include "physics/common/VertexList.h"

namespace GirderPhysics::Common {

using Corbel::Framework::Vector3;

class SplinePath {
public:
    SplinePath() = default;
    explicit SplinePath(const std::vector<Vector2>& points);
    SplinePath(std::initializer_list<Vector2> points);

    // Editing the list directly leaves DeltaT as it was.
    VertexList ControlPoints;
    // The parameter span of one segment, 1 / (count - 1), kept by the add and remove members.
    float DeltaT = 0.0f;
    // A closed path also runs from the last control point back to the first.
    bool Closed = false;

    int NextIndex(int index) const { return ControlPoints.NextIndex(index); }
    int PreviousIndex(int index) const { return ControlPoints.PreviousIndex(index); }

    void Add(Vector2 point);
    void Remove(Vector2 point);
    void RemoveAt(int index);

    void Translate(Vector2 offset) { ControlPoints.Translate(offset); }
    void Scale(Vector2 factors) { ControlPoints.Scale(factors); }
    void Rotate(float angle) { ControlPoints.Rotate(angle); }

    // Fails with fewer than two control points; so does every member that samples the curve.
    Vector2 GetPosition(float t) const;
    // The unit normal: the direction of travel turned a quarter clockwise (y up).
    Vector2 GetPositionNormal(float t) const;
    // Points from t = 0 in steps of 1 / divisions while t stays below 1.
    VertexList GetVertices(int divisions) const;
    float GetLength() const;
    // Up to divisions - 1 points about a spacing of length / divisions apart, the first half a spacing along;
    // z is the angle of the normal there.
    std::vector<Vector3> SubdivideEvenly(int divisions) const;

    std::string ToString() const { return ControlPoints.ToString(); }

private:
    void UpdateDeltaT() { DeltaT = 1.0f / float(ControlPoints.Count() - 1); }
};

}  // namespace GirderPhysics::Common

#pragma once
// The polygon type of the physics layer: an ordered list of points, closed implicitly.
#include <initializer_list>
#include <string>
#include <vector>

#include "framework/math/Vector2.h"
#include "physics/common/LineMath.h"

namespace GirderPhysics::Common {

using Corbel::Framework::Vector2;

class VertexList : public std::vector<Vector2> {
public:
    VertexList() = default;
    explicit VertexList(int capacity) { reserve(capacity > 0 ? size_t(capacity) : 0); }
    VertexList(std::initializer_list<Vector2> points) : std::vector<Vector2>(points) {}
    explicit VertexList(const std::vector<Vector2>& points) : std::vector<Vector2>(points) {}
    template <typename It>
    VertexList(It first, It last) : std::vector<Vector2>(first, last) {}

    int Count() const { return int(size()); }
    void Add(Vector2 v) { push_back(v); }
    void Insert(int index, Vector2 v) { insert(begin() + index, v); }
    void RemoveAt(int index) { erase(begin() + index); }
    bool Remove(Vector2 v);
    bool Contains(Vector2 v) const;
    void Reverse();
    void Clear() { clear(); }

    int NextIndex(int i) const { return i + 1 == Count() ? 0 : i + 1; }
    Vector2 NextVertex(int i) const { return (*this)[size_t(NextIndex(i))]; }
    int PreviousIndex(int i) const { return i == 0 ? Count() - 1 : i - 1; }
    Vector2 PreviousVertex(int i) const { return (*this)[size_t(PreviousIndex(i))]; }

    float GetSignedArea() const;
    float GetArea() const;
    float GetRadius() const;
    // A zero-area outline gives non-finite components.
    Vector2 GetCentroid() const;
    AABB GetBounds() const;

    void Translate(const Vector2& offset);
    void Scale(const Vector2& factors);
    void Rotate(float angle);

    bool IsConvex() const;
    bool IsCounterClockwise() const;
    void ForceCounterClockwise();
    bool IsSimple() const;
    bool HasCrossing() const;

    // Codes: 0 vertex count, 1 not convex, 2 not simple, 3 no area, 4 nearly parallel edges,
    // 5 too thin, 6 a vertex behind its edges as seen from the centroid. -1 when none.
    bool FindPolygonProblem(int& errorCode, std::string& message) const;
    bool FindPolygonProblem() const;

    // 1 inside, 0 on an edge, -1 outside.
    int PointInPolygon(Vector2 point) const;
    bool PointInPolygonByAngle(Vector2 point) const;
    void ProjectOntoAxis(Vector2 axis, float& min, float& max) const;

    // The outer edge of an outline whose edges may cross.
    static VertexList TraceOutline(const VertexList& outline);

    std::string ToString() const;
};

}  // namespace GirderPhysics::Common

/*
 * Combines two simple polygons in five steps that must run in order: slice both where they meet,
 * move them clear of the origin, turn both counter-clockwise, pick the edges that bound the
 * result, and join those into outlines. Slicing comes first because an edge is kept or dropped
 * whole, judged by its midpoint, so it may not run from inside the other polygon to outside it.
 * Edges and their signs travel in parallel lists matched by index. The functions share no state; a
 * single tolerance decides when two points are the same.
 */
#include "physics/common/SimplicialClipper.h"

#include <algorithm>
#include <cmath>

#include "framework/core/Exceptions.h"
#include "physics/Settings.h"
#include "physics/common/FiniteChecks.h"
#include "physics/common/PhysicsMath.h"
#include "physics/common/PolygonSimplifier.h"

namespace GirderPhysics::Common {

namespace {

// Compared with squared lengths, so the distance at which two points count as one is its square
// root.
constexpr float ClipTolerance = Settings::Epsilon;
// How far from an edge a vertex of the other polygon may lie and still be taken as on it.
constexpr double OnEdgeDistance = 1e-5;

// Direction counts: an edge running the other way is not found, so callers ask for the edge and
// its reverse separately.
bool Holds(const std::vector<ClipEdge>& chain, const ClipEdge& edge) {
    return std::any_of(chain.begin(), chain.end(), [&](const ClipEdge& e) { return e.Equals(edge); });
}

float Dot(Vector2 a, Vector2 b) { return float(double(a.X) * b.X + double(a.Y) * b.Y); }

void CheckPolygon(const VertexList& polygon, const char* name) {
    for (const Vector2& p : polygon) RequireFinite(p, name);
    if (polygon.Count() < 3) throw Corbel::Framework::ArgumentException("A polygon needs at least 3 vertices.", name);
}

// Inserts the point into the sliced copy along the edge that starts at a, after the points already there
// that lie nearer to a.
void InsertAlong(VertexList& sliced, Vector2 a, Vector2 b, Vector2 point, float parameter) {
    // The start is looked up by value because earlier insertions have shifted the indexes. On the
    // closing edge the walk below runs to the end of the list and the point is appended.
    auto first = std::find(sliced.begin(), sliced.end(), a);
    if (first == sliced.end()) return;
    int index = int(first - sliced.begin()) + 1;
    // The edge's own end has parameter 1 and so stops the walk. On (0,0) to (4,0), adding (2,0)
    // with parameter 0.25 passes an earlier (1,0) with 0.0625 and lands before (4,0).
    while (index < sliced.Count() && SimplicialClipper::EdgeParameter(a, b, sliced[size_t(index)]) <= parameter)
        ++index;
    sliced.Insert(index, point);
}

// Vertices of the other polygon lying on an edge, where the two run along each other and never cross.
void InsertTouchingVertices(const VertexList& polygon, const VertexList& other, VertexList& sliced) {
    const int n = polygon.Count();
    for (int i = 0; i < n; ++i) {
        Vector2 a = polygon[size_t(i)], b = polygon.NextVertex(i);
        for (const Vector2& c : other) {
            if (SimplicialClipper::NearlyEqual(a, c) || SimplicialClipper::NearlyEqual(b, c)) continue;
            // The parameter is built from distances and has no sign, so a vertex behind a or off
            // to the side can also fall between 0 and 1. The distance to the segment rules those
            // out.
            float t = SimplicialClipper::EdgeParameter(a, b, c);
            if (!(t > 0 && t < 1) || PolygonSimplifier::PointSegmentDistance(c, a, b) > OnEdgeDistance) continue;
            if (std::find(sliced.begin(), sliced.end(), c) == sliced.end()) InsertAlong(sliced, a, b, c, t);
        }
    }
}

// After a removal k stays put, as the next vertex has moved into its place and must be compared
// too. The last vertex is compared with the first, and one vertex is always left.
void RemoveNearDuplicates(VertexList& polygon) {
    for (int k = 0; k < polygon.Count() && polygon.Count() > 1;) {
        if ((polygon.NextVertex(k) - polygon[size_t(k)]).LengthSquared() <= ClipTolerance)
            polygon.RemoveAt(k);
        else
            ++k;
    }
}

}  // namespace

bool ClipEdge::Equals(const ClipEdge& other) const {
    return SimplicialClipper::NearlyEqual(Start, other.Start) && SimplicialClipper::NearlyEqual(End, other.End);
}

std::vector<VertexList> SimplicialClipper::Union(const VertexList& subject, const VertexList& clip, ClipError& error) {
    return Execute(subject, clip, ClipOperation::Union, error);
}

std::vector<VertexList> SimplicialClipper::Difference(const VertexList& subject, const VertexList& clip,
                                                      ClipError& error) {
    return Execute(subject, clip, ClipOperation::Difference, error);
}

std::vector<VertexList> SimplicialClipper::Intersection(const VertexList& subject, const VertexList& clip,
                                                        ClipError& error) {
    return Execute(subject, clip, ClipOperation::Intersection, error);
}

std::vector<VertexList> SimplicialClipper::Execute(const VertexList& subject, const VertexList& clip,
                                                   ClipOperation operation, ClipError& error) {
    CheckPolygon(subject, "subject");
    CheckPolygon(clip, "clip");
    VertexList slicedSubject, slicedClip;
    SliceAtIntersections(subject, clip, slicedSubject, slicedClip);
    // Puts the lower left corner of the joint bounds at (1, 1), so the origin, which every signed
    // triangle shares, lies outside both polygons. Lower corners (-3, 2) and (0, -1) give lower
    // (-3, -1) and a translation of (4, 2).
    AABB a = subject.GetBounds(), b = clip.GetBounds();
    Vector2 lower(std::min(a.LowerBound.X, b.LowerBound.X), std::min(a.LowerBound.Y, b.LowerBound.Y));
    Vector2 translation = Vector2(1, 1) - lower;
    if (translation != Vector2(0, 0)) {
        slicedSubject.Translate(translation);
        slicedClip.Translate(translation);
    }
    // Selection relies on this winding: the signs add up to +1 inside a counter-clockwise polygon,
    // where a clockwise one would give -1, and shared edges are told apart by their direction.
    slicedSubject.ForceCounterClockwise();
    slicedClip.ForceCounterClockwise();
    std::vector<float> subjectCoefficients, clipCoefficients;
    std::vector<ClipEdge> subjectChain, clipChain, resultChain;
    BuildSimplicialChain(slicedSubject, subjectCoefficients, subjectChain);
    BuildSimplicialChain(slicedClip, clipCoefficients, clipChain);
    SelectResultEdges(subjectCoefficients, subjectChain, clipCoefficients, clipChain, operation, resultChain);
    std::vector<VertexList> result;
    // After an unclosed chain the result is empty and the loop below does nothing. Otherwise each
    // outline goes back to the inputs' coordinates and loses the points slicing left on straight
    // sides.
    error = ChainToPolygons(resultChain, result);
    for (VertexList& polygon : result) {
        polygon.Translate(-translation);
        polygon = PolygonSimplifier::RemoveCollinearPoints(polygon, 0);
    }
    return result;
}

void SimplicialClipper::SelectResultEdges(const std::vector<float>& subjectCoefficients,
                                          const std::vector<ClipEdge>& subjectChain,
                                          const std::vector<float>& clipCoefficients,
                                          const std::vector<ClipEdge>& clipChain, ClipOperation operation,
                                          std::vector<ClipEdge>& resultChain) {
    resultChain.clear();
    // Adds up the signed triangles that hold the edge's midpoint: 1 inside the other polygon, 0
    // outside. The terms are whole or half units, which float adds exactly, so the sums can be
    // compared with == below.
    auto character = [](const ClipEdge& e, const std::vector<ClipEdge>& chain, const std::vector<float>& k) {
        float sum = 0;
        for (size_t j = 0; j < chain.size(); ++j) sum += float(EdgeCharacteristic(e.Midpoint(), chain[j], k[j]));
        return sum;
    };
    for (const ClipEdge& e : subjectChain) {
        bool keep;
        if (Holds(clipChain, e))
            keep = operation != ClipOperation::Difference;  // both insides on one side: the edge bounds one of them
        else if (Holds(clipChain, -e))
            keep = operation == ClipOperation::Difference;  // the insides meet here, or the subject ends at the clip
        else
            keep = character(e, clipChain, clipCoefficients) == (operation == ClipOperation::Intersection ? 1.0f : 0.0f);
        if (keep) resultChain.push_back(e);
    }
    for (const ClipEdge& f : clipChain) {
        // An edge the subject shares, either way round, was settled with the subject's edges.
        if (Holds(resultChain, f) || Holds(resultChain, -f) || Holds(subjectChain, f) || Holds(subjectChain, -f))
            continue;
        // Kept as it runs for a union (outside the subject) and an intersection (inside it); turned round
        // for a difference, where it bounds what is cut away.
        float c = character(f, subjectChain, subjectCoefficients);
        if (operation == ClipOperation::Union) {
            if (c == 0) resultChain.push_back(f);
        } else if (c == 1) {
            // A clip square wholly inside the subject has all four edges turned round here in a
            // difference, so they join into a clockwise hole.
            resultChain.push_back(operation == ClipOperation::Intersection ? f : -f);
        }
    }
}

// Follows edges from end to start until the outline is back at its first point, then begins again
// with what is left. Each edge is erased as it is used, which is what ends the loops.
ClipError SimplicialClipper::ChainToPolygons(std::vector<ClipEdge>& edges, std::vector<VertexList>& polygons) {
    polygons.clear();
    ClipError error = ClipError::NoError;
    while (!edges.empty()) {
        VertexList outline{edges.front().Start, edges.front().End};
        edges.erase(edges.begin());
        bool closed = false;
        while (!closed && !edges.empty()) {
            // An edge going on from the last point comes first; one arriving there is taken turned round.
            Vector2 last = outline[outline.size() - 1];
            auto next = std::find_if(edges.begin(), edges.end(), [&](const ClipEdge& e) { return NearlyEqual(e.Start, last); });
            Vector2 other;
            if (next != edges.end()) {
                other = next->End;
            } else {
                next = std::find_if(edges.begin(), edges.end(), [&](const ClipEdge& e) { return NearlyEqual(e.End, last); });
                // One dead end gives up everything, including outlines already joined, so a caller
                // never gets part of a result.
                if (next == edges.end()) {
                    polygons.clear();
                    edges.clear();
                    return ClipError::UnclosedChain;
                }
                other = next->Start;
            }
            edges.erase(next);
            // The closing point is not added again, as outlines close implicitly.
            if (NearlyEqual(other, outline[0]))
                closed = true;
            else
                outline.Add(other);
        }
        // An edge out and the same edge back leave two vertices, for example. The error stays set
        // while later outlines are still joined.
        if (outline.Count() < 3) error = ClipError::DegenerateOutput;
        polygons.push_back(std::move(outline));
    }
    return error;
}

bool SimplicialClipper::InSimplex(Vector2 point, const ClipEdge& edge) {
    return VertexList{Vector2(0, 0), edge.Start, edge.End}.PointInPolygon(point) == 1;
}

// The loops read the original polygons and write to the copies, so i and j keep naming whole edges
// while points are inserted.
void SimplicialClipper::SliceAtIntersections(const VertexList& subject, const VertexList& clip,
                                             VertexList& slicedSubject, VertexList& slicedClip) {
    slicedSubject = subject;
    slicedClip = clip;
    const int n = subject.Count(), m = clip.Count();
    for (int i = 0; i < n; ++i) {
        Vector2 a = subject[size_t(i)], b = subject.NextVertex(i);
        for (int j = 0; j < m; ++j) {
            Vector2 c = clip[size_t(j)], d = clip.NextVertex(j), p;
            if (!LineMath::LineIntersect(a, b, c, d, p)) continue;
            float t = EdgeParameter(a, b, p);
            // Strictly between the ends: a crossing at a vertex adds no second copy there, though
            // the other polygon may still need the point.
            if (t > 0 && t < 1) InsertAlong(slicedSubject, a, b, p, t);
            t = EdgeParameter(c, d, p);
            if (t > 0 && t < 1) InsertAlong(slicedClip, c, d, p, t);
        }
    }
    InsertTouchingVertices(subject, clip, slicedSubject);
    InsertTouchingVertices(clip, subject, slicedClip);
    // Runs last, since a touching vertex can land right beside a computed crossing and leave an
    // edge of almost no length.
    RemoveNearDuplicates(slicedSubject);
    RemoveNearDuplicates(slicedClip);
}

void SimplicialClipper::BuildSimplicialChain(const VertexList& polygon, std::vector<float>& coefficients,
                                             std::vector<ClipEdge>& edges) {
    coefficients.clear();
    edges.clear();
    for (int i = 0; i < polygon.Count(); ++i) {
        edges.emplace_back(polygon[size_t(i)], polygon.NextVertex(i));
        coefficients.push_back(SimplexSign(Vector2(0, 0), polygon[size_t(i)], polygon.NextVertex(i)));
    }
}

// Computed in double to limit cancellation before the sign is taken. An edge in line with the
// origin gets 0 and adds nothing to any sum.
float SimplicialClipper::SimplexSign(Vector2 a, Vector2 b, Vector2 c) {
    float area = float(double(a.X) * (double(b.Y) - c.Y) + double(b.X) * (double(c.Y) - a.Y) +
                       double(c.X) * (double(a.Y) - b.Y));
    return area < 0 ? -1.0f : area > 0 ? 1.0f : 0.0f;
}

// A point on the line from the origin to a vertex touches the triangles of both edges meeting
// there, so each counts half. For the square (1,1), (3,1), (3,3), (1,3) and the point (2,2), the
// two edges at (3,3) give 0.5 each, together 1.
double SimplicialClipper::EdgeCharacteristic(Vector2 point, const ClipEdge& edge, float coefficient) {
    if (OnSegment(Vector2(0, 0), edge.Start, point) || OnSegment(Vector2(0, 0), edge.End, point))
        return coefficient / 2.0;
    return InSimplex(point, edge) ? coefficient : 0.0;
}

// A ratio of squared distances, so halfway gives 0.25. It still grows along the edge, which is all
// that ordering needs. An edge of no length gives infinity or NaN, which fails the callers' test
// for below 1.
float SimplicialClipper::EdgeParameter(Vector2 start, Vector2 end, Vector2 point) {
    return (point - start).LengthSquared() / (end - start).LengthSquared();
}

// The point must be exactly in line; both ends count as on the segment.
bool SimplicialClipper::OnSegment(Vector2 start, Vector2 end, Vector2 point) {
    if (PhysicsMath::TwiceSignedArea(start, end, point) != 0) return false;
    float along = Dot(point - start, end - start);
    if (!(along >= 0)) return false;
    return Dot(point - end, end - start) <= 0;
}

bool SimplicialClipper::NearlyEqual(Vector2 a, Vector2 b) { return (b - a).LengthSquared() <= ClipTolerance; }

}  // namespace GirderPhysics::Common

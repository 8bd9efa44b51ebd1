/*
 * Treats a vertex list as a closed ring, the last vertex joined to the first, to measure, move and
 * check polygons and to retrace outlines that cross themselves. The sign of the area gives the
 * winding: positive is counter-clockwise with y up, which the convexity test and the edge normals
 * take for granted. FindPolygonProblem runs the separate tests and then its own corner checks.
 * TraceOutline turns the ring into a graph split at its crossings, merges nodes at one place, and
 * walks the outer side; that order matters, since the walk picks turns by each node's links.
 */
#include "physics/common/VertexList.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "framework/core/Exceptions.h"
#include "framework/math/Matrix.h"
#include "physics/Settings.h"
#include "physics/common/FiniteChecks.h"
#include "physics/common/PhysicsMath.h"

namespace GirderPhysics::Common {

namespace {

// The normal points to the right of travel, so outward on a counter-clockwise ring: (0,0) to (1,0)
// gives (0,-1), away from an interior above the edge.
Vector2 EdgeNormal(Vector2 from, Vector2 to) {
    Vector2 e = to - from;
    Vector2 n(e.Y, -e.X);
    n.Normalize();
    return n;
}

}  // namespace

// Takes out the first exactly equal vertex only; later duplicates stay and the order of the rest
// is kept.
bool VertexList::Remove(Vector2 v) {
    auto it = std::find(begin(), end(), v);
    if (it == end()) return false;
    erase(it);
    return true;
}

bool VertexList::Contains(Vector2 v) const { return std::find(begin(), end(), v) != end(); }

void VertexList::Reverse() { std::reverse(begin(), end()); }

// Shoelace sum. The square (0,0), (1,0), (1,1), (0,1) adds 0, 1, 1 and 0, so the area is 1;
// reversed it is -1. An empty list gives 0.
float VertexList::GetSignedArea() const {
    float area = 0.0f;
    for (int i = 0; i < Count(); ++i) {
        Vector2 a = (*this)[size_t(i)], b = NextVertex(i);
        area += float(double(a.X) * b.Y - double(a.Y) * b.X);
    }
    return area * 0.5f;
}

float VertexList::GetArea() const { return std::fabs(GetSignedArea()); }

// Radius of the circle with the same area, not of one that encloses the vertices.
float VertexList::GetRadius() const {
    return float(std::sqrt(std::fabs(double(GetSignedArea()) / double(float(std::numbers::pi)))));
}

// Splits the ring into triangles from the origin and averages their centres weighted by signed
// area. Parts outside the polygon cancel, and either winding gives the same point. The total area
// must not be zero, as the sum is divided by it.
Vector2 VertexList::GetCentroid() const {
    Vector2 c = Vector2::Zero;
    float area = 0.0f;
    const Vector2 origin = Vector2::Zero;
    for (int i = 0; i < Count(); ++i) {
        Vector2 p2 = (*this)[size_t(i)], p3 = NextVertex(i);
        float d = PhysicsMath::Cross(p2 - origin, p3 - origin);
        float triangleArea = 0.5f * d;
        area += triangleArea;
        c += (origin + p2 + p3) * (triangleArea * 0.33333334f);
    }
    return c * (1.0f / area);
}

AABB VertexList::GetBounds() const {
    // Starts inside out so that the first vertex sets both corners; an empty list returns this
    // inverted box.
    AABB box{Vector2(Settings::MaxFloat, Settings::MaxFloat), Vector2(-Settings::MaxFloat, -Settings::MaxFloat)};
    for (const Vector2& v : *this) {
        box.LowerBound = Vector2(std::min(box.LowerBound.X, v.X), std::min(box.LowerBound.Y, v.Y));
        box.UpperBound = Vector2(std::max(box.UpperBound.X, v.X), std::max(box.UpperBound.Y, v.Y));
    }
    return box;
}

void VertexList::Translate(const Vector2& offset) {
    for (Vector2& v : *this) v += offset;
}

// Scales about the origin. Negating just one factor mirrors the ring, which flips its winding, and
// the order is not reversed to make up for it.
void VertexList::Scale(const Vector2& factors) {
    for (Vector2& v : *this) v = v * factors;
}

void VertexList::Rotate(float angle) {
    Corbel::Framework::Matrix m = Corbel::Framework::Matrix::CreateRotationZ(angle);
    for (Vector2& v : *this) v = Vector2::Transform(v, m);
}

// Each edge must have every other vertex strictly on its left. A clockwise ring therefore fails
// even when its shape is convex, and so does one with three vertices in line or a repeated vertex.
bool VertexList::IsConvex() const {
    if (Count() < 3) return true;
    for (int i = 0; i < Count(); ++i) {
        int next = NextIndex(i);
        Vector2 e = (*this)[size_t(next)] - (*this)[size_t(i)];
        for (int j = 0; j < Count(); ++j) {
            if (j == i || j == next) continue;
            Vector2 r = (*this)[size_t(j)] - (*this)[size_t(i)];
            float cross = float(double(e.X) * r.Y - double(e.Y) * r.X);
            if (cross <= 0.0f) return false;
        }
    }
    return true;
}

// Lists too short to have a winding count as counter-clockwise, so ForceCounterClockwise leaves
// them alone.
bool VertexList::IsCounterClockwise() const { return Count() < 3 || GetSignedArea() > 0.0f; }

void VertexList::ForceCounterClockwise() {
    if (!IsCounterClockwise()) Reverse();
}

bool VertexList::IsSimple() const {
    for (int i = 0; i < Count(); ++i) {
        Vector2 a0 = (*this)[size_t(i)], a1 = NextVertex(i);
        // Neighbouring edges are tested too, so the answer depends on how SegmentsIntersect treats
        // edges that share an end.
        for (int j = i + 1; j < Count(); ++j) {
            Vector2 point;
            if (LineMath::SegmentsIntersect(a0, a1, (*this)[size_t(j)], NextVertex(j), point)) return false;
        }
    }
    return true;
}

// A repeated vertex counts as a crossing. Otherwise each edge is held against the chain of edges
// that don't share a vertex with it; a triangle has none.
bool VertexList::HasCrossing() const {
    int n = Count();
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if ((*this)[size_t(i)] == (*this)[size_t(j)]) return true;
    // On the line is a side of its own, 0, so an edge that merely touches another can count as a
    // crossing.
    auto side = [](Vector2 p, Vector2 origin, Vector2 normal) {
        float d = Vector2::Dot(p - origin, normal);
        return d > 0 ? 1 : (d < 0 ? -1 : 0);
    };
    for (int i = 0; i < n; ++i) {
        int a = (i + 1) % n;
        Vector2 vi = (*this)[size_t(i)], va = (*this)[size_t(a)];
        Vector2 e = va - vi;
        Vector2 normal(e.Y, -e.X);
        int last = (i - 1 + n) % n;
        int k = (a + 1) % n;
        if (k == i) continue;
        int prevSide = side((*this)[size_t(k)], vi, normal);
        int prevIndex = k;
        while (k != last) {
            k = (k + 1) % n;
            int s = side((*this)[size_t(k)], vi, normal);
            // Two segments cross when each separates the other's ends. In (0,0), (2,2), (2,0),
            // (0,2) the last two lie on opposite sides of the first edge, and the first two on
            // opposite sides of the third, so the answer is true.
            if (s != prevSide) {
                Vector2 p = (*this)[size_t(prevIndex)], q = (*this)[size_t(k)];
                Vector2 f = q - p;
                Vector2 n2(f.Y, -f.X);
                if (side(vi, p, n2) != side(va, p, n2)) return true;
            }
            prevSide = s;
            prevIndex = k;
        }
    }
    return false;
}

// The tests overwrite one another, so the last one to fail names the problem: code 0 remains only
// if nothing later fails. A clockwise square gets 1 from IsConvex and ends with 4 at its first
// corner.
bool VertexList::FindPolygonProblem(int& errorCode, std::string& message) const {
    errorCode = -1;
    message.clear();
    int n = Count();
    if (n < 3 || n > Settings::MaxPolygonVertices) errorCode = 0;
    if (!IsConvex()) errorCode = 1;
    if (!IsSimple()) errorCode = 2;
    if (GetArea() < Settings::Epsilon) errorCode = 3;
    if (n > 0) {
        Vector2 centroid = GetCentroid();
        for (int i = 0; i < n && errorCode != 4; ++i) {
            Vector2 vi = (*this)[size_t(i)];
            Vector2 nPrev = EdgeNormal(PreviousVertex(i), vi);
            Vector2 nThis = EdgeNormal(vi, NextVertex(i));
            // Rounding can carry the cross of two unit vectors just past 1, where asin has no
            // value; hence the clamp.
            float cross = std::clamp(PhysicsMath::Cross(nPrev, nThis), -1.0f, 1.0f);
            // The limit is about 2 degrees. As asin folds turns past 90 degrees back, a near
            // reversal of 179 degrees reads as 1 and fails as well, and any right turn is negative
            // and fails.
            if (std::asin(cross) <= 0.034906585f) {
                errorCode = 4;
                break;
            }
            for (int j = 0; j < n; ++j) {
                if (j == i || j == NextIndex(i)) continue;
                // Every vertex off the edge must lie more than 0.005 behind it; a triangle only
                // 0.004 high gives -0.004 and is too thin.
                if (Vector2::Dot(nThis, (*this)[size_t(j)] - vi) >= -0.005f) errorCode = 5;
            }
            if (Vector2::Dot(nPrev, vi - centroid) < 0.0f || Vector2::Dot(nThis, vi - centroid) < 0.0f)
                errorCode = 6;
        }
    }
    switch (errorCode) {
        case 0:
            message = "Polygon must have between 3 and " + std::to_string(Settings::MaxPolygonVertices) + " vertices.";
            break;
        case 1: message = "Polygon is not convex."; break;
        case 2: message = "Polygon is not simple."; break;
        case 3: message = "Polygon area is too small."; break;
        case 4: message = "Polygon has nearly parallel edges."; break;
        case 5: message = "Polygon is too thin."; break;
        case 6: message = "Polygon has a vertex behind its edges."; break;
        default: break;
    }
    return errorCode != -1;
}

bool VertexList::FindPolygonProblem() const {
    int code;
    std::string message;
    return FindPolygonProblem(code, message);
}

// Returns 1 inside, 0 on an edge and -1 outside, from the winding number, so either winding works.
int VertexList::PointInPolygon(Vector2 point) const {
    int wn = 0;
    for (int i = 0; i < Count(); ++i) {
        Vector2 p1 = (*this)[size_t(i)], p2 = NextVertex(i);
        // Twice the signed area of the edge and the point: positive when the point is left of the
        // edge, zero when in line with it.
        float area = float(double(p2.X) * (point.Y - p1.Y) + double(p1.X) * (p2.Y - point.Y) +
                           double(point.X) * (p1.Y - p2.Y));
        Vector2 edge = p2 - p1;
        if (area == 0.0f && Vector2::Dot(point - p1, edge) >= 0.0f && Vector2::Dot(point - p2, edge) <= 0.0f) return 0;
        // An edge counts its lower end but not its upper one, so a vertex level with the point is
        // not counted twice.
        if (p1.Y <= point.Y) {
            if (p2.Y > point.Y && area > 0.0f) ++wn;
        } else if (p2.Y <= point.Y && area < 0.0f) {
            --wn;
        }
    }
    return wn != 0 ? 1 : -1;
}

// Adds up the angle each edge spans seen from the point: about a full turn when the ring goes
// round it, about 0 when it doesn't. Half a turn separates the two.
bool VertexList::PointInPolygonByAngle(Vector2 point) const {
    double angle = 0.0;
    for (int i = 0; i < Count(); ++i)
        angle += PhysicsMath::VectorAngle((*this)[size_t(i)] - point, NextVertex(i) - point);
    return std::fabs(angle) >= std::numbers::pi;
}

// The axis is not normalized, so results scale with its length: X from 1 to 3 on the axis (2,0)
// gives 2 to 6.
void VertexList::ProjectOntoAxis(Vector2 axis, float& min, float& max) const {
    if (empty()) throw Corbel::Framework::ArgumentOutOfRangeException("index", "The list has no vertex to project.");
    min = max = Vector2::Dot((*this)[0], axis);
    for (const Vector2& v : *this) {
        float d = Vector2::Dot(v, axis);
        if (d < min)
            min = d;
        else if (d > max)
            max = d;
    }
}

namespace {

struct TraceNode {
    TraceNode(Vector2 p, size_t index) : Position(p), Index(index) {}
    explicit TraceNode(Vector2 p) : TraceNode(p, 0) {}
    Vector2 Position;
    // The node's place in the trace's node list: of two nodes at one place the earlier keeps the links.
    size_t Index;
    // Not owned: the trace's node list owns the nodes. Link and Unlink keep both ends in step.
    std::vector<TraceNode*> Connections;

    // Duplicates are dropped so that the number of connections is the number of distinct
    // neighbours, which tells a dead end from a path.
    void AddConnection(TraceNode* node) {
        if (std::find(Connections.begin(), Connections.end(), node) == Connections.end()) Connections.push_back(node);
    }
    void RemoveConnection(TraceNode* node) {
        auto it = std::find(Connections.begin(), Connections.end(), node);
        if (it != Connections.end()) Connections.erase(it);
    }

    // Picks the sharpest right turn, else straight on, else the gentlest left. A dead end returns
    // the node it came from, so the walk turns back; a node with no connections gives null.
    TraceNode* GetRightestConnection(TraceNode* incoming) const {
        if (Connections.size() == 1) return incoming;
        Vector2 inDir = Vector2::Normalize(Position - incoming->Position);
        TraceNode* best = nullptr;
        float bestSin = 0, bestCos = 0;
        for (TraceNode* c : Connections) {
            if (c == incoming) continue;
            Vector2 d = Vector2::Normalize(c->Position - Position);
            float cosA = Vector2::Dot(inDir, d);
            float sinA = PhysicsMath::Cross(inDir, d);
            // A right turn beats any left one, and among right turns the smaller cosine is
            // sharper; among left turns the larger cosine is gentler.
            bool righter = sinA < 0 ? (bestSin > 0 || cosA <= bestCos) : (bestSin >= 0 && cosA > bestCos);
            if (!best || righter) {
                best = c;
                bestSin = sinA;
                bestCos = cosA;
            }
        }
        return best;
    }

    // Call this only on a node with two or more connections, as TraceOutline's start has: with
    // one, the result would be the local temp.
    TraceNode* GetRightestConnection(Vector2 incomingDirection) const {
        TraceNode temp(Position - incomingDirection);
        return GetRightestConnection(&temp);
    }
};

void Link(TraceNode* a, TraceNode* b) {
    // MergeDuplicates relies on this: the link between two merged nodes vanishes instead of
    // becoming a loop.
    if (a == b) return;
    a->AddConnection(b);
    b->AddConnection(a);
}

void Unlink(TraceNode* a, TraceNode* b) {
    a->RemoveConnection(b);
    b->RemoveConnection(a);
}

// Within about 1.19e-7. Floats of size 2 and up are spaced wider than that, so there it amounts to
// equality.
bool Near(Vector2 a, Vector2 b) { return Vector2::DistanceSquared(a, b) <= 1.4210855e-14f; }

// A node on an edge of the outline where another edge crosses it, with its distance along the edge.
struct Cut {
    double Along;
    TraceNode* Node;
};

TraceNode* AddNode(std::vector<std::unique_ptr<TraceNode>>& nodes, Vector2 p) {
    nodes.push_back(std::make_unique<TraceNode>(p, nodes.size()));
    return nodes.back().get();
}

// The outline as a graph whose edges no longer cross: every pair of edges is tested once, and each edge becomes
// the run of its crossing nodes in order along it. An edge that ends on another splits only the other one.
void LinkCrossings(const VertexList& outline, std::vector<std::unique_ptr<TraceNode>>& nodes) {
    size_t n = outline.size();
    // The first nodes match the vertices, so nodes[i] begins edge i; crossing nodes are appended
    // after them and leave those places unchanged.
    for (const Vector2& v : outline) AddNode(nodes, v);
    std::vector<std::vector<Cut>> cuts(n);
    // In double, so that no finite outline overflows it.
    auto along = [](const TraceNode* from, const TraceNode* to, Vector2 p) {
        Vector2 f = from->Position, t = to->Position;
        // Distance multiplied by the edge's length, enough to order cuts on one edge: on (0,0) to
        // (4,0), crossings at x 1 and 3 give 4 and 12.
        return (double(p.X) - f.X) * (double(t.X) - f.X) + (double(p.Y) - f.Y) * (double(t.Y) - f.Y);
    };
    for (size_t i = 0; i < n; ++i) {
        TraceNode* a0 = nodes[i].get();
        TraceNode* a1 = nodes[(i + 1) % n].get();
        for (size_t k = i + 1; k < n; ++k) {
            TraceNode* b0 = nodes[k].get();
            TraceNode* b1 = nodes[(k + 1) % n].get();
            if (b0 == a0 || b0 == a1 || b1 == a0 || b1 == a1) continue;
            Vector2 p;
            if (!LineMath::LineIntersect(a0->Position, a1->Position, b0->Position, b1->Position, p)) continue;
            TraceNode* endOfA = Near(p, a0->Position) ? a0 : Near(p, a1->Position) ? a1 : nullptr;
            TraceNode* endOfB = Near(p, b0->Position) ? b0 : Near(p, b1->Position) ? b1 : nullptr;
            if (endOfA && endOfB) continue;  // the edges only touch end to end
            // An end already at the crossing is reused; a new node is made only when both edges
            // are crossed between their ends.
            TraceNode* c = endOfA ? endOfA : endOfB ? endOfB : AddNode(nodes, p);
            if (c != endOfA) cuts[i].push_back({along(a0, a1, p), c});
            if (c != endOfB) cuts[k].push_back({along(b0, b1, p), c});
        }
    }
    for (size_t i = 0; i < n; ++i) {
        std::vector<Cut>& run = cuts[i];
        // Cuts were found in the order of the other edges, not along this one, and linking them
        // unsorted would make the run double back.
        std::sort(run.begin(), run.end(), [](const Cut& x, const Cut& y) { return x.Along < y.Along; });
        TraceNode* previous = nodes[i].get();
        for (const Cut& cut : run) {
            Link(previous, cut.Node);
            previous = cut.Node;
        }
        Link(previous, nodes[(i + 1) % n].get());
    }
}

// Nodes at one place become one: the later node's links move to the earlier one. False when 3 or fewer nodes
// with links would be left. Nodes are compared with their neighbours in x order only.
bool MergeDuplicates(const std::vector<std::unique_ptr<TraceNode>>& nodes) {
    std::vector<TraceNode*> order;
    size_t live = 0;
    for (auto& node : nodes) {
        order.push_back(node.get());
        live += node->Connections.empty() ? 0 : 1;
    }
    for (bool changed = true; changed;) {
        changed = false;
        std::sort(order.begin(), order.end(), [](const TraceNode* x, const TraceNode* y) {
            return x->Position.X < y->Position.X || (x->Position.X == y->Position.X && x->Index < y->Index);
        });
        for (size_t s = 0; s < order.size(); ++s) {
            for (size_t t = s + 1; t < order.size(); ++t) {
                double dx = double(order[t]->Position.X) - order[s]->Position.X;
                // Nodes are sorted by X, so none further on can be near either. The limit is twice
                // Near's, leaving room for its float rounding.
                if (dx * dx > 2.0 * 1.4210855e-14) break;
                TraceNode* a = order[s];
                TraceNode* b = order[t];
                if (a->Connections.empty() || b->Connections.empty() || !Near(a->Position, b->Position)) continue;
                if (b->Index < a->Index) std::swap(a, b);
                // Tested before merging: four linked nodes may become three, but another pair
                // found then gives false.
                if (live <= 3) return false;
                // A copy, because Unlink erases from b's own list during the loop.
                std::vector<TraceNode*> moved = b->Connections;
                for (TraceNode* c : moved) {
                    Unlink(b, c);
                    Link(a, c);
                }
                // If a and b were linked only to each other, both end up without links and two
                // nodes drop out.
                live -= a->Connections.empty() ? 2 : 1;
                changed = true;
            }
        }
    }
    return true;
}

}  // namespace

// Returns the outer boundary counter-clockwise with y up. The bow tie (0,0), (2,2), (2,0), (0,2)
// gives (2,0), (2,2), (1,1), (0,2), (0,0), (1,1), its crossing visited twice. Under 3 vertices
// come back unchanged; an outline that merges down too far gives an empty list.
VertexList VertexList::TraceOutline(const VertexList& outline) {
    int n = outline.Count();
    if (n < 3) return VertexList(outline);
    for (const Vector2& v : outline)
        if (!IsFinite(v)) throw Corbel::Framework::ArgumentException("An outline vertex is not a finite point.", "outline");
    std::vector<std::unique_ptr<TraceNode>> nodes;
    nodes.reserve(size_t(n));
    LinkCrossings(outline, nodes);
    if (!MergeDuplicates(nodes)) return VertexList();

    TraceNode* start = nullptr;
    Vector2 best(-Settings::MaxFloat, Settings::MaxFloat);
    for (auto& node : nodes) {
        if (node->Connections.size() < 2) continue;
        Vector2 p = node->Position;
        // The lowest node, rightmost on a tie, is sure to be on the outer boundary. With nothing
        // below it, entering rightwards makes the first step follow the outside.
        if (p.Y < best.Y || (p.Y == best.Y && p.X > best.X)) {
            best = p;
            start = node.get();
        }
    }
    VertexList result;
    if (!start) return result;
    // Bounds the walk in case it circles without coming back to the start.
    size_t cap = 4 * nodes.size();
    TraceNode* current = start;
    TraceNode* next = start->GetRightestConnection(Vector2(1.0f, 0.0f));
    while (result.size() < cap) {
        result.Add(current->Position);
        TraceNode* previous = current;
        current = next;
        // Stops on the first return to the start, which is therefore not added twice.
        if (!current || current == start) break;
        next = current->GetRightestConnection(previous);
        if (!next) {
            result.Add(current->Position);
            break;
        }
    }
    return result;
}

std::string VertexList::ToString() const {
    std::string text;
    for (size_t i = 0; i < size(); ++i) {
        if (i) text += " ";
        text += (*this)[i].ToString();
    }
    return text;
}

}  // namespace GirderPhysics::Common

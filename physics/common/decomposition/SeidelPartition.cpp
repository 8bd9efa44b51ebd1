/*
 * Cuts an outline into triangles or trapezoids by inserting its edges, in shuffled order, into a
 * trapezoidal map. For each edge the search graph finds the trapezoids it crosses, the map splits
 * them, and the graph swaps each old leaf for a small tree over the new pieces, so map and graph
 * must change in step. Trapezoids connected to the bounding box's top or bottom are then dropped,
 * and the rest hand their corners to the segments bounding them. Segments with extra points become
 * chains that are clipped into triangles. All this happens in sheared coordinates, which the
 * partition functions undo.
 */
#include "physics/common/decomposition/SeidelPartition.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

#include "framework/core/Exceptions.h"
#include "physics/common/FiniteChecks.h"
#include "physics/common/decomposition/DecompositionInput.h"

namespace GirderPhysics::Common::Decomposition {

namespace {

// (a - p) x (b - p) with the differences in float, the products in double, rounded once.
float Orientation(const Point& a, const Point& b, const Point& p) {
    // Positive when p lies left of the direction a to b: a (0,0), b (4,0), p (1,2) gives (-1)(-2)
    // - (-2)(3) = 8.
    float ax = a.X - p.X, ay = a.Y - p.Y, bx = b.X - p.X, by = b.Y - p.Y;
    return float(double(ax) * by - double(ay) * bx);
}

// Turns a null link in the map or graph into an exception before it is followed.
template <typename T>
T* Require(T* link) {
    if (!link) throw Corbel::Framework::InvalidOperationException("The outline's trapezoidal map is broken.");
    return link;
}

}  // namespace

SeidelSegment::SeidelSegment(Point* p, Point* q) : P(p), Q(q) {
    // The line is kept as y = Slope * x + Intercept: P (1,2) and Q (3,6) give slope 2 and
    // intercept 0. The zero for equal X only avoids a division by zero.
    Slope = q->X != p->X ? (q->Y - p->Y) / (q->X - p->X) : 0.0f;
    Intercept = p->Y - p->X * Slope;
    // The two ends are there from the start, so a size above 2 means a trapezoid corner was added
    // between them.
    MountainPoints = {p, q};
}

// True when the segment passes above the point, not the point above the segment. Both tests are
// strict, so a point on the line fails each of them.
bool SeidelSegment::IsAbove(const Point& point) const { return Orientation(*P, *Q, point) < 0; }
bool SeidelSegment::IsBelow(const Point& point) const { return Orientation(*P, *Q, point) > 0; }

void SeidelSegment::AddMountainPoint(Point* point) {
    // Compares places, not pointers: neighbouring edges each make their own Point for the corner
    // they share, and a doubled corner would put a zero-length step in the chain.
    for (const Point* p : MountainPoints)
        if (p->SamePlace(*point)) return;
    MountainPoints.push_back(point);
}

// Each setter also writes the back link in the neighbour, and TrapezoidMap relies on this to find
// the piece it made last. Null clears this side only.
void Trapezoid::SetUpperLeft(Trapezoid* t) {
    UpperLeft = t;
    if (t) t->UpperRight = this;
}
void Trapezoid::SetLowerLeft(Trapezoid* t) {
    LowerLeft = t;
    if (t) t->LowerRight = this;
}
void Trapezoid::SetUpperRight(Trapezoid* t) {
    UpperRight = t;
    if (t) t->UpperLeft = this;
}
void Trapezoid::SetLowerRight(Trapezoid* t) {
    LowerRight = t;
    if (t) t->LowerLeft = this;
}

bool Trapezoid::Contains(const Point& point) const {
    // Strict on all four borders, so a segment end that sits on an existing corner counts as not
    // contained. Run chooses its case by this.
    return point.X > LeftPoint->X && point.X < RightPoint->X && Top->IsAbove(point) && Bottom->IsBelow(point);
}

std::vector<Vector2> Trapezoid::GetCorners() const {
    auto on = [](const SeidelSegment* s, float x) { return Vector2(x, s->Intercept + s->Slope * x); };
    // Counter-clockwise from the top left. Where Top and Bottom meet at a side point, two of the
    // corners fall together and the shape is really a triangle.
    return {on(Top, LeftPoint->X), on(Bottom, LeftPoint->X), on(Bottom, RightPoint->X), on(Top, RightPoint->X)};
}

void Trapezoid::RegisterCorners() {
    for (SeidelSegment* s : {Bottom, Top}) {
        // The pointer test skips a segment's own end cheaply; an equal corner held in another
        // Point is caught by AddMountainPoint.
        if (LeftPoint != s->P) s->AddMountainPoint(LeftPoint);
        if (RightPoint != s->Q) s->AddMountainPoint(RightPoint);
    }
}

void Trapezoid::TrimNeighbours() {
    // Flood fill with its own stack, so a large outside region cannot exhaust the call stack.
    // Clearing Inside marks a trapezoid as visited, and the InMap test keeps the walk off
    // trapezoids that were replaced.
    std::vector<Trapezoid*> stack{this};
    while (!stack.empty()) {
        Trapezoid* t = stack.back();
        stack.pop_back();
        if (!t->Inside) continue;
        t->Inside = false;
        for (Trapezoid* n : {t->UpperLeft, t->LowerLeft, t->UpperRight, t->LowerRight})
            if (n && n->Inside && n->InMap) stack.push_back(n);
    }
}

// A node can have several parents, because a trapezoid lengthened across old walls is reached from
// each place it covers. Replace needs the full parent list.
void SearchNode::Adopt(SearchNode* left, SearchNode* right) {
    LeftChild = left;
    RightChild = right;
    if (left) left->Parents.push_back(this);
    if (right) right->Parents.push_back(this);
}

SearchNode* SearchXNode::Step(const SeidelSegment& edge) const {
    // P is the segment's left end, so one that starts exactly at the split point runs to its
    // right.
    return edge.P->X >= SplitPoint->X ? RightChild : LeftChild;
}

SearchNode* SearchYNode::Step(const SeidelSegment& edge) const {
    // The right child holds what is below the split segment, the left child what is above.
    if (SplitSegment->IsAbove(*edge.P)) return RightChild;
    if (SplitSegment->IsBelow(*edge.P)) return LeftChild;
    // P lies on the split line, usually at a shared left corner, so the slopes decide: an edge of
    // slope 0.5 leaving a split segment of slope 1 runs below it and goes right.
    return edge.Slope < SplitSegment->Slope ? RightChild : LeftChild;
}

SearchLeaf* SearchXNode::Locate(const SeidelSegment& edge) { return Require(Step(edge))->Locate(edge); }
SearchLeaf* SearchYNode::Locate(const SeidelSegment& edge) { return Require(Step(edge))->Locate(edge); }

SearchStructure::SearchStructure(SeidelTriangulator& owner, Trapezoid* root)
    : Head(owner.LeafOf(root)), owner_(owner) {}

Trapezoid* SearchStructure::Locate(const SeidelSegment& edge) {
    // Walks down until Step gives null. The cast holds only if leaves alone do that.
    SearchNode* node = Head;
    while (SearchNode* next = node->Step(edge)) node = next;
    return static_cast<SearchLeaf*>(node)->TrapezoidAt;
}

// Lists, from left to right, the trapezoids the segment passes through. The list is complete
// before Run changes the map, since the splits rewrite the links followed here.
std::vector<Trapezoid*> SearchStructure::FollowSegment(SeidelSegment& edge) {
    std::vector<Trapezoid*> crossed{Require(Locate(edge))};
    while (edge.Q->X > crossed.back()->RightPoint->X) {
        // A sound walk visits no trapezoid twice, so a longer list means the links form a loop.
        if (crossed.size() > owner_.TrapezoidCount())
            throw Corbel::Framework::InvalidOperationException("The outline's trapezoidal map is broken.");
        Trapezoid* t = crossed.back();
        // At the wall through RightPoint the segment goes on into the upper neighbour if it passes
        // above that point, else into the lower one.
        crossed.push_back(Require(edge.IsAbove(*t->RightPoint) ? t->UpperRight : t->LowerRight));
    }
    return crossed;
}

void SearchStructure::Replace(SearchLeaf* leaf, SearchNode* node) {
    // A leaf without parents is the whole graph, as it is for the first segment.
    if (leaf->Parents.empty()) {
        Head = node;
        return;
    }
    // Every parent must be redirected, or some searches would still end at the trapezoid that was
    // split.
    for (SearchNode* parent : leaf->Parents) {
        if (parent->LeftChild == leaf)
            parent->LeftChild = node;
        else
            parent->RightChild = node;
        node->Parents.push_back(parent);
    }
    leaf->Parents.clear();
}

// The pieces come as left, above, below, right, in the order TrapezoidMap::InsertContained returns
// them. The tests are left of P, then left of Q, then above or below e; the other Insert methods
// drop the tests for ends outside the trapezoid.
void SearchStructure::InsertContained(SearchLeaf* leaf, SeidelSegment* e, const std::vector<Trapezoid*>& t) {
    auto* y = owner_.NewNode<SearchYNode>(e, owner_.LeafOf(t[1]), owner_.LeafOf(t[2]));
    auto* q = owner_.NewNode<SearchXNode>(e->Q, y, owner_.LeafOf(t[3]));
    Replace(leaf, owner_.NewNode<SearchXNode>(e->P, owner_.LeafOf(t[0]), q));
}

void SearchStructure::InsertLeftEnd(SearchLeaf* leaf, SeidelSegment* e, const std::vector<Trapezoid*>& t) {
    auto* y = owner_.NewNode<SearchYNode>(e, owner_.LeafOf(t[1]), owner_.LeafOf(t[2]));
    Replace(leaf, owner_.NewNode<SearchXNode>(e->P, owner_.LeafOf(t[0]), y));
}

void SearchStructure::InsertCrossing(SearchLeaf* leaf, SeidelSegment* e, const std::vector<Trapezoid*>& t) {
    // Neither end is inside, so above or below is the only question. A leaf here may already hang
    // under an earlier node when its trapezoid was lengthened.
    Replace(leaf, owner_.NewNode<SearchYNode>(e, owner_.LeafOf(t[0]), owner_.LeafOf(t[1])));
}

void SearchStructure::InsertRightEnd(SearchLeaf* leaf, SeidelSegment* e, const std::vector<Trapezoid*>& t) {
    auto* y = owner_.NewNode<SearchYNode>(e, owner_.LeafOf(t[0]), owner_.LeafOf(t[1]));
    Replace(leaf, owner_.NewNode<SearchXNode>(e->Q, y, owner_.LeafOf(t[2])));
}

void TrapezoidMap::Add(Trapezoid* t) {
    // A lengthened trapezoid is returned again for each one it absorbs, and must be listed once.
    if (t->InMap) return;
    t->InMap = true;
    Map.push_back(t);
}

std::vector<Trapezoid*> TrapezoidMap::InsertContained(Trapezoid* t, SeidelSegment* e) {
    Trapezoid* t0 = owner_.NewTrapezoid(t->LeftPoint, e->P, t->Top, t->Bottom);
    Trapezoid* t1 = owner_.NewTrapezoid(e->P, e->Q, t->Top, e);
    Trapezoid* t2 = owner_.NewTrapezoid(e->P, e->Q, e, t->Bottom);
    Trapezoid* t3 = owner_.NewTrapezoid(e->Q, t->RightPoint, t->Top, t->Bottom);
    // The outer pieces take over the old neighbours, and the setters redirect those neighbours'
    // back links away from t.
    t0->SetUpperLeft(t->UpperLeft);
    t0->SetLowerLeft(t->LowerLeft);
    t1->SetUpperLeft(t0);
    t1->SetUpperRight(t3);
    t2->SetLowerLeft(t0);
    t2->SetLowerRight(t3);
    t3->SetUpperRight(t->UpperRight);
    t3->SetLowerRight(t->LowerRight);
    return {t0, t1, t2, t3};
}

std::vector<Trapezoid*> TrapezoidMap::InsertLeftEnd(Trapezoid* t, SeidelSegment* e) {
    // When the segment ends at the right wall, its own Q becomes the border point, so
    // RegisterCorners recognises it as that segment's end.
    Point* rp = e->Q->X == t->RightPoint->X ? e->Q : t->RightPoint;
    Trapezoid* t0 = owner_.NewTrapezoid(t->LeftPoint, e->P, t->Top, t->Bottom);
    Trapezoid* t1 = owner_.NewTrapezoid(e->P, rp, t->Top, e);
    Trapezoid* t2 = owner_.NewTrapezoid(e->P, rp, e, t->Bottom);
    t0->SetUpperLeft(t->UpperLeft);
    t0->SetLowerLeft(t->LowerLeft);
    t1->SetUpperLeft(t0);
    t1->SetUpperRight(t->UpperRight);
    t2->SetLowerLeft(t0);
    t2->SetLowerRight(t->LowerRight);
    // Remembered for the next trapezoid along e: if it has the same top or bottom, the wall
    // between the two pieces on that side vanishes.
    BottomCross = t->Bottom;
    TopCross = t->Top;
    e->Above = t1;
    e->Below = t2;
    return {t0, t1, t2};
}

std::vector<Trapezoid*> TrapezoidMap::InsertCrossing(Trapezoid* t, SeidelSegment* e) {
    Point* lp = e->P->X == t->LeftPoint->X ? e->P : t->LeftPoint;
    Point* rp = e->Q->X == t->RightPoint->X ? e->Q : t->RightPoint;
    Trapezoid* t0;
    // With the top unchanged, the previous upper piece is stretched instead of a new one made. It
    // is found as t's UpperLeft because linking it to its right neighbour, which is t, set that
    // back link.
    if (TopCross == t->Top) {
        t0 = Require(t->UpperLeft);
        t0->SetUpperRight(t->UpperRight);
        // The stretched piece now has e as its floor along its whole length, so it has no lower
        // neighbour on the right.
        t0->LowerRight = nullptr;
        t0->RightPoint = rp;
    } else {
        t0 = owner_.NewTrapezoid(lp, rp, t->Top, e);
        t0->SetUpperLeft(t->UpperLeft);
        // Must read e->Above before it is overwritten below: it still names the upper piece of the
        // previous trapezoid.
        t0->SetLowerLeft(e->Above);
        t0->SetUpperRight(t->UpperRight);
    }
    Trapezoid* t1;
    if (BottomCross == t->Bottom) {
        t1 = Require(t->LowerLeft);
        t1->SetLowerRight(t->LowerRight);
        t1->UpperRight = nullptr;
        t1->RightPoint = rp;
    } else {
        t1 = owner_.NewTrapezoid(lp, rp, e, t->Bottom);
        t1->SetUpperLeft(e->Below);
        t1->SetLowerLeft(t->LowerLeft);
        t1->SetLowerRight(t->LowerRight);
    }
    // Updated only after both comparisons above, which need the previous trapezoid's borders.
    BottomCross = t->Bottom;
    TopCross = t->Top;
    e->Above = t0;
    e->Below = t1;
    return {t0, t1};
}

std::vector<Trapezoid*> TrapezoidMap::InsertRightEnd(Trapezoid* t, SeidelSegment* e) {
    Point* lp = e->P->X == t->LeftPoint->X ? e->P : t->LeftPoint;
    Trapezoid* t0;
    if (TopCross == t->Top) {
        t0 = Require(t->UpperLeft);
        t0->RightPoint = e->Q;
        t0->LowerRight = nullptr;
    } else {
        t0 = owner_.NewTrapezoid(lp, e->Q, t->Top, e);
        t0->SetUpperLeft(t->UpperLeft);
        t0->SetLowerLeft(e->Above);
    }
    Trapezoid* t1;
    if (BottomCross == t->Bottom) {
        t1 = Require(t->LowerLeft);
        t1->RightPoint = e->Q;
        t1->UpperRight = nullptr;
    } else {
        t1 = owner_.NewTrapezoid(lp, e->Q, e, t->Bottom);
        t1->SetUpperLeft(e->Below);
        t1->SetLowerLeft(t->LowerLeft);
    }
    // The part right of Q keeps both old borders, and its setters also give t0 and t1 their right
    // neighbour.
    Trapezoid* t2 = owner_.NewTrapezoid(e->Q, t->RightPoint, t->Top, t->Bottom);
    t2->SetUpperLeft(t0);
    t2->SetLowerLeft(t1);
    t2->SetUpperRight(t->UpperRight);
    t2->SetLowerRight(t->LowerRight);
    return {t0, t1, t2};
}

Trapezoid* TrapezoidMap::BuildBoundingBox(const std::vector<SeidelSegment*>& segments) {
    // The list must not be empty; the constructor returns before this call when it is.
    const SeidelSegment* first = segments.front();
    Vector2 max(first->P->X + Margin, first->P->Y + Margin), min(first->Q->X - Margin, first->Q->Y - Margin);
    for (const SeidelSegment* s : segments)
        for (const Point* p : {s->P, s->Q}) {
            if (p->X > max.X) max.X = p->X + Margin;
            if (p->Y > max.Y) max.Y = p->Y + Margin;
            if (p->X < min.X) min.X = p->X - Margin;
            if (p->Y < min.Y) min.Y = p->Y - Margin;
        }
    SeidelSegment* top = owner_.NewSegment(owner_.NewPoint(min.X, max.Y), owner_.NewPoint(max.X, max.Y));
    SeidelSegment* bottom = owner_.NewSegment(owner_.NewPoint(min.X, min.Y), owner_.NewPoint(max.X, min.Y));
    return owner_.NewTrapezoid(bottom->P, top->Q, top, bottom);
}

void MonotoneMountain::Append(Point* point) {
    // The links live in the points, and one point can belong to several chains, so a chain must be
    // fully clipped before the next one is filled. Points must arrive in order of X.
    point->Next = point->Prev = nullptr;
    if (Size == 0) {
        Head = point;
    } else if (Size == 1) {
        Tail = point;
        Tail->Prev = Head;
        Head->Next = Tail;
    } else {
        Tail->Next = point;
        point->Prev = Tail;
        Tail = point;
    }
    ++Size;
}

void MonotoneMountain::Unlink(Point* point) {
    // Only for points between Head and Tail, which have both neighbours.
    point->Prev->Next = point->Next;
    point->Next->Prev = point->Prev;
    --Size;
}

// Signed angle from Next to Prev, between -pi and pi. With Prev (0,0), p (1,1), Next (2,0) the
// cross product is -2 and the dot product 0, giving -pi/2.
double MonotoneMountain::AngleAt(const Point* p) const {
    float ax = p->Next->X - p->X, ay = p->Next->Y - p->Y, bx = p->Prev->X - p->X, by = p->Prev->Y - p->Y;
    return float(std::atan2(double(ax) * by - double(ay) * bx, double(ax) * bx + double(ay) * by));
}

// The base from Head to Tail sets the expected sign. For the chain (0,0), (1,1), (2,0) Positive is
// false and the angle at (1,1) is negative, so that point is convex.
bool MonotoneMountain::IsConvex(const Point* p) const { return Positive == (AngleAt(p) >= 0); }

bool MonotoneMountain::IsStraight(const Point* p) const {
    float ax = p->Next->X - p->X, ay = p->Next->Y - p->Y, bx = p->Prev->X - p->X, by = p->Prev->Y - p->Y;
    return float(double(ax) * by - double(ay) * bx) == 0;
}

void MonotoneMountain::Build() {
    if (Size < 3) return;
    float ax = Head->Next->X - Head->X, ay = Head->Next->Y - Head->Y, bx = Tail->X - Head->X, by = Tail->Y - Head->Y;
    Positive = std::atan2(double(ax) * by - double(ay) * bx, double(ax) * bx + double(ay) * by) >= 0;
    // Copied now because clipping takes points out of the links.
    for (Point* p = Head; p; p = p == Tail ? nullptr : p->Next) MountainPoints.push_back(p);
    for (Point* p = Head->Next; p && !p->SamePlace(*Tail);) {
        Point* next = p->Next;
        double angle = AngleAt(p);
        // Only a truly straight point goes: one merely near straight still bounds a triangle of real area.
        if (IsStraight(p))
            Unlink(p);
        else if (Positive == (angle >= 0))
            ConvexPoints.push_back(p);
        p = next;
    }
    // The end tests must come first: Head has no Prev and Tail no Next, so AngleAt cannot be asked
    // about them.
    auto isEar = [&](const Point* p) { return !p->SamePlace(*Head) && !p->SamePlace(*Tail) && IsConvex(p); };
    auto queue = [&](Point* p) {
        // A point queued twice would be clipped twice, giving a false triangle and a wrong Size.
        if (std::find(ConvexPoints.begin(), ConvexPoints.end(), p) == ConvexPoints.end()) ConvexPoints.push_back(p);
    };
    while (!ConvexPoints.empty()) {
        Point* ear = ConvexPoints.front();
        ConvexPoints.erase(ConvexPoints.begin());
        Point *before = ear->Prev, *after = ear->Next;
        Triangles.push_back({before, ear, after});
        // Removing the ear changes the angle at both neighbours, so they are tested again
        // afterwards. Each clipped point gives one triangle, so a chain of 5 points gives at most
        // 3.
        Unlink(ear);
        if (isEar(before)) queue(before);
        if (isEar(after)) queue(after);
    }
}

SeidelTriangulator::SeidelTriangulator(const std::vector<Vector2>& points, float shear, uint64_t seed)
    : Shear(shear) {
    const size_t n = points.size();
    auto addSegment = [&](Vector2 a, Vector2 b) {
        // The shear gives upright edges some width: with 0.001, (2,0) and (2,5) get X 2 and 2.005.
        // An edge still upright after it is left out, as it has no left and right end.
        Point* p = NewPoint(a.X + shear * a.Y, a.Y);
        Point* q = NewPoint(b.X + shear * b.Y, b.Y);
        if (p->X == q->X) return;
        // P must be the left end; the search steps and FollowSegment depend on it.
        Segments.push_back(p->X < q->X ? NewSegment(p, q) : NewSegment(q, p));
    };
    for (size_t i = 0; i + 1 < n; ++i) addSegment(points[i], points[i + 1]);
    if (n > 1) addSegment(points[0], points[n - 1]);
    std::mt19937_64 random(seed);
    // A Fisher-Yates shuffle. Random insertion order keeps the expected search depth logarithmic,
    // while edges taken in outline order could make the graph deep.
    for (size_t k = Segments.size(); k > 1; --k) {
        std::uniform_int_distribution<size_t> pick(0, k - 1);
        std::swap(Segments[k - 1], Segments[pick(random)]);
    }
    if (Segments.empty()) return;
    // The order matters: the box is built by the map and is the root of the search graph, and Run
    // needs both.
    Map = std::make_unique<TrapezoidMap>(*this);
    BoundingBox = Map->BuildBoundingBox(Segments);
    Search = std::make_unique<SearchStructure>(*this, BoundingBox);
    Run();
}

Point* SeidelTriangulator::NewPoint(float x, float y) {
    // The triangulator owns each object through a unique_ptr, so the raw pointers linking them
    // stay valid while the vectors grow, but not beyond its own life.
    points_.push_back(std::make_unique<Point>(x, y));
    return points_.back().get();
}

SeidelSegment* SeidelTriangulator::NewSegment(Point* p, Point* q) {
    segments_.push_back(std::make_unique<SeidelSegment>(p, q));
    return segments_.back().get();
}

Trapezoid* SeidelTriangulator::NewTrapezoid(Point* left, Point* right, SeidelSegment* top, SeidelSegment* bottom) {
    trapezoids_.push_back(std::make_unique<Trapezoid>(left, right, top, bottom));
    return trapezoids_.back().get();
}

SearchLeaf* SeidelTriangulator::LeafOf(Trapezoid* t) {
    // One leaf per trapezoid, made on first use, so that a lengthened trapezoid keeps the same
    // leaf and Replace later reaches all its parents.
    if (!t->Leaf) t->Leaf = NewNode<SearchLeaf>(t);
    return t->Leaf;
}

void SeidelTriangulator::Run() {
    for (SeidelSegment* s : Segments) {
        for (Trapezoid* t : Search->FollowSegment(*s)) {
            Map->Remove(t);
            // Which ends lie strictly inside picks the case: both, only the left, neither or only
            // the right. An edge between two corners already in the map is handled as a crossing
            // throughout.
            bool cp = t->Contains(*s->P), cq = t->Contains(*s->Q);
            SearchLeaf* leaf = LeafOf(t);
            std::vector<Trapezoid*> made;
            if (cp && cq) {
                made = Map->InsertContained(t, s);
                Search->InsertContained(leaf, s, made);
            } else if (cp) {
                made = Map->InsertLeftEnd(t, s);
                Search->InsertLeftEnd(leaf, s, made);
            } else if (!cq) {
                made = Map->InsertCrossing(t, s);
                Search->InsertCrossing(leaf, s, made);
            } else {
                made = Map->InsertRightEnd(t, s);
                Search->InsertRightEnd(leaf, s, made);
            }
            for (Trapezoid* m : made) Map->Add(m);
        }
        // Otherwise the next segment could match these borders and stretch a piece that belongs to
        // this one.
        Map->ClearCrossings();
    }
    std::vector<Trapezoid*> current;
    // trapezoids_ also holds the ones replaced on the way, so only those still in the map are
    // taken.
    for (const auto& t : trapezoids_)
        if (t->InMap) current.push_back(t.get());
    for (Trapezoid* t : current)
        if (t->Top == BoundingBox->Top || t->Bottom == BoundingBox->Bottom) t->TrimNeighbours();
    for (Trapezoid* t : current)
        if (t->Inside) {
            Trapezoids.push_back(t);
            // Runs only after all trimming, so that no outside trapezoid adds points to a segment.
            t->RegisterCorners();
        }
    BuildMountains();
}

void SeidelTriangulator::BuildMountains() {
    for (SeidelSegment* s : Segments) {
        if (s->MountainPoints.size() <= 2) continue;
        std::vector<Point*> sorted = s->MountainPoints;
        // Sorting by X puts the chain in order from the segment's left end to its right end, which
        // then serve as the base.
        std::stable_sort(sorted.begin(), sorted.end(), [](const Point* a, const Point* b) { return a->X < b->X; });
        MonotoneMountain mountain;
        for (Point* p : sorted) mountain.Append(p);
        mountain.Build();
        for (const auto& triangle : mountain.Triangles) Triangles.push_back(triangle);
        Mountains.push_back(std::move(mountain));
    }
}

namespace {

// Differs from call to call, so without a given seed the same outline may be cut differently each
// time.
uint64_t ClockSeed() { return uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()); }

// Returns null for a degenerate outline, which both partition functions turn into an empty list.
std::unique_ptr<SeidelTriangulator> Triangulate(const VertexList& vertices, float shear,
                                                std::optional<uint64_t> seed) {
    DecompositionInput::Check(vertices, true);
    RequireFinite(shear, "shear");
    VertexList welded = DecompositionInput::Weld(vertices);
    if (DecompositionInput::IsDegenerate(welded)) return nullptr;
    return std::make_unique<SeidelTriangulator>(welded, shear, seed ? *seed : ClockSeed());
}

}  // namespace

std::vector<VertexList> SeidelPartition::ConvexPartition(const VertexList& vertices, float shear,
                                                         std::optional<uint64_t> seed) {
    auto triangulator = Triangulate(vertices, shear, seed);
    if (!triangulator) return {};
    std::vector<VertexList> pieces;
    for (const auto& triangle : triangulator->Triangles) {
        VertexList piece(3);
        // Takes the shear off again: X 2.005 at Y 5 with shear 0.001 returns to 2, up to rounding.
        // The points are copied here because they die with the triangulator.
        for (const Point* p : triangle) piece.Add(Vector2(p->X - shear * p->Y, p->Y));
        pieces.push_back(std::move(piece));
    }
    return DecompositionInput::KeepAccepted(std::move(pieces));
}

std::vector<VertexList> SeidelPartition::TrapezoidPartition(const VertexList& vertices, float shear,
                                                            std::optional<uint64_t> seed) {
    auto triangulator = Triangulate(vertices, shear, seed);
    if (!triangulator) return {};
    std::vector<VertexList> pieces;
    for (const Trapezoid* t : triangulator->Trapezoids) {
        VertexList piece(4);
        // The walls are upright only in sheared coordinates, so with a shear other than zero they
        // lean slightly in the result.
        for (Vector2 c : t->GetCorners()) piece.Add(Vector2(c.X - shear * c.Y, c.Y));
        pieces.push_back(std::move(piece));
    }
    return DecompositionInput::KeepAccepted(std::move(pieces));
}

}  // namespace GirderPhysics::Common::Decomposition

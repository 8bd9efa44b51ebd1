#pragma once
// Seidel's randomized incremental trapezoidation. The outline's edges, sheared (x + shear y, y) so that no
// two ends share an x, go in a random order into a trapezoidal map with a point-location structure; the
// trapezoids outside the outline are trimmed away; the rest are the trapezoid result, or mark the x-monotone
// mountains along each edge, which are cut into triangles. Results are given in the outline's own
// coordinates (the shear is undone), counter-clockwise, and only as pieces Box2D takes. The order is random
// unless a seed is given. A non-finite point or a crossing outline is a bad-argument error; fewer than 3
// points or no area give no pieces; a map that cannot be built is an invalid-operation error.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "physics/common/VertexList.h"

namespace GirderPhysics::Common::Decomposition {

class SearchLeaf;
class Trapezoid;

class Point {
public:
    Point(float x, float y) : X(x), Y(y) {}
    Point* Next = nullptr;
    Point* Prev = nullptr;
    float X, Y;
    bool SamePlace(const Point& other) const { return X == other.X && Y == other.Y; }
};

class SeidelSegment {
public:
    SeidelSegment(Point* p, Point* q);
    Trapezoid* Above = nullptr;
    Trapezoid* Below = nullptr;
    // The end points and the corners of the inside trapezoids it bounds; no two in one place.
    std::vector<Point*> MountainPoints;
    Point* P;
    Point* Q;
    float Intercept, Slope;

    // The segment passes above (below) the point.
    bool IsAbove(const Point& point) const;
    bool IsBelow(const Point& point) const;
    void AddMountainPoint(Point* point);
};

class Trapezoid {
public:
    Trapezoid(Point* left, Point* right, SeidelSegment* top, SeidelSegment* bottom)
        : Bottom(bottom), LeftPoint(left), RightPoint(right), Top(top) {}
    SeidelSegment* Bottom;
    Point* LeftPoint;
    Trapezoid* LowerLeft = nullptr;
    Trapezoid* LowerRight = nullptr;
    Point* RightPoint;
    SearchLeaf* Leaf = nullptr;
    SeidelSegment* Top;
    Trapezoid* UpperLeft = nullptr;
    Trapezoid* UpperRight = nullptr;
    bool Inside = true;
    bool InMap = false;

    // Each link also sets the neighbour's link back; none sets nothing.
    void SetUpperLeft(Trapezoid* t);
    void SetLowerLeft(Trapezoid* t);
    void SetUpperRight(Trapezoid* t);
    void SetLowerRight(Trapezoid* t);

    bool Contains(const Point& point) const;
    // Top left, bottom left, bottom right, top right.
    std::vector<Vector2> GetCorners() const;
    void RegisterCorners();
    // Clears Inside here and in every neighbour still inside (those still in the map).
    void TrimNeighbours();
};

class SearchNode {
public:
    virtual ~SearchNode() = default;
    SearchNode* LeftChild = nullptr;
    std::vector<SearchNode*> Parents;
    SearchNode* RightChild = nullptr;
    virtual SearchLeaf* Locate(const SeidelSegment& edge) = 0;
    // The child to go on to, or none at a leaf.
    virtual SearchNode* Step(const SeidelSegment& edge) const = 0;

protected:
    void Adopt(SearchNode* left, SearchNode* right);
};

class SearchLeaf : public SearchNode {
public:
    explicit SearchLeaf(Trapezoid* trapezoid) : TrapezoidAt(trapezoid) {}
    Trapezoid* TrapezoidAt;
    SearchLeaf* Locate(const SeidelSegment&) override { return this; }
    SearchNode* Step(const SeidelSegment&) const override { return nullptr; }
};

class SearchXNode : public SearchNode {
public:
    SearchXNode(Point* point, SearchNode* left, SearchNode* right) : SplitPoint(point) { Adopt(left, right); }
    Point* SplitPoint;
    SearchLeaf* Locate(const SeidelSegment& edge) override;
    SearchNode* Step(const SeidelSegment& edge) const override;
};

class SearchYNode : public SearchNode {
public:
    SearchYNode(SeidelSegment* segment, SearchNode* left, SearchNode* right) : SplitSegment(segment) {
        Adopt(left, right);
    }
    SeidelSegment* SplitSegment;
    SearchLeaf* Locate(const SeidelSegment& edge) override;
    SearchNode* Step(const SeidelSegment& edge) const override;
};

class SeidelTriangulator;

class SearchStructure {
public:
    SearchStructure(SeidelTriangulator& owner, Trapezoid* root);
    SearchNode* Head;

    Trapezoid* Locate(const SeidelSegment& edge);
    std::vector<Trapezoid*> FollowSegment(SeidelSegment& edge);
    void Replace(SearchLeaf* leaf, SearchNode* node);
    void InsertContained(SearchLeaf* leaf, SeidelSegment* edge, const std::vector<Trapezoid*>& t);
    void InsertLeftEnd(SearchLeaf* leaf, SeidelSegment* edge, const std::vector<Trapezoid*>& t);
    void InsertCrossing(SearchLeaf* leaf, SeidelSegment* edge, const std::vector<Trapezoid*>& t);
    void InsertRightEnd(SearchLeaf* leaf, SeidelSegment* edge, const std::vector<Trapezoid*>& t);

private:
    SeidelTriangulator& owner_;
};

class TrapezoidMap {
public:
    explicit TrapezoidMap(SeidelTriangulator& owner) : owner_(owner) {}
    std::vector<Trapezoid*> Map;  // every trapezoid ever put in, in order; InMap tells the current ones
    SeidelSegment* BottomCross = nullptr;
    SeidelSegment* TopCross = nullptr;
    float Margin = 50.0f;

    std::vector<Trapezoid*> InsertContained(Trapezoid* t, SeidelSegment* edge);
    std::vector<Trapezoid*> InsertLeftEnd(Trapezoid* t, SeidelSegment* edge);
    std::vector<Trapezoid*> InsertCrossing(Trapezoid* t, SeidelSegment* edge);
    std::vector<Trapezoid*> InsertRightEnd(Trapezoid* t, SeidelSegment* edge);
    Trapezoid* BuildBoundingBox(const std::vector<SeidelSegment*>& segments);
    void ClearCrossings() { BottomCross = TopCross = nullptr; }
    void Add(Trapezoid* t);
    void Remove(Trapezoid* t) { t->InMap = false; }

private:
    SeidelTriangulator& owner_;
};

class MonotoneMountain {
public:
    std::vector<std::vector<Point*>> Triangles;
    std::vector<Point*> ConvexPoints;
    Point* Head = nullptr;
    std::vector<Point*> MountainPoints;
    Point* Tail = nullptr;
    bool Positive = false;
    int Size = 0;

    void Append(Point* point);
    void Unlink(Point* point);
    void Build();

private:
    double AngleAt(const Point* p) const;
    bool IsConvex(const Point* p) const;
    bool IsStraight(const Point* p) const;
};

class SeidelTriangulator {
public:
    SeidelTriangulator(const std::vector<Vector2>& points, float shear, uint64_t seed);

    std::vector<Trapezoid*> Trapezoids;
    std::vector<std::vector<Point*>> Triangles;
    Trapezoid* BoundingBox = nullptr;
    std::vector<SeidelSegment*> Segments;
    std::unique_ptr<SearchStructure> Search;
    std::unique_ptr<TrapezoidMap> Map;
    std::vector<MonotoneMountain> Mountains;
    float Shear;

    // Ownership of everything the map and the search structure point at.
    Point* NewPoint(float x, float y);
    SeidelSegment* NewSegment(Point* p, Point* q);
    Trapezoid* NewTrapezoid(Point* left, Point* right, SeidelSegment* top, SeidelSegment* bottom);
    template <typename Node, typename... Args>
    Node* NewNode(Args... args) {
        nodes_.push_back(std::make_unique<Node>(args...));
        return static_cast<Node*>(nodes_.back().get());
    }
    SearchLeaf* LeafOf(Trapezoid* t);
    size_t TrapezoidCount() const { return trapezoids_.size(); }

private:
    void Run();
    void BuildMountains();

    std::vector<std::unique_ptr<Point>> points_;
    std::vector<std::unique_ptr<SeidelSegment>> segments_;
    std::vector<std::unique_ptr<Trapezoid>> trapezoids_;
    std::vector<std::unique_ptr<SearchNode>> nodes_;
};

class SeidelPartition {
public:
    // Triangles. Without a seed the insertion order comes from the clock.
    static std::vector<VertexList> ConvexPartition(const VertexList& vertices, float shear = 0.001f,
                                                   std::optional<uint64_t> seed = std::nullopt);
    // The inside trapezoids, four corners each.
    static std::vector<VertexList> TrapezoidPartition(const VertexList& vertices, float shear = 0.001f,
                                                      std::optional<uint64_t> seed = std::nullopt);
};

}  // namespace GirderPhysics::Common::Decomposition

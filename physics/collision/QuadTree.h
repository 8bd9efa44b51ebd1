#pragma once
// A region quad tree over axis-aligned boxes. A leaf holds up to its bucket of elements and splits when one
// more arrives (unless it may not grow deeper); an element stays at the deepest node one of whose quadrants
// does not hold it, so elements that straddle a centre line stay high. Removal never merges nodes; the owner
// rebuilds instead. Boxes touching count as overlapping, and containment is inclusive.
#include <box2d/box2d.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace GirderPhysics::Collision {

template <typename T>
class QuadTreeNode;

template <typename T>
class Element {
public:
    Element(T value, const b2AABB& span) : Value(value), Span(span) {}
    QuadTreeNode<T>* Parent = nullptr;
    T Value;
    b2AABB Span;
};

template <typename T>
class QuadTreeNode {
public:
    using QueryCallback = std::function<bool(Element<T>*)>;
    // 0 ends the cast, a negative value skips the element, a positive one becomes the new maximum fraction.
    using RayCastCallback = std::function<float(const b2RayCastInput&, Element<T>*)>;

    QuadTreeNode(const b2AABB& span, int maxBucket, int maxDepth) : MaxBucket(maxBucket), MaxDepth(maxDepth), Span(span) {}

    std::vector<Element<T>*> Nodes;
    std::unique_ptr<std::array<QuadTreeNode, 4>> SubTrees;
    int MaxBucket;
    int MaxDepth;
    b2AABB Span;

    bool IsPartitioned() const { return SubTrees != nullptr; }

    static bool Overlaps(const b2AABB& a, const b2AABB& b) {
        return !(a.lowerBound.x > b.upperBound.x || a.lowerBound.y > b.upperBound.y ||
                 b.lowerBound.x > a.upperBound.x || b.lowerBound.y > a.upperBound.y);
    }
    static bool Contains(const b2AABB& outer, const b2AABB& inner) {
        return outer.lowerBound.x <= inner.lowerBound.x && outer.lowerBound.y <= inner.lowerBound.y &&
               inner.upperBound.x <= outer.upperBound.x && inner.upperBound.y <= outer.upperBound.y;
    }
    // Quadrants 1 to 4 of a span: upper right, upper left, lower left, lower right.
    static b2AABB Quadrant(const b2AABB& span, int quadrant) {
        b2Vec2 c = 0.5f * (span.lowerBound + span.upperBound);
        b2AABB q;
        switch (quadrant) {
            case 1: q.lowerBound = c; q.upperBound = span.upperBound; break;
            case 2: q.lowerBound.Set(span.lowerBound.x, c.y); q.upperBound.Set(c.x, span.upperBound.y); break;
            case 3: q.lowerBound = span.lowerBound; q.upperBound = c; break;
            default: q.lowerBound.Set(c.x, span.lowerBound.y); q.upperBound.Set(span.upperBound.x, c.y); break;
        }
        return q;
    }
    // The first quadrant of the span that holds the test box, or 0.
    static int Partition(const b2AABB& span, const b2AABB& test) {
        for (int q = 1; q <= 4; ++q)
            if (Contains(Quadrant(span, q), test)) return q;
        return 0;
    }

    void AddNode(Element<T>* element) {
        if (IsPartitioned()) {
            int q = Partition(Span, element->Span);
            if (q > 0) {
                (*SubTrees)[size_t(q - 1)].AddNode(element);
            } else {
                element->Parent = this;
                Nodes.push_back(element);
            }
            return;
        }
        if (int(Nodes.size()) < MaxBucket || MaxDepth < 1) {
            element->Parent = this;
            Nodes.push_back(element);
            return;
        }
        Nodes.push_back(element);
        SubTrees.reset(new std::array<QuadTreeNode, 4>{
            QuadTreeNode(Quadrant(Span, 1), MaxBucket, MaxDepth - 1), QuadTreeNode(Quadrant(Span, 2), MaxBucket, MaxDepth - 1),
            QuadTreeNode(Quadrant(Span, 3), MaxBucket, MaxDepth - 1), QuadTreeNode(Quadrant(Span, 4), MaxBucket, MaxDepth - 1)});
        std::vector<Element<T>*> kept;
        for (Element<T>* n : Nodes) {
            int q = Partition(Span, n->Span);
            if (q > 0) {
                (*SubTrees)[size_t(q - 1)].AddNode(n);
            } else {
                n->Parent = this;
                kept.push_back(n);
            }
        }
        Nodes = std::move(kept);
    }

    // From its parent node's list; the tree keeps its shape.
    void RemoveNode(Element<T>* element) {
        QuadTreeNode* parent = element->Parent;
        if (!parent) return;
        auto& list = parent->Nodes;
        for (auto it = list.begin(); it != list.end(); ++it)
            if (*it == element) {
                list.erase(it);
                break;
            }
        element->Parent = nullptr;
    }

    void QueryAABB(const QueryCallback& callback, const b2AABB& box) {
        std::vector<QuadTreeNode*> stack{this};
        while (!stack.empty()) {
            QuadTreeNode* node = stack.back();
            stack.pop_back();
            if (!Overlaps(node->Span, box)) continue;
            for (Element<T>* e : node->Nodes)
                if (Overlaps(e->Span, box) && !callback(e)) return;
            if (node->IsPartitioned())
                for (QuadTreeNode& sub : *node->SubTrees) stack.push_back(&sub);
        }
    }

    void RayCast(const RayCastCallback& callback, const b2RayCastInput& input) {
        float maxFraction = input.maxFraction;
        b2Vec2 p1 = input.p1;
        b2Vec2 p2 = p1 + maxFraction * (input.p2 - input.p1);
        std::vector<QuadTreeNode*> stack{this};
        while (!stack.empty()) {
            QuadTreeNode* node = stack.back();
            stack.pop_back();
            if (!RayCastAABB(node->Span, p1, p2)) continue;
            for (Element<T>* e : node->Nodes) {
                if (!RayCastAABB(e->Span, p1, p2)) continue;
                b2RayCastInput sub{input.p1, input.p2, maxFraction};
                float value = callback(sub, e);
                if (value == 0.0f) return;
                if (value > 0.0f) {
                    maxFraction = value;
                    p2 = p1 + maxFraction * (input.p2 - input.p1);
                }
            }
            if (node->IsPartitioned())
                for (QuadTreeNode& sub : *node->SubTrees) stack.push_back(&sub);
        }
    }

    void GetAllNodes(std::vector<Element<T>*>& results) const {
        results.insert(results.end(), Nodes.begin(), Nodes.end());
        if (IsPartitioned())
            for (const QuadTreeNode& sub : *SubTrees) sub.GetAllNodes(results);
    }

    void Clear() {
        Nodes.clear();
        SubTrees.reset();
    }

    void Reconstruct() {
        std::vector<Element<T>*> all;
        GetAllNodes(all);
        Clear();
        for (Element<T>* e : all) AddNode(e);
    }

    // Whether the segment p1-p2 may cross the box: their boxes overlap and the box's corners are not all strictly
    // on one side of the segment's line (or all on it).
    static bool RayCastAABB(const b2AABB& box, b2Vec2 p1, b2Vec2 p2) {
        b2AABB segment;
        segment.lowerBound = b2Min(p1, p2);
        segment.upperBound = b2Max(p1, p2);
        if (!Overlaps(box, segment)) return false;
        b2Vec2 d = p2 - p1;
        b2Vec2 n(-d.y, d.x);
        if (n.Length() == 0.0f) return true;
        n.Normalize();
        float s = b2Dot(p1, n);
        const b2Vec2 corners[4] = {box.upperBound, b2Vec2(box.upperBound.x, box.lowerBound.y), box.lowerBound,
                                   b2Vec2(box.lowerBound.x, box.upperBound.y)};
        auto sign = [](float v) { return v > 0 ? 1 : v < 0 ? -1 : 0; };
        int first = sign(b2Dot(corners[0], n) - s);
        for (int i = 1; i < 4; ++i)
            if (sign(b2Dot(corners[i], n) - s) != first) return true;
        return false;
    }
    static bool SegmentTouchesBox(const b2AABB& box, b2Vec2 p1, b2Vec2 p2) { return RayCastAABB(box, p1, p2); }
};

}  // namespace GirderPhysics::Collision

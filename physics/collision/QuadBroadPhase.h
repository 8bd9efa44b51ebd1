#pragma once
// A broad phase over a quad tree of fattened fixture-proxy boxes, offering the operations of Box2D's
// dynamic-tree broad phase with the same meaning. Box2D 2.4.1 cannot take a replacement broad phase, so the
// world keeps Box2D's own; this one stands on its own and reports the same pairs for the same proxies.
// Ids are 0, 1, 2, ... and never reused; new, moved and touched proxies look for pairs at the next update.
#include <box2d/box2d.h>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "physics/collision/QuadTree.h"
#include "physics/dynamics/FixtureProxy.h"

namespace GirderPhysics::Collision {

struct Pair {
    int ProxyIdA;
    int ProxyIdB;
    bool operator<(const Pair& o) const {
        return ProxyIdA < o.ProxyIdA || (ProxyIdA == o.ProxyIdA && ProxyIdB < o.ProxyIdB);
    }
    bool operator==(const Pair& o) const { return ProxyIdA == o.ProxyIdA && ProxyIdB == o.ProxyIdB; }
};

class QuadBroadPhase {
public:
    using Proxy = Dynamics::FixtureProxy;
    using ProxyElement = Element<Proxy>;
    static constexpr int TreeBucket = 5;
    static constexpr int TreeDepth = 10;
    static constexpr float Margin = 0.1f;
    static constexpr float DisplacementFactor = 2.0f;
    static constexpr int RebuildAfter = 10000;

    explicit QuadBroadPhase(const b2AABB& span);
    ~QuadBroadPhase();

    int ProxyCount() const { return int(register_.size()); }
    // Each new overlapping pair once, the smaller id first.
    void UpdatePairs(const std::function<void(Proxy&, Proxy&)>& callback);
    bool TestOverlap(int proxyIdA, int proxyIdB) const;
    // Writes the new id into the record too.
    int AddProxy(Proxy& proxy);
    void RemoveProxy(int proxyId);
    void MoveProxy(int proxyId, const b2AABB& box, b2Vec2 displacement);
    Proxy GetProxy(int proxyId) const;
    void TouchProxy(int proxyId);
    void GetFatAABB(int proxyId, b2AABB& box) const;
    void Query(const std::function<bool(int)>& callback, const b2AABB& box);
    void RayCast(const std::function<float(const b2RayCastInput&, int)>& callback, const b2RayCastInput& input);

    const QuadTreeNode<Proxy>& Tree() const { return tree_; }
    size_t MoveBufferSize() const { return moveBuffer_.size(); }

    // The broad phase's ray-cast adapter: the caller's callback, given the element's proxy id.
    static float RayCastAdapter(const std::function<float(const b2RayCastInput&, int)>& callback,
                                const b2RayCastInput& input, ProxyElement* element) {
        return callback(input, element->Value.ProxyId);
    }

private:
    ProxyElement* Find(int proxyId) const;
    void Reinsert(ProxyElement* element);

    std::unordered_map<int, std::unique_ptr<ProxyElement>> register_;
    // Ids in registration order, so that a rebuild adds them again in that order.
    std::vector<int> order_;
    std::vector<ProxyElement*> moveBuffer_;
    std::vector<Pair> pairBuffer_;
    QuadTreeNode<Proxy> tree_;
    int nextProxyId_ = 0;
    int movesSinceRebuild_ = 0;
};

}  // namespace GirderPhysics::Collision

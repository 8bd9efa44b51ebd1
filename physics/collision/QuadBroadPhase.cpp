/*
 * Keeps one heap element per proxy id in a register, and hands raw pointers to those elements to
 * the quad tree and the move buffer. Adding, moving out of the fattened box or touching a proxy
 * puts it in the buffer; UpdatePairs then queries the tree with each buffered box and reports the
 * overlaps. Since the register alone owns the elements, removal must clear the other two first. An
 * unknown id throws from Find before anything changes.
 */
#include "physics/collision/QuadBroadPhase.h"

#include <algorithm>
#include <string>

#include "framework/core/Exceptions.h"

namespace GirderPhysics::Collision {

namespace {

b2AABB Fatten(const b2AABB& box) {
    b2AABB fat;
    b2Vec2 r(QuadBroadPhase::Margin, QuadBroadPhase::Margin);
    fat.lowerBound = box.lowerBound - r;
    fat.upperBound = box.upperBound + r;
    return fat;
}

}  // namespace

QuadBroadPhase::QuadBroadPhase(const b2AABB& span) : tree_(span, TreeBucket, TreeDepth) {}

QuadBroadPhase::~QuadBroadPhase() = default;

QuadBroadPhase::ProxyElement* QuadBroadPhase::Find(int proxyId) const {
    auto it = register_.find(proxyId);
    if (it == register_.end())
        throw Corbel::Framework::KeyNotFoundException("The proxy id " + std::to_string(proxyId) +
                                                      " is not in the broad phase's register.");
    return it->second.get();
}

int QuadBroadPhase::AddProxy(Proxy& proxy) {
    int id = nextProxyId_++;
    proxy.ProxyId = id;
    auto element = std::make_unique<ProxyElement>(proxy, Fatten(proxy.AABB));
    // Taken before the move empties the unique_ptr; the element itself stays put on the heap even
    // when the map rehashes.
    ProxyElement* raw = element.get();
    register_.emplace(id, std::move(element));
    order_.push_back(id);
    tree_.AddNode(raw);
    // A new proxy looks for its pairs at the next update, so a fixture made overlapping another meets it.
    moveBuffer_.push_back(raw);
    return id;
}

void QuadBroadPhase::RemoveProxy(int proxyId) {
    ProxyElement* element = Find(proxyId);
    // Every entry, not only the first: a later duplicate would point at the freed element.
    moveBuffer_.erase(std::remove(moveBuffer_.begin(), moveBuffer_.end(), element), moveBuffer_.end());
    tree_.RemoveNode(element);
    order_.erase(std::find(order_.begin(), order_.end(), proxyId));
    // Last, because this frees the element that the buffer and the tree pointed to.
    register_.erase(proxyId);
}

void QuadBroadPhase::MoveProxy(int proxyId, const b2AABB& box, b2Vec2 displacement) {
    ProxyElement* element = Find(proxyId);
    // Still inside its fattened box: the tree stays as it is and no new pair search is queued.
    if (QuadTreeNode<Proxy>::Contains(element->Span, box)) return;
    b2AABB fat = Fatten(box);
    b2Vec2 d = DisplacementFactor * displacement;
    // Stretches the box only on the side it is heading for. With x from 0 to 1 and a displacement
    // of 1, the fat box runs from -0.1 to 1.1 and then to 3.1.
    if (d.x < 0.0f) fat.lowerBound.x += d.x; else fat.upperBound.x += d.x;
    if (d.y < 0.0f) fat.lowerBound.y += d.y; else fat.upperBound.y += d.y;
    element->Value.AABB = fat;
    element->Span = fat;
    Reinsert(element);
    moveBuffer_.push_back(element);
}

void QuadBroadPhase::Reinsert(ProxyElement* element) {
    // Must come before AddNode, which overwrites the Parent that removal relies on.
    tree_.RemoveNode(element);
    tree_.AddNode(element);
    // Removal leaves emptied nodes split, so the 10001st reinsertion since the last rebuild builds
    // the tree afresh.
    if (++movesSinceRebuild_ > RebuildAfter) {
        tree_.Clear();
        for (int id : order_) tree_.AddNode(register_.at(id).get());
        movesSinceRebuild_ = 0;
    }
}

QuadBroadPhase::Proxy QuadBroadPhase::GetProxy(int proxyId) const { return Find(proxyId)->Value; }

void QuadBroadPhase::TouchProxy(int proxyId) { moveBuffer_.push_back(Find(proxyId)); }

void QuadBroadPhase::GetFatAABB(int proxyId, b2AABB& box) const { box = Find(proxyId)->Span; }

// Compares fattened boxes, so freshly added proxies 0.15 apart already overlap.
bool QuadBroadPhase::TestOverlap(int proxyIdA, int proxyIdB) const {
    return QuadTreeNode<Proxy>::Overlaps(Find(proxyIdA)->Span, Find(proxyIdB)->Span);
}

void QuadBroadPhase::UpdatePairs(const std::function<void(Proxy&, Proxy&)>& callback) {
    pairBuffer_.clear();
    for (ProxyElement* moved : moveBuffer_) {
        int id = moved->Value.ProxyId;
        tree_.QueryAABB(
            [&](ProxyElement* other) {
                int q = other->Value.ProxyId;
                // Smaller id first, so that 3 finding 5 and 5 finding 3 both give (3, 5) and the
                // sort puts them side by side.
                if (q != id) pairBuffer_.push_back(Pair{std::min(id, q), std::max(id, q)});
                return true;
            },
            moved->Span);
    }
    // Emptied before the callbacks, so a proxy they touch or move waits for the next update.
    moveBuffer_.clear();
    std::sort(pairBuffer_.begin(), pairBuffer_.end());
    for (size_t i = 0; i < pairBuffer_.size();) {
        // Copies: what the callback changes in them does not reach the register. Both ids must
        // still be registered here, or GetProxy throws.
        Proxy a = GetProxy(pairBuffer_[i].ProxyIdA);
        Proxy b = GetProxy(pairBuffer_[i].ProxyIdB);
        callback(a, b);
        size_t j = i + 1;
        while (j < pairBuffer_.size() && pairBuffer_[j] == pairBuffer_[i]) ++j;
        i = j;
    }
}

// Returning false from the callback ends the query.
void QuadBroadPhase::Query(const std::function<bool(int)>& callback, const b2AABB& box) {
    tree_.QueryAABB([&](ProxyElement* e) { return callback(e->Value.ProxyId); }, box);
}

void QuadBroadPhase::RayCast(const std::function<float(const b2RayCastInput&, int)>& callback,
                             const b2RayCastInput& input) {
    tree_.RayCast([&](const b2RayCastInput& sub, ProxyElement* e) { return RayCastAdapter(callback, sub, e); }, input);
}

}  // namespace GirderPhysics::Collision

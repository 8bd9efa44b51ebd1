#include "physics/common/StartOverlaps.h"

#include <cstdint>

#include "physics/common/WorldXmlReader.h"

namespace GirderPhysics::Common {

void StartOverlaps::Add(size_t body, const b2Shape& shape, const b2Transform& place) {
    if (body >= bodies_) bodies_ = body + 1;
    for (int child = 0; child < shape.GetChildCount(); ++child) {
        b2AABB box;
        shape.ComputeAABB(&box, place, child);
        // The tree's numbers name its nodes; each box carries its own number, in the order made.
        proxies_.push_back(tree_.CreateProxy(box, reinterpret_cast<void*>(uintptr_t(owners_.size()))));
        owners_.push_back(body);
    }
}

// Making a contact the engine looks along one body's contacts for the same pair, so a body overlapping many others
// costs the square of their number: the bound on one body's overlaps with other bodies keeps that in hand.
std::string StartOverlaps::Excess() {
    struct Count {
        const b2DynamicTree& tree;
        const std::vector<size_t>& owners;
        std::vector<size_t> perBody;
        size_t box = 0;
        size_t pairs = 0;
        long crowded = -1;
        bool QueryCallback(int proxy) {
            // Each pair once; the query stops at the first bound passed.
            const size_t other = size_t(reinterpret_cast<uintptr_t>(tree.GetUserData(proxy)));
            if (other <= box) return true;
            ++pairs;
            constexpr size_t Most = WorldXmlReader::MostBodyOverlaps;
            const size_t a = owners[box], b = owners[other];
            if (a != b && (++perBody[a] > Most || ++perBody[b] > Most)) crowded = long(perBody[a] > Most ? a : b);
            return pairs <= WorldXmlReader::MostOverlaps && crowded < 0;
        }
    } count{tree_, owners_, std::vector<size_t>(bodies_, 0)};
    for (; count.box < proxies_.size() && count.pairs <= WorldXmlReader::MostOverlaps && count.crowded < 0; ++count.box)
        tree_.Query(&count, tree_.GetFatAABB(proxies_[count.box]));
    if (count.pairs > WorldXmlReader::MostOverlaps)
        return "its fixtures start overlapping in more than the " + std::to_string(WorldXmlReader::MostOverlaps) +
               " pairs it may start with";
    if (count.crowded >= 0)
        return "body " + std::to_string(count.crowded) + ": its fixtures start overlapping more than the " +
               std::to_string(WorldXmlReader::MostBodyOverlaps) +
               " fixtures of other bodies a body may start overlapping";
    return {};
}

}  // namespace GirderPhysics::Common

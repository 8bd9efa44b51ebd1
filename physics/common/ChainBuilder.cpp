/*
 * Builds a chain by spreading one rectangle evenly along a two-point path as dynamic bodies,
 * pinning the end links to the world if asked, and then jointing neighbours. No state is kept: the
 * links and joints belong to the world, and the caller gets only the path.
 */
#include "physics/common/ChainBuilder.h"

#include "framework/core/Exceptions.h"
#include "physics/common/JointBuilder.h"
#include "physics/common/PathBuilder.h"
#include "physics/common/ShapeOutlines.h"

namespace GirderPhysics::Common {

SplinePath ChainBuilder::CreateChain(PhysicsWorld& world, Vector2 start, Vector2 end, float linkWidth,
                                     float linkHeight, bool pinStart, bool pinEnd, int linkCount,
                                     float linkDensity) {
    // Checked before anything is made: with no links, front() and back() below would have no
    // element to return.
    if (linkCount < 1) throw Corbel::Framework::ArgumentOutOfRangeException("linkCount", "A chain needs a link.");
    SplinePath path;
    path.Add(start);
    path.Add(end);
    Collision::Shapes::PolygonShape link(ShapeOutlines::CreateRectangle(linkWidth, linkHeight), linkDensity);
    // An even subdivision yields one point fewer than its divisions.
    std::vector<Body*> links = PathBuilder::EvenlyDistributeShapesAlongPath(world, path, link, BodyType::Dynamic,
                                                                            linkCount + 1);
    // In a chain of one link, front and back are the same body, so both pins then hold that link.
    if (pinStart) JointBuilder::CreateFixedRevoluteJoint(world, links.front(), Vector2(0, -linkHeight / 2),
                                                         links.front()->Position());
    if (pinEnd) JointBuilder::CreateFixedRevoluteJoint(world, links.back(), Vector2(0, linkHeight / 2),
                                                       links.back()->Position());
    PathBuilder::AttachBodiesWithRevoluteJoint(world, links, Vector2(0, -linkHeight), Vector2(0, linkHeight), false,
                                               false);
    return path;
}

}  // namespace GirderPhysics::Common

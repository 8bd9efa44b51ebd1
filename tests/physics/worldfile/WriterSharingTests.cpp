// How the writer tells shapes and fixtures apart: by value, so that ones made apart but equal in everything the
// file keeps share one element (a zero and a negative zero alike, user data of one type and value alike), and
// ones that differ in anything it keeps have their own; the file it writes for a world of such is the one it
// always wrote, byte for byte. Telling them apart looks at each shape and fixture a few times, however many the
// world holds (counted in the test build).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "physics/common/BodyBuilder.h"
#include "physics/common/FixtureBuilder.h"
#include "physics/common/JointBuilder.h"
#include "physics/common/WorkCount.h"
#include "physics/common/WorldXmlWriter.h"
#include "physics/dynamics/PhysicsWorld.h"

using namespace GirderPhysics;
using namespace GirderPhysics::Common;
using namespace GirderPhysics::Dynamics;
using Corbel::Framework::Vector2;

namespace WriterSharingTest {
namespace {

std::string Save(const PhysicsWorld& world) {
    std::ostringstream out;
    WorldXmlWriter::Serialize(world, out);
    return out.str();
}

Body* DynamicBox(PhysicsWorld& world, Vector2 position) {
    Body* body = BodyBuilder::CreateRectangleAt(world, 1, 1, 2.5f, position);
    body->SetBodyType(BodyType::Dynamic);
    return body;
}

// Boxes, circles, an edge and triangles, some equal by value and some not, and two joints naming bodies out of
// their order.
struct SharedValues {
    PhysicsWorld world{Vector2(0, 10)};
    SharedValues() {
        Body* a = DynamicBox(world, Vector2(0, 0));
        Body* b = DynamicBox(world, Vector2(3, 0));
        // The same box with another friction: its shape is shared, its fixture its own.
        DynamicBox(world, Vector2(6, 0))->FixtureList()[0]->SetFriction(0.5f);
        // User data tells fixtures apart by type and value.
        DynamicBox(world, Vector2(9, 0))->FixtureList()[0]->UserData = 1;
        Body* e = DynamicBox(world, Vector2(12, 0));
        e->FixtureList()[0]->UserData = 1;
        DynamicBox(world, Vector2(15, 0))->FixtureList()[0]->UserData = 1.0f;
        // Circles centred on a zero and on a negative zero are the same circle.
        Body* wheel = BodyBuilder::CreateBodyAt(world, Vector2(18, 0));
        FixtureBuilder::AttachCircle(0.5f, 1, wheel, Vector2(-0.0f, 0));
        FixtureBuilder::AttachCircle(0.5f, 1, wheel, Vector2(0.0f, 0.25f));
        Body* h = BodyBuilder::CreateCircleAt(world, 0.5f, 1, Vector2(21, 0));
        h->SetBodyType(BodyType::Dynamic);
        BodyBuilder::CreateEdge(world, Vector2(-20, 2), Vector2(40, 2));
        Body* prism = BodyBuilder::CreateBodyAt(world, Vector2(24, 0));
        const VertexList triangle{{0, 0}, {1, 0}, {0.5f, 0.75f}};
        FixtureBuilder::AttachPolygon(triangle, 1, prism);
        FixtureBuilder::AttachPolygon(triangle, 3, prism);
        FixtureBuilder::AttachPolygon(triangle, 1, prism);
        world.ProcessChanges();
        JointBuilder::CreateDistanceJoint(world, e, a, Vector2::Zero, Vector2::Zero);
        JointBuilder::CreateRevoluteJoint(world, h, b, Vector2::Zero);
        world.ProcessChanges();
    }
};

TEST(WriterSharing, EqualValuesShareElementsAndTheFileIsTheOneAlwaysWritten) {
    SharedValues sample;
    const std::string path = std::string(ZELL_FIXTURES_DIR) + "/physics/worldfile/shared-values.xml";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(Save(sample.world), expected.str());
}

#ifdef GIRDER_TEST_SWITCHES
TEST(WriterSharing, TellingShapesAndFixturesApartLooksAtEachAFewTimesHoweverManyThereAre) {
    for (int n : {500, 4000}) {
        PhysicsWorld world(Vector2(0, 10));
        // Each box a little wider than the one before: every shape and fixture differs from every other.
        for (int i = 0; i < n; ++i)
            BodyBuilder::CreateRectangleAt(world, 0.5f + 0.0001f * float(i), 1, 1,
                                           Vector2(3.0f * float(i % 200), 3.0f * float(i / 200)));
        world.ProcessChanges();
        TakeWorkCount(Work::ValueComparisons);
        WorldXmlWriter::Document(world);
        // One comparison for each time a shape or fixture is found again, and a few for hashes that meet.
        EXPECT_LE(TakeWorkCount(Work::ValueComparisons), 2 * n + 64) << n << " bodies";
    }
}
#endif

}  // namespace
}  // namespace WriterSharingTest

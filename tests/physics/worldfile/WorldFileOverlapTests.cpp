// The reader's bounds on the fixtures a file starts overlapping: each side of each bound, refused before any body
// is made.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "framework/core/Exceptions.h"
#include "physics/common/BodyBuilder.h"
#include "physics/common/WorldXmlReader.h"
#include "physics/dynamics/PhysicsWorld.h"

using namespace GirderPhysics;
using namespace GirderPhysics::Dynamics;
using Common::WorldXmlReader;
using Corbel::Framework::Vector2;

namespace WorldFileOverlapTest {
namespace {

// A document of a unit box shape, a small circle, a long plank and a box beyond the plank's middle; each body is
// (kind, place, the fixtures it has).
struct Document {
    std::string bodies;
    void Body(const char* kind, Vector2 at, const std::string& fixtures) {
        bodies += std::string("<Body Type=\"") + kind + "\"><Position>" + std::to_string(at.X) + " " +
                  std::to_string(at.Y) + "</Position><Fixtures>" + fixtures + "</Fixtures></Body>";
    }
    std::string Text() const {
        return "<World><Gravity>0 10</Gravity><Shapes>"
               "<Shape Type=\"Polygon\"><Vertices><Vertex>-0.5 -0.5</Vertex><Vertex>0.5 -0.5</Vertex>"
               "<Vertex>0.5 0.5</Vertex><Vertex>-0.5 0.5</Vertex></Vertices></Shape>"
               "<Shape Type=\"Circle\"><Radius>0.1</Radius></Shape>"
               "<Shape Type=\"Polygon\"><Vertices><Vertex>-1100 -0.5</Vertex><Vertex>1100 -0.5</Vertex>"
               "<Vertex>1100 0.5</Vertex><Vertex>-1100 0.5</Vertex></Vertices></Shape>"
               "<Shape Type=\"Polygon\"><Vertices><Vertex>1050 -0.5</Vertex><Vertex>1060 -0.5</Vertex>"
               "<Vertex>1060 0.5</Vertex><Vertex>1050 0.5</Vertex></Vertices></Shape>"
               "</Shapes><Fixtures><Fixture><Shape>0</Shape><Density>1</Density></Fixture>"
               "<Fixture><Shape>1</Shape></Fixture><Fixture><Shape>2</Shape><Density>1</Density></Fixture>"
               "<Fixture><Shape>3</Shape><Density>1</Density></Fixture></Fixtures><Bodies>" +
               bodies + "</Bodies><Joints></Joints></World>";
    }
};

// count dynamic unit boxes in one place: count (count - 1) / 2 pairs.
std::string Pile(int count) {
    Document d;
    for (int i = 0; i < count; ++i) d.Body("Dynamic", Vector2(0, 0), "<ID>0</ID>");
    return d.Text();
}

// One long dynamic plank over a static body of count small circles in a row, none of which overlap each other.
// The plank may carry fixtures of its own that overlap it and each other beyond the circles' end.
std::string Row(int count, const std::string& plank = "<ID>2</ID>") {
    Document d;
    d.Body("Dynamic", Vector2(0, 0), plank);
    // The circles of one body sit at its origin; a body each keeps them apart.
    for (int i = 0; i < count; ++i) d.Body("Static", Vector2(-1024 + 0.5f * float(i), 0), "<ID>1</ID>");
    return d.Text();
}

struct Case {
    const char* what;
    std::string text;
    int bodies;
    const char* refusal;
};

TEST(WorldFileOverlaps, TheReaderTakesAtMostItsBoundsOfOverlappingPairs) {
    static_assert(WorldXmlReader::MostOverlaps == 262144);
    static_assert(WorldXmlReader::MostBodyOverlaps == 4096);
    const Case rows[] = {
        // 261,726 and 262,450 pairs.
        {"724 boxes in one place", Pile(724), 724, nullptr},
        {"725 boxes in one place", Pile(725), 0, "pairs it may start with"},
        {"a plank over 4096 circles", Row(4096), 4097, nullptr},
        {"a plank over 4097 circles", Row(4097), 0, "body 0: its fixtures start overlapping more than the 4096"},
        // Its own three pairs are not the other bodies' fixtures it overlaps.
        {"a plank over 4096 circles with two boxes of its own on it",
         Row(4096, "<ID>2</ID><ID>3</ID><ID>3</ID>"), 4097, nullptr},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.what);
        PhysicsWorld world(Vector2::Zero);
        Common::BodyBuilder::CreateRectangleAt(world, 1, 1, 1, Vector2(0, 0));
        world.ProcessChanges();
        std::istringstream in(row.text);
        if (!row.refusal) {
            try {
                WorldXmlReader::Deserialize(world, in);
            } catch (const Corbel::Framework::FormatException& e) {
                ADD_FAILURE() << "refused: " << e.what();
                continue;
            }
            world.ProcessChanges();
            EXPECT_EQ(int(world.BodyList().size()), row.bodies);
            continue;
        }
        try {
            WorldXmlReader::Deserialize(world, in);
            ADD_FAILURE() << "loaded";
        } catch (const Corbel::Framework::FormatException& e) {
            EXPECT_NE(std::string(e.what()).find(row.refusal), std::string::npos) << e.what();
        }
        // No body of the file was made.
        world.ProcessChanges();
        EXPECT_TRUE(world.BodyList().empty());
    }
}

}  // namespace
}  // namespace WorldFileOverlapTest

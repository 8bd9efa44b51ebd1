// What the writer writes, the reader takes: a world beyond the reader's bounds of bodies, fixtures and joints, a
// file larger than Load reads, and user data the reader would refuse are refused by the writer, naming the
// reason, before anything is written.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <unistd.h>

#include "framework/core/Exceptions.h"
#include "physics/collision/shapes/Shapes.h"
#include "physics/common/BodyBuilder.h"
#include "physics/common/JointBuilder.h"
#include "physics/common/MiniXmlParser.h"
#include "physics/common/WorldFile.h"
#include "physics/common/WorldXmlReader.h"
#include "physics/common/WorldXmlWriter.h"
#include "physics/dynamics/PhysicsWorld.h"

using namespace GirderPhysics;
using namespace GirderPhysics::Common;
using namespace GirderPhysics::Dynamics;
using Corbel::Framework::NotSupportedException;
using Corbel::Framework::Vector2;

namespace WriterBoundsTest {
namespace {

// The writer's refusal, with what it wrote meanwhile.
struct Refusal {
    std::string message;
    std::string written;
};

Refusal Refused(const PhysicsWorld& world) {
    std::ostringstream out;
    try {
        WorldXmlWriter::Serialize(world, out);
    } catch (const NotSupportedException& e) {
        return {e.what(), out.str()};
    }
    ADD_FAILURE() << "written";
    return {};
}

// A world of static bodies each with the given number of equal circles, and joints between the first two.
struct CountRow {
    const char* name;
    size_t bodies, fixturesEach, joints;
    // The count beyond its bound, as the refusal says it; null when the world is within every bound.
    const char* beyond;
};

std::unique_ptr<PhysicsWorld> Counted(const CountRow& row) {
    auto world = std::make_unique<PhysicsWorld>(Vector2(0, 10));
    const Collision::Shapes::CircleShape circle(0.5f, 1.0f);
    std::vector<Body*> bodies;
    for (size_t i = 0; i < row.bodies; ++i) {
        bodies.push_back(world->CreateBody());
        for (size_t k = 0; k < row.fixturesEach; ++k) bodies.back()->CreateFixture(circle);
    }
    for (size_t j = 0; j < row.joints; ++j)
        JointBuilder::CreateDistanceJoint(*world, bodies[0], bodies[1], Vector2::Zero, Vector2::Zero);
    world->ProcessChanges();
    return world;
}

class WriterCounts : public testing::TestWithParam<CountRow> {};

TEST_P(WriterCounts, TheWriterWritesNoMoreThanTheReaderTakes) {
    const CountRow row = GetParam();
    auto world = Counted(row);
    if (row.beyond) {
        const Refusal refusal = Refused(*world);
        EXPECT_NE(refusal.message.find(row.beyond), std::string::npos) << refusal.message;
        EXPECT_EQ(refusal.written, "");
        return;
    }
    std::ostringstream out;
    WorldXmlWriter::Serialize(*world, out);
    PhysicsWorld loaded(Vector2::Zero);
    std::istringstream in(out.str());
    WorldXmlReader::Deserialize(loaded, in);
    loaded.ProcessChanges();
    EXPECT_EQ(loaded.BodyList().size(), row.bodies);
    EXPECT_EQ(loaded.JointList().size(), row.joints);
}

// Beyond each bound by the least, and at the bounds the reader's own tests read.
INSTANTIATE_TEST_SUITE_P(
    Bounds, WriterCounts,
    testing::Values(CountRow{"OneBodyTooMany", WorldXmlReader::MostBodies + 1, 0, 0, "16385 bodies, more than the 16384"},
                    CountRow{"EightFixturesTooMany", 4, WorldXmlReader::MostFixtures / 4 + 2, 0,
                             "65544 fixtures on its bodies, more than the 65536"},
                    CountRow{"OneJointTooMany", 2, 1, WorldXmlReader::MostJoints + 1, "16385 joints, more than the 16384"},
                    CountRow{"AsManyBodiesAsMayBe", WorldXmlReader::MostBodies, 0, 0, nullptr}),
    [](const testing::TestParamInfo<CountRow>& info) { return std::string(info.param.name); });

// A world whose fixtures overlap in more pairs than a file may start with is refused as the reader would refuse
// its file; one at the bound is written and read back.
TEST(WorldXmlWriter, RefusesAWorldWhoseFixturesOverlapBeyondWhatAFileMayStartWith) {
    for (const int boxes : {724, 725}) {  // 261,726 and 262,450 pairs in one place
        SCOPED_TRACE(boxes);
        PhysicsWorld world(Vector2(0, 10));
        for (int i = 0; i < boxes; ++i) BodyBuilder::CreateRectangleAt(world, 1, 1, 1, Vector2(0, 0));
        world.ProcessChanges();
        if (boxes == 725) {
            const Refusal refusal = Refused(world);
            EXPECT_NE(refusal.message.find("pairs it may start with"), std::string::npos) << refusal.message;
            EXPECT_EQ(refusal.written, "");
            continue;
        }
        std::ostringstream out;
        WorldXmlWriter::Serialize(world, out);
        std::istringstream in(out.str());
        auto loaded = WorldXmlReader::Deserialize(in);
        loaded->ProcessChanges();
        EXPECT_EQ(int(loaded->BodyList().size()), boxes);
    }
}

// A float user datum that is not finite reads back as no number: the writer refuses it on a body, a fixture
// and a joint alike.
TEST(WorldXmlWriter, RefusesUserDataNumbersThatAreNotFinite) {
    const float values[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
    for (int holder = 0; holder < 3; ++holder)
        for (float value : values) {
            PhysicsWorld world(Vector2(0, 10));
            Body* a = BodyBuilder::CreateCircleAt(world, 0.5f, 1, Vector2(0, 0));
            Body* b = BodyBuilder::CreateCircleAt(world, 0.5f, 1, Vector2(2, 0));
            auto* joint = JointBuilder::CreateDistanceJoint(world, a, b, Vector2::Zero, Vector2::Zero);
            world.ProcessChanges();
            std::any& data = holder == 0 ? b->UserData : holder == 1 ? b->FixtureList()[0]->UserData : joint->UserData;
            data = value;
            const Refusal refusal = Refused(world);
            EXPECT_NE(refusal.message.find("not finite"), std::string::npos) << holder << " " << value;
            EXPECT_EQ(refusal.written, "") << holder << " " << value;
            // A finite one is written and read back.
            data = 2.5f;
            std::ostringstream out;
            WorldXmlWriter::Serialize(world, out);
            std::istringstream in(out.str());
            auto loaded = WorldXmlReader::Deserialize(in);
            loaded->ProcessChanges();
            ASSERT_EQ(loaded->BodyList().size(), 2u);
        }
}

// The reader's rules are the writer's: a world it would not read back is refused with the reader's reason, and
// nothing is written. Here the engine body is changed past the layer, beyond the domain.
TEST(WorldXmlWriter, RefusesAWorldItsReaderWouldRefuse) {
    struct Row {
        const char* name;
        std::function<void(b2Body*)> spoil;
        const char* reason;
    };
    const Row rows[] = {
        {"place", [](b2Body* e) { e->SetTransform(b2Vec2(0x1p21f, 0), 0); }, "The value must lie within 2^20"},
        {"angle", [](b2Body* e) { e->SetTransform(b2Vec2(2, 0), 0x1p25f); }, "The angle must lie within 2^24"},
        {"speed", [](b2Body* e) { e->SetLinearVelocity(b2Vec2(0, -0x1p21f)); }, "The speed must lie within 2^20"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PhysicsWorld world(Vector2(0, 10));
        BodyBuilder::CreateRectangleAt(world, 10, 1, 1, Vector2(0, 5));
        Body* body = BodyBuilder::CreateCircleAt(world, 0.5f, 1, Vector2(2, 0));
        body->SetBodyType(BodyType::Dynamic);
        world.ProcessChanges();
        row.spoil(body->Engine());
        const Refusal refusal = Refused(world);
        EXPECT_NE(refusal.message.find("would not read back (body 1: "), std::string::npos) << refusal.message;
        EXPECT_NE(refusal.message.find(row.reason), std::string::npos) << refusal.message;
        EXPECT_EQ(refusal.written, "");
    }
}

// A body whose text user datum makes the world's file exactly the given size.
std::unique_ptr<PhysicsWorld> WorldOfFileSize(std::uint64_t bytes) {
    auto world = std::make_unique<PhysicsWorld>(Vector2(0, 10));
    Body* body = BodyBuilder::CreateCircleAt(*world, 0.5f, 1, Vector2(0, 0));
    world->ProcessChanges();
    // Letters are written as they are, one byte each.
    body->UserData = std::string("a");
    std::ostringstream one;
    WorldXmlWriter::Serialize(*world, one);
    body->UserData = std::string(size_t(bytes - one.str().size() + 1), 'a');
    return world;
}

TEST(WorldFile, SavesNoFileLargerThanLoadReads) {
    const auto folder = std::filesystem::temp_directory_path() / ("writerbounds-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "world.xml").string();
    PhysicsWorld small(Vector2(0, 10));
    BodyBuilder::CreateCircleAt(small, 0.5f, 1, Vector2(0, 0));
    small.ProcessChanges();
    WorldFile::Save(small, path);
    const auto before = std::filesystem::file_size(path);

    try {
        WorldFile::Save(*WorldOfFileSize(WorldFile::MostBytes + 1), path);
        ADD_FAILURE() << "saved";
    } catch (const NotSupportedException& e) {
        EXPECT_NE(std::string(e.what()).find("67108865 bytes, more than the 67108864"), std::string::npos) << e.what();
    }
    EXPECT_EQ(std::filesystem::file_size(path), before);

    WorldFile::Save(*WorldOfFileSize(WorldFile::MostBytes), path);
    EXPECT_EQ(std::filesystem::file_size(path), WorldFile::MostBytes);
    // Load reads a file of that size, and refuses one a byte larger for its size. (Reading the whole of it takes
    // half a minute under the sanitizers: the file's first byte is spoilt, so that the parser refuses it at once.)
    std::fstream(path, std::ios::in | std::ios::out | std::ios::binary).put('!');
    EXPECT_THROW(WorldFile::Load(path), MiniXmlException);
    std::filesystem::resize_file(path, WorldFile::MostBytes + 1);
    EXPECT_THROW(WorldFile::Load(path), Corbel::Framework::IOException);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace WriterBoundsTest

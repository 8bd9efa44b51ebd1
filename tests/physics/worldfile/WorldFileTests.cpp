/*
 * Tests the saving of a physics world as XML and its reading back, mainly by comparing text: a
 * world is saved, loaded and saved again, and the two documents must match. A shared sample world
 * with many body settings and ten kept joint kinds feeds the broader tests, which also edit its
 * saved text and expect either a library exception or a usable world. Smaller documents are built
 * by hand as strings to reach limits on mass, position and polygon shape. Several tests rely on
 * the order and exact numbers of the sample, so a change there can shift list indices or make
 * searched text disappear.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>

#include "framework/core/Exceptions.h"
#include "physics/common/BodyBuilder.h"
#include "physics/common/FixtureBuilder.h"
#include "physics/common/JointBuilder.h"
#include "physics/common/WorldFile.h"
#include "physics/common/WorldXmlReader.h"
#include "physics/common/WorldXmlWriter.h"
#include "tests/physics/dynamics/WorldState.h"

using namespace GirderPhysics;
using namespace GirderPhysics::Common;
using namespace GirderPhysics::Dynamics;
using namespace GirderPhysics::Dynamics::Joints;
using Corbel::Framework::Vector2;

namespace {

// Returns the document as a string so that two worlds can be compared by comparing their text.
std::string Save(const PhysicsWorld& world) {
    std::ostringstream out;
    WorldXmlWriter::Serialize(world, out);
    return out.str();
}

// Exceptions from the reader pass straight through, which the refusal tests depend on. The changes
// are processed before returning, so callers can read the body and joint lists at once.
std::unique_ptr<PhysicsWorld> Load(const std::string& text) {
    std::istringstream in(text);
    auto world = WorldXmlReader::Deserialize(in);
    world->ProcessChanges();
    return world;
}

// The box measures 1 by 1 with density 2.5, so its mass is 2.5. Identical dimensions matter to the
// test that counts shared shapes.
Body* DynamicBox(PhysicsWorld& world, Vector2 position, std::any tag = {}) {
    Body* body = BodyBuilder::CreateRectangleAt(world, 1, 1, 2.5f, position, std::move(tag));
    body->SetBodyType(BodyType::Dynamic);
    return body;
}

// Bodies of every kind and shape, with user data, and one joint of every kind the file keeps.
struct Sample {
    PhysicsWorld world{Vector2(0, 23)};
    // Pointers into the world, which owns the bodies. Index 0 is the ground edge, 1 to 10 are the
    // boxes, 11 is the wheel and 12 the kinematic triangle. The joints below and the round trip
    // test use these places, so new bodies belong at the end.
    std::vector<Body*> b;
    Sample() {
        Body* ground = BodyBuilder::CreateEdge(world, Vector2(-20, 0), Vector2(20, 0));
        // The angle brackets and the ampersand have to be escaped in XML, so this text checks
        // escaping as well as string user data.
        ground->UserData = std::string("the ground <a> & b");
        b.push_back(ground);
        // Boxes of width 1 stand 2.1 apart and so start without touching: the first is at (0, 3),
        // the last at (18.9, 3.9). The tag is the int i, which gives the file its Int32 user data.
        for (int i = 0; i < 10; ++i) b.push_back(DynamicBox(world, Vector2(float(i) * 2.1f, 3 + 0.1f * i), i));
        Body* wheel = BodyBuilder::CreateCircleAt(world, 0.4f, 1.5f, Vector2(1, 8));
        wheel->SetBodyType(BodyType::Dynamic);
        wheel->SetAngularVelocity(-3.25f);
        wheel->SetLinearVelocity(Vector2(0.1f, -0.2f));
        // The refusal cases search for this 0.3, and for the friction 0.9 set below, as literal
        // text in the saved file. Changing either means changing the case too.
        wheel->SetLinearDamping(0.3f);
        wheel->SetAngularDamping(0.7f);
        wheel->SetIsBullet(true);
        wheel->UserData = 2.75f;
        wheel->FixtureList()[0]->SetIsSensor(true);
        wheel->FixtureList()[0]->SetGroupIndex(-3);
        wheel->FixtureList()[0]->SetCategories(6);
        wheel->FixtureList()[0]->SetCollisionMask(5);
        wheel->FixtureList()[0]->SetFriction(0.9f);
        wheel->FixtureList()[0]->SetRestitution(0.25f);
        wheel->FixtureList()[0]->UserData = true;
        b.push_back(wheel);
        Body* kinematic = BodyBuilder::CreatePolygonAt(world, VertexList{{0, 0}, {2, 0}, {1, 1.5f}}, 1, Vector2(5, 9));
        kinematic->SetBodyType(BodyType::Kinematic);
        kinematic->SetRotation(0.3f);
        kinematic->SetFixedRotation(true);
        kinematic->SetSleepingAllowed(false);
        b.push_back(kinematic);
        // Brings the bodies into the world before joints are built between them.
        world.ProcessChanges();

        auto* revolute = JointBuilder::CreateRevoluteJoint(world, b[1], b[2], Vector2(0.5f, 0));
        revolute->EnableLimit(true);
        // The lower limit matters to the refusal cases: there the upper limit 0.75 is replaced by
        // -2, which falls below -0.5.
        revolute->SetLimits(-0.5f, 0.75f);
        revolute->EnableMotor(true);
        revolute->SetMotorSpeed(2);
        revolute->SetMaxMotorTorque(30);
        revolute->UserData = 17;
        revolute->SetCollideConnected(true);
        // The axis (0.6, 0.8) has length 1, since 0.36 + 0.64 = 1.
        auto* prismatic = JointBuilder::CreatePrismaticJoint(world, b[2], b[3], Vector2(0.1f, 0.2f), Vector2(0.6f, 0.8f));
        prismatic->EnableLimit(true);
        prismatic->SetLimits(-1, 2);
        prismatic->EnableMotor(true);
        prismatic->SetMotorSpeed(-1.5f);
        prismatic->SetMaxMotorForce(12);
        auto* distance = JointBuilder::CreateDistanceJoint(world, b[3], b[4], Vector2(0.2f, 0), Vector2(-0.2f, 0));
        // The anchors start about 1.7 apart, from x = 4.4 to x = 6.1, so a length of 2.5 survives
        // a round trip only if it is stored and not worked out again from the bodies.
        distance->SetLength(2.5f);
        JointBuilder::CreatePulleyJoint(world, b[4], b[5], Vector2(8, 12), Vector2(11, 12), Vector2::Zero,
                                        Vector2::Zero, 1.5f);
        auto* line = JointBuilder::CreateLineJoint(world, b[5], b[6], Vector2(12, 4), Vector2(0, 1));
        line->EnableMotor(true);
        line->SetMotorSpeed(4);
        line->SetMaxMotorTorque(9);
        JointBuilder::CreateWeldJoint(world, b[6], b[7], Vector2(14, 3.5f));
        auto* friction = JointBuilder::CreateFrictionJoint(world, b[7], b[8], Vector2(0.1f, 0), Vector2(0, 0.1f));
        friction->SetMaxForce(3);
        friction->SetMaxTorque(4);
        auto* range = JointBuilder::CreateRangeJoint(world, b[8], b[9], Vector2(0.25f, 0), Vector2::Zero, 1, 3);
        range->Frequency = 2;
        range->DampingRatio = 0.5f;
        auto* angle = JointBuilder::CreateRelativeAngleJoint(world, b[9], b[10]);
        angle->SetTargetAngle(0.4f);
        angle->BiasFactor = 0.3f;
        angle->Softness = 0.1f;
        angle->ImpulseLimit = 50;
        // The world takes ownership of the joint and hands back a pointer for setting the length.
        // The rope's ends start far more than 6.5 apart, so this length cannot come from the
        // bodies' places either.
        world.AddJoint(std::make_unique<RopeJoint>(b[10], b[11], Vector2(0.5f, 0.5f), Vector2::Zero))->SetMaxLength(6.5f);
        // World-anchored joints are not kept.
        JointBuilder::CreateWorldAngleJoint(world, b[12]);
        JointBuilder::CreateFixedRevoluteJoint(world, b[11], Vector2::Zero, Vector2(1, 9));
        world.ProcessChanges();
    }
};

}  // namespace

// Equal text alone would miss a setting that the writer leaves out, so selected values are also
// read from the loaded objects.
TEST(WorldFile, ARoundTripGivesTheSameWorld) {
    Sample sample;
    // Moved a little, so that the joints' settings differ from what the bodies' places would give.
    for (int i = 0; i < 3; ++i) sample.world.Step(1.0f / 60.0f);
    std::string saved = Save(sample.world);
    auto loaded = Load(saved);
    EXPECT_EQ(Save(*loaded), saved);

    ASSERT_EQ(loaded->BodyList().size(), sample.world.BodyList().size());
    // The sample holds twelve joints; the two anchored to the world are dropped on saving.
    ASSERT_EQ(loaded->JointList().size(), 10u);
    const Body* wheel = loaded->BodyList()[11];
    EXPECT_EQ(std::any_cast<float>(wheel->UserData), 2.75f);
    EXPECT_TRUE(wheel->FixtureList()[0]->IsSensor());
    EXPECT_EQ(wheel->FixtureList()[0]->GroupIndex(), -3);
    EXPECT_TRUE(std::any_cast<bool>(wheel->FixtureList()[0]->UserData));
    EXPECT_EQ(std::any_cast<std::string>(loaded->BodyList()[0]->UserData), "the ground <a> & b");
    EXPECT_EQ(loaded->Gravity(), Vector2(0, 23));
    // Floats are compared exactly, not within a tolerance. The file must therefore carry enough
    // digits to give back the same bits, and bodies must keep their order for the indices to
    // match.
    for (size_t i = 0; i < sample.world.BodyList().size(); ++i) {
        const Body* a = sample.world.BodyList()[i];
        const Body* b = loaded->BodyList()[i];
        EXPECT_EQ(a->Position(), b->Position()) << i;
        EXPECT_EQ(a->Rotation(), b->Rotation()) << i;
        EXPECT_EQ(a->LinearVelocity(), b->LinearVelocity()) << i;
        EXPECT_EQ(a->GetBodyType(), b->GetBodyType()) << i;
        EXPECT_EQ(a->Mass(), b->Mass()) << i;
    }
    std::vector<JointType> kinds;
    for (const Joint* j : loaded->JointList()) kinds.push_back(j->GetJointType());
    EXPECT_EQ(kinds, (std::vector<JointType>{JointType::Revolute, JointType::Prismatic, JointType::Distance,
                                             JointType::Pulley, JointType::Line, JointType::Weld, JointType::Friction,
                                             JointType::Range, JointType::RelativeAngle, JointType::Rope}));
    // These casts are unchecked, so the indices must agree with the order of kinds listed above:
    // rope at 9, revolute at 0, range at 7.
    auto* rope = static_cast<const RopeJoint*>(loaded->JointList()[9]);
    EXPECT_EQ(rope->MaxLength(), 6.5f);
    EXPECT_EQ(rope->Definition().length, 6.5f);
    EXPECT_EQ(rope->LocalAnchorA(), Vector2(0.5f, 0.5f));
    auto* revolute = static_cast<const RevoluteJoint*>(loaded->JointList()[0]);
    EXPECT_FLOAT_EQ(revolute->UpperLimit(), 0.75f);
    EXPECT_TRUE(revolute->CollideConnected());
    EXPECT_EQ(std::any_cast<int>(revolute->UserData), 17);
    auto* original = static_cast<const RevoluteJoint*>(sample.world.JointList()[0]);
    // After the steps the bodies' angles have changed, so a reference angle worked out again at
    // loading could differ from the stored one.
    EXPECT_EQ(revolute->ReferenceAngle(), original->ReferenceAngle());
    auto* range = static_cast<const RangeJoint*>(loaded->JointList()[7]);
    EXPECT_EQ(range->MaxLength, 3);
    EXPECT_EQ(range->Frequency, 2);
    // The loaded world runs.
    for (int i = 0; i < 10; ++i) loaded->Step(1.0f / 60.0f);
}

TEST(WorldFile, SharesEqualShapesAndFixturesAndGivesEachBodyItsOwn) {
    PhysicsWorld world(Vector2::Zero);
    DynamicBox(world, Vector2(0, 0));
    DynamicBox(world, Vector2(3, 0));
    world.ProcessChanges();
    world.JointList();
    std::string saved = Save(world);
    // Counts occurrences by searching again from one character past the last hit.
    auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t at = saved.find(what); at != std::string::npos; at = saved.find(what, at + 1)) ++n;
        return n;
    };
    // Two identical boxes give one shape and one fixture entry, while the reference to fixture 0
    // appears twice, once under each body.
    EXPECT_EQ(count("<Shape Type="), 1u);
    EXPECT_EQ(count("<Fixture>"), 1u);
    EXPECT_EQ(count("<ID>0</ID>"), 2u);
    auto loaded = Load(saved);
    ASSERT_EQ(loaded->BodyList().size(), 2u);
    // Sharing ends at the file: a loaded body must have a fixture object of its own, or changing
    // one body's fixture would change the other's.
    EXPECT_NE(loaded->BodyList()[0]->FixtureList()[0], loaded->BodyList()[1]->FixtureList()[0]);
}

// The file has no enabled flag: a broken joint is left out, so that what it let go stays free.
TEST(WorldFile, AWeightWhoseLinkBrokeStillFallsOnceLoaded) {
    // Gravity points along positive Y, so falling means a growing Y.
    PhysicsWorld world(Vector2(0, 10));
    Body* anchor = BodyBuilder::CreateCircleAt(world, 0.5f, 1, Vector2(0, 0));
    Body* weight = DynamicBox(world, Vector2(0, 3));
    Joint* link = JointBuilder::CreateDistanceJoint(world, anchor, weight, Vector2::Zero, Vector2::Zero);
    // A link that holds stays.
    JointBuilder::CreateDistanceJoint(world, anchor, DynamicBox(world, Vector2(5, 3)), Vector2::Zero, Vector2::Zero);
    // The box of mass 2.5 under gravity 10 pulls with a force of 25, far above 1, so the link
    // breaks early in the run.
    link->BreakForce = 1;
    // Sixty steps make one second. A free fall covers about 5 units in that time, taking the
    // weight from 3 to about 8, past the 5 checked below.
    for (int i = 0; i < 60; ++i) world.Step(1.0f / 60.0f);
    ASSERT_FALSE(link->Enabled());
    ASSERT_GT(weight->Position().Y, 5);
    const std::string saved = Save(world);
    auto loaded = Load(saved);
    // Of the two links, the one that still holds is in the file.
    EXPECT_EQ(loaded->JointList().size(), 1u);
    Body* fallen = loaded->BodyList()[1];
    ASSERT_EQ(fallen->Position(), weight->Position());
    // Both worlds step side by side. Exact agreement afterwards shows that the velocity was
    // restored along with the position.
    for (int i = 0; i < 30; ++i) {
        loaded->Step(1.0f / 60.0f);
        world.Step(1.0f / 60.0f);
    }
    EXPECT_EQ(fallen->Position(), weight->Position());
    EXPECT_GT(fallen->Position().Y, 7);
}

TEST(WorldFile, AnEmptyWorldKeepsItsSectionsAndGravity) {
    PhysicsWorld world(Vector2(0, 23));
    std::string saved = Save(world);
    for (const char* section : {"<Shapes>", "<Fixtures>", "<Bodies>", "<Joints>"})
        EXPECT_NE(saved.find(section), std::string::npos) << section;
    PhysicsWorld into(Vector2::Zero);
    // The target starts with a body and different gravity, to show that reading into an existing
    // world replaces its contents instead of adding to them.
    DynamicBox(into, Vector2::Zero);
    into.ProcessChanges();
    std::istringstream in(saved);
    WorldXmlReader::Deserialize(into, in);
    into.ProcessChanges();
    EXPECT_TRUE(into.BodyList().empty());
    EXPECT_EQ(into.Gravity(), Vector2(0, 23));
}

TEST(WorldFile, NamesAreReadInAnyCaseAndBreakpointsAreNotRestored) {
    Sample sample;
    // The limit is written to the file, yet the loaded joint must come back with the largest
    // float, meaning it does not break.
    sample.world.JointList()[0]->BreakForce = 99;
    std::string saved = Save(sample.world);
    EXPECT_NE(saved.find("<Breakpoint>99</Breakpoint>"), std::string::npos);
    std::string lowered;
    // Lowers the whole text, so values such as body kinds and booleans change case as well as
    // element and attribute names. The sample's text user data is already in lower case and is
    // unaffected.
    for (char c : saved) lowered += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    auto loaded = Load(lowered);
    EXPECT_EQ(loaded->BodyList().size(), sample.world.BodyList().size());
    EXPECT_EQ(loaded->JointList().size(), 10u);
    EXPECT_EQ(loaded->JointList()[0]->BreakForce, Settings::MaxFloat);
}

TEST(WorldFile, RefusesWhatItCannotHoldOrRead) {
    struct Case {
        const char* name;
        std::string from, to;
    };
    // Each case swaps one piece of the sample's saved text for another, so a refusal can be traced
    // to that single change.
    Sample sample;
    std::string saved = Save(sample.world);
    const Case cases[] = {
        {"unknown shape kind", "<Shape Type=\"Circle\">", "<Shape Type=\"Blob\">"},
        {"unknown body kind", "<Body Type=\"Dynamic\">", "<Body Type=\"Floating\">"},
        {"unknown user data type", "<Type>Int32</Type>", "<Type>SomeClass</Type>"},
        {"wrong root", "<World", "<Globe"},
        {"fixture reference outside the list", "<ID>0</ID>", "<ID>40</ID>"},
        {"body reference outside the list", "<BodyA>1</BodyA>", "<BodyA>-1</BodyA>"},
        {"not a number", "<Friction>0.9</Friction>", "<Friction>much</Friction>"},
        {"negative damping", "<LinearDamping>0.3</LinearDamping>", "<LinearDamping>-1</LinearDamping>"},
        {"limits the wrong way round", "<UpperLimit>0.75</UpperLimit>", "<UpperLimit>-2</UpperLimit>"},
        {"gear joint", "<Joint Type=\"Weld\">", "<Joint Type=\"Gear\">"},
        {"world-anchored joint", "<Joint Type=\"Weld\">", "<Joint Type=\"WorldAngle\">"},
    };
    for (const Case& c : cases) {
        std::string text = saved;
        // The first match alone is replaced. The assertion stops the test if the sample no longer
        // produces the searched text, since an unchanged file would load and say nothing about the
        // case.
        size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.name;
        text.replace(at, c.from.size(), c.to);
        EXPECT_THROW(Load(text), Corbel::Framework::Exception) << c.name;
    }

    // The writer has refusals of its own: a loop shape, and user data of a type the format has no
    // name for.
    PhysicsWorld loop(Vector2::Zero);
    BodyBuilder::CreateLoop(loop, VertexList{{0, 0}, {1, 0}, {1, 1}});
    loop.ProcessChanges();
    EXPECT_THROW(Save(loop), Corbel::Framework::NotSupportedException);
    PhysicsWorld tagged(Vector2::Zero);
    DynamicBox(tagged, Vector2::Zero)->UserData = std::vector<int>{1};
    tagged.ProcessChanges();
    EXPECT_THROW(Save(tagged), Corbel::Framework::NotSupportedException);
}

namespace {

// One body holding a circle, listed the given number of times.
std::string Circles(const std::string& bodyKind, const std::string& radius, const std::string& centre, int count = 1,
                    const std::string& density = "1") {
    std::string fixtures;
    // Repeating the same reference puts several copies of one fixture on the body, which lets a
    // test build up mass from a short document.
    for (int i = 0; i < count; ++i) fixtures += "<ID>0</ID>";
    return "<World Version=\"1\"><Gravity>0 10</Gravity><Shapes><Shape Type=\"Circle\"><Radius>" + radius +
           "</Radius><Position>" + centre + "</Position></Shape></Shapes><Fixtures><Fixture><Shape>0</Shape><Density>" +
           density + "</Density></Fixture></Fixtures><Bodies><Body Type=\"" + bodyKind +
           "\"><Position>0 0</Position><Fixtures>" + fixtures + "</Fixtures></Body></Bodies><Joints></Joints></World>";
}

}  // namespace

TEST(WorldFile, ADynamicBodyWhoseMassTheEngineCannotHoldIsRefused) {
    // A file's refusals are format errors naming the element.
    EXPECT_THROW(Load(Circles("Dynamic", "0.25", "1000 0")), Corbel::Framework::FormatException);
    // Squaring 3e38 overflows a float, so here the distance term itself cannot be held.
    EXPECT_THROW(Load(Circles("Dynamic", "1", "0 -3e38")), Corbel::Framework::FormatException);
    // Each copy alone is held; together the engine's rounding takes the body's inertia.
    EXPECT_THROW(Load(Circles("Dynamic", "1.54", "191.4 38.07", 776, "28.941")), Corbel::Framework::FormatException);
    // A static body has no mass to hold, and one nearer in keeps its inertia.
    for (auto [kind, centre] : {std::pair{"Static", "1000 0"}, std::pair{"Dynamic", "10 0"}}) {
        auto world = Load(Circles(kind, "0.25", centre));
        world->Step(1.0f / 60.0f);
        ASSERT_EQ(world->BodyList().size(), 1u) << kind;
        Vector2 position = world->BodyList()[0]->Position();
        EXPECT_TRUE(std::isfinite(position.X) && std::isfinite(position.Y)) << kind;
    }
}

TEST(WorldFile, ABodyFartherOutThanTheStepHoldsIsAFormatError) {
    auto placed = [](const std::string& position) {
        std::string xml = Circles("Dynamic", "1", "0 0");
        // The circle's own centre is the same text earlier in the document, so the search includes
        // the following Fixtures tag to find the body's position. The 24 characters replaced are
        // the position element alone; the tag stays.
        xml.replace(xml.find("<Position>0 0</Position><Fixtures>"), 24, "<Position>" + position + "</Position>");
        return xml;
    };
    // The last value is one unit past the largest accepted coordinate, 1048576.
    for (const char* far : {"3e38 0", "0 -2e38", "1e38 1e38", "1e36 -1e36", "1048577 0"})
        EXPECT_THROW(Load(placed(far)), Corbel::Framework::FormatException) << far;
    // Both coordinates sit at the limit, which shows that the limit holds for each coordinate and
    // not for the distance from the origin, here about 1.48 million.
    auto world = Load(placed("1048576 -1048576"));
    world->Step(1.0f / 60.0f);
    ASSERT_EQ(world->BodyList().size(), 1u);
    Vector2 position = world->BodyList()[0]->Position();
    EXPECT_TRUE(std::isfinite(position.X) && std::isfinite(position.Y));
}

TEST(WorldFile, SavesCrashSafelyAndLoadsFromTheFile) {
    // The process id keeps test processes running at the same time out of each other's folder.
    auto folder = std::filesystem::temp_directory_path() / ("worldfile-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::string path = (folder / "world.xml").string();
    Sample sample;
    WorldFile::Save(sample.world, path);
    auto loaded = WorldFile::Load(path);
    loaded->ProcessChanges();
    EXPECT_EQ(Save(*loaded), Save(sample.world));

    // A save that cannot happen leaves the old file as it was.
    PhysicsWorld tagged(Vector2::Zero);
    // A plain 1.5 is a double, which the format refuses, whereas the float on the sample's wheel
    // is kept.
    DynamicBox(tagged, Vector2::Zero)->UserData = 1.5;
    tagged.ProcessChanges();
    EXPECT_THROW(WorldFile::Save(tagged, path), Corbel::Framework::NotSupportedException);
    // The parent of this path is a regular file, so nothing can be created there and the save
    // fails with an I/O error.
    EXPECT_THROW(WorldFile::Save(sample.world, (folder / "world.xml" / "under-a-file.xml").string()),
                 Corbel::Framework::IOException);
    std::ifstream in(path);
    std::stringstream kept;
    kept << in.rdbuf();
    // Checked after both failed saves, so neither may have truncated or replaced the file.
    EXPECT_EQ(kept.str(), Save(sample.world));
    EXPECT_THROW(WorldFile::Load((folder / "missing.xml").string()), Corbel::Framework::IOException);
    std::filesystem::remove_all(folder);
}

// Seeded mutations of a saved world: every one loads or fails with an error, and what loads can step.
TEST(WorldFile, MutatedFilesNeverCrashTheReader) {
    Sample sample;
    const std::string saved = Save(sample.world);
    const std::string pieces[] = {"<", ">", "/", "=", "\"", " ", "-", "1e39", "nan", "99999", "0", "<Shape>",
                                  "</Joint>", "True", "<Vertex>0 0</Vertex>", "Polygon", "Range"};
    // The fixed seed and the plain remainders make the same edits on each run, so a failing round
    // can be repeated.
    std::mt19937 random(20261215);
    int loadedCount = 0;
    for (int round = 0; round < 150; ++round) {
        std::string text = saved;
        int edits = 1 + int(random() % 4);
        for (int k = 0; k < edits; ++k) {
            size_t at = random() % text.size();
            switch (random() % 4) {
                case 0: text.erase(at, 1 + random() % 12); break;
                case 1: text.insert(at, pieces[random() % std::size(pieces)]); break;
                case 2: text[at] = char(random() % 128); break;
                // Cuts the text off at a random place, as an interrupted write would. The cut may
                // fall at 0 and leave nothing.
                default: text = text.substr(0, at); break;
            }
            // The next edit takes a remainder by the text's size, so the text must not be empty.
            if (text.empty()) text = "<";
        }
        try {
            // Only the library's own exceptions are caught below. An exception of another type
            // escapes and fails the test.
            auto world = Load(text);
            world->Step(1.0f / 60.0f);
            ++loadedCount;
        } catch (const Corbel::Framework::Exception&) {
        }
    }
    // Without at least one loaded file the stepping above would never have run.
    EXPECT_GT(loadedCount, 0);
}

namespace {

std::string FloatText(float value) {
    std::ostringstream out;
    // Nine significant digits are enough to bring a float back to the same value.
    out.precision(9);
    out << value;
    return out.str();
}

// One body of the given kind holding one polygon of the given density; the motion given to the body.
std::string Polygon(const VertexList& vertices, const std::string& bodyKind = "Dynamic", const std::string& density = "0",
                    const std::string& spin = "0") {
    std::string points;
    for (Vector2 v : vertices) points += "<Vertex>" + FloatText(v.X) + " " + FloatText(v.Y) + "</Vertex>";
    // The centroid is given as 0 0 whatever the vertices are, so the document does not state the
    // polygon's true centre.
    return "<World Version=\"1\"><Gravity>0 10</Gravity><Shapes><Shape Type=\"Polygon\"><Vertices>" + points +
           "</Vertices><Centroid>0 0</Centroid></Shape></Shapes><Fixtures><Fixture><Shape>0</Shape><Density>" + density +
           "</Density></Fixture></Fixtures><Bodies><Body Type=\"" + bodyKind + "\"><AngularVelocity>" + spin +
           "</AngularVelocity><Position>0 0</Position><Fixtures><ID>0</ID></Fixtures></Body></Bodies><Joints></Joints></World>";
}

}  // namespace

// A polygon the engine would assert on, or whose centroid it would make infinite (and the writer save as "-inf"),
// is a format error on the first read.
TEST(WorldFile, APolygonTheEngineCannotBuildIsAFormatError) {
    // In order: a long triangle whose corners lie almost on one line, a coordinate whose square
    // overflows a float, a triangle only 1e-7 high, two corners, and nine corners, one more than
    // the largest polygon the next test generates.
    const VertexList polygons[] = {
        {{47.3802338f, -17.772707f}, {-48.0684967f, -209.879059f}, {-0.344130784f, -113.825882f}},
        {{4.4e27f, 0}, {0, 1}, {-1, 0}},
        {{0, 0}, {1, 0}, {0.5f, 1e-7f}},
        {{0, 0}, {1, 0}},
        {{0, 0}, {1, 0}, {2, 0.5f}, {2.5f, 1}, {2.5f, 2}, {2, 3}, {1, 3.5f}, {0, 3.5f}, {-1, 2}},
    };
    for (const VertexList& polygon : polygons) {
        SCOPED_TRACE(polygon.ToString());
        EXPECT_THROW(Load(Polygon(polygon)), Corbel::Framework::FormatException);
    }
    // An edge whose two ends coincide has no length and no direction.
    const std::string edge = "<World><Shapes><Shape Type=\"Edge\"><Vertex1>1 2</Vertex1><Vertex2>1 2</Vertex2></Shape>"
                             "</Shapes></World>";
    EXPECT_THROW(Load(edge), Corbel::Framework::FormatException);
}

// Whatever the reader takes, the writer saves and the reader loads back as the same document: seeded thin
// polygons, polygons far out, and bodies spinning with their mass centre far from their origin.
TEST(WorldFile, WhatLoadsSavesAndLoadsBackTheSame) {
    std::mt19937 random(124);
    std::uniform_real_distribution<float> coordinate(-250, 250), along(0, 1), exponent(-10, -3), far(10, 19);
    int loaded = 0;
    for (int round = 0; round < 400; ++round) {
        VertexList polygon;
        const Vector2 a(coordinate(random), coordinate(random)), b(coordinate(random), coordinate(random));
        const Vector2 d = b - a, normal(-d.Y, d.X);
        // Every fourth round moves and stretches the polygon by a factor between 1e10 and 1e19.
        const float scale = round % 4 == 0 ? std::pow(10.0f, far(random)) : 1.0f;
        for (int i = 0, count = 3 + int(random() % 6); i < count; ++i) {
            // The normal is as long as the segment from a to b, so the offset is a fraction of
            // that length. On a segment 500 long, the largest offset of 0.001 puts a corner half a
            // unit off the line, and the smallest ones nearly flatten the polygon.
            const float offset = std::pow(10.0f, exponent(random)) * (random() % 2 ? 1.0f : -1.0f);
            polygon.Add((a + d * along(random) + normal * offset) * scale);
        }
        const std::string spin = round % 3 == 0 ? "1e30" : "0.5";
        std::unique_ptr<PhysicsWorld> world;
        try {
            // Odd rounds use density 0 and even rounds density 1, so both massless and weighted
            // polygons are tried.
            world = Load(Polygon(polygon, "Dynamic", round % 2 ? "0" : "1", spin));
        } catch (const Corbel::Framework::Exception&) {
            // A refusal is a fair outcome here; the rule under test covers what the reader
            // accepts.
            continue;
        }
        ++loaded;
        // The comparison starts from the writer's output and not from the handmade text, whose
        // layout and centroid the writer need not repeat.
        const std::string first = Save(*world);
        std::unique_ptr<PhysicsWorld> again;
        ASSERT_NO_THROW(again = Load(first)) << polygon.ToString() << "\n" << first;
        EXPECT_EQ(Save(*again), first) << polygon.ToString();
    }
    // Keeps the test from passing on refusals alone.
    EXPECT_GT(loaded, 100);
}

// The body the mass rule refuses goes with its fixture; the body read before it stays.
TEST(WorldFile, ABodyTheMassRuleRefusesLeavesNothingOfItselfInTheCallersWorld) {
    std::string text = Circles("Dynamic", "0.25", "1000 0");
    const std::string first = "<Body Type=\"Static\"><Position>3 4</Position><Fixtures><ID>0</ID></Fixtures></Body>";
    // The space in the search text keeps it from matching the Bodies tag. The new body goes first
    // and uses the same far-off fixture, which a static body may hold.
    text.insert(text.find("<Body "), first);
    PhysicsWorld world(Vector2::Zero);
    std::istringstream in(text);
    // Reads into the test's own world instead of using Load, because after the exception that
    // world must still be there to inspect.
    EXPECT_THROW(WorldXmlReader::Deserialize(world, in), Corbel::Framework::FormatException);
    world.Step(1.0f / 60.0f);
    ASSERT_EQ(world.BodyList().size(), 1u);
    EXPECT_EQ(world.BodyList()[0]->Position(), Vector2(3, 4));
    EXPECT_EQ(world.BodyList()[0]->GetBodyType(), BodyType::Static);
}

// Every number of a saved world holding every joint kind the file keeps, set in turn to values inside the
// layer's domain, at its edges and beyond: the reader refuses the file with an error naming the element, or
// loads a world that steps finite without the post-step check stepping in, and saves a file that loads back as
// the same document. The numbers are dealt out to shards by their place in the file.
class WorldFileFields : public testing::TestWithParam<int> {};
// Also the upper end of the parameter range below, so changing it here keeps the split complete.
constexpr int FieldShards = 8;

TEST_P(WorldFileFields, EveryFieldMutatedIsRefusedOrLoadsStepsAndSavesBack) {
    Sample sample;
    const std::string saved = Save(sample.world);
    // Includes zero of both signs, the smallest positive float, and values just under overflow.
    // 1024.0001 reads as the next float above 1024, and 1048577 is one past the coordinate limit.
    const char* values[] = {"0", "-0", "1.4e-45", "0.5", "-1", "7", "1024", "1024.0001", "1048576", "1048577",
                            "1e19", "3e38", "-3e38", "nan", "inf"};
    // Matches an element whose content starts with a digit, or a minus and a digit, and whose
    // closing tag repeats the name. Elements with children and attributes such as Version do not
    // match.
    const std::regex number(R"(<([A-Za-z0-9]+)>(-?[0-9][^<]*)</\1>)");
    int fields = 0, loaded = 0, refused = 0, place = 0;
    for (auto it = std::sregex_iterator(saved.begin(), saved.end(), number); it != std::sregex_iterator(); ++it) {
        // The counter advances for skipped numbers too, so with 8 shards the number at place 10
        // belongs to shard 2 and to no other.
        if (place++ % FieldShards != GetParam()) continue;
        ++fields;
        const size_t start = size_t(it->position(2)), length = size_t(it->length(2));
        // A space marks a vector, whose two parts are then replaced one at a time.
        const bool pair = it->str(2).find(' ') != std::string::npos;
        for (const char* value : values)
            for (int side = 0; side < (pair ? 2 : 1); ++side) {
                std::string replacement = value;
                if (pair) {
                    const std::string old = it->str(2);
                    const size_t space = old.find(' ');
                    // With the value nan, the pair 0 23 becomes nan 23 on the first side and 0 nan
                    // on the second.
                    replacement = side == 0 ? std::string(value) + old.substr(space) : old.substr(0, space + 1) + value;
                }
                std::string text = saved;
                // The offsets were found in the saved text, so they fit because the copy is made
                // afresh for each value.
                text.replace(start, length, replacement);
                SCOPED_TRACE(it->str(1) + " = " + replacement);
                std::unique_ptr<PhysicsWorld> world;
                try {
                    world = Load(text);
                } catch (const Corbel::Framework::FormatException& e) {
                    // This handler must stand before the one for the base type, or the message
                    // check would not be reached.
                    ++refused;
                    // The error names the element it stopped at.
                    EXPECT_TRUE(std::regex_search(e.what(), std::regex("^(gravity|shape|fixture|body|joint) [0-9]+: ")))
                        << e.what();
                    continue;
                } catch (const Corbel::Framework::Exception&) {
                    ++refused;
                    continue;
                }
                ++loaded;
                // Only one capture of stderr can be active at a time, so no path may leave the
                // loop between here and the matching read below.
                testing::internal::CaptureStderr();
                bool finite = true;
                for (int i = 0; i < 30 && finite; ++i) {
                    world->Step(1.0f / 60.0f);
                    finite = PhysicsTest::AllFinite(*world);
                }
                const std::string said = testing::internal::GetCapturedStderr();
                EXPECT_TRUE(finite);
                // Finite values alone could be the work of the post-step check, which reports on
                // stderr, so its message must be absent too.
                EXPECT_EQ(said.find("beyond float's range"), std::string::npos) << said;
                const std::string again = Save(*world);
                std::unique_ptr<PhysicsWorld> reloaded;
                ASSERT_NO_THROW(reloaded = Load(again));
                EXPECT_EQ(Save(*reloaded), again);
            }
    }
    // The division is in integers, 150 / 8 = 18, so a shard must find at least 19 numbers. This
    // catches a pattern that no longer matches the format.
    EXPECT_GT(fields, 150 / FieldShards);
    // On average more than one of the values tried per number must load and more than one must be
    // refused, so a reader that takes or rejects nearly everything fails.
    EXPECT_GT(loaded, fields);
    EXPECT_GT(refused, fields);
}

// The range excludes its upper end, giving shards 0 to 7, which are the possible remainders.
INSTANTIATE_TEST_SUITE_P(Shards, WorldFileFields, testing::Range(0, FieldShards));


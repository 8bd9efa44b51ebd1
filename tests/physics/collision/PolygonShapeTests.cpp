#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "framework/core/Exceptions.h"
#include "physics/collision/shapes/Shapes.h"
#include "physics/common/BodyBuilder.h"
#include "physics/common/BodyPiece.h"
#include "physics/common/FixtureBuilder.h"
#include "physics/dynamics/PhysicsWorld.h"
#include "physics/dynamics/ShatterableBody.h"

using namespace GirderPhysics;
using Collision::Shapes::PolygonShape;
using Common::VertexList;
using Corbel::Framework::ArgumentException;
using Corbel::Framework::Vector2;
using Dynamics::Body;
using Dynamics::BodyType;
using Dynamics::PhysicsWorld;

namespace {

// Box2D's float gift wrap closes this long thin triangle with 2 points and asserts.
const VertexList Sliver{{47.3802338f, -17.772707f}, {-48.0684967f, -209.879059f}, {-0.344130784f, -113.825882f}};

bool SameVertices(const VertexList& a, const VertexList& b) {
    if (a.Count() != b.Count()) return false;
    for (int i = 0; i < a.Count(); ++i)
        if (!(a[size_t(i)] == b[size_t(i)])) return false;
    return true;
}

}  // namespace

// Each outline reaches a different one of the engine's polygon checks, which would abort the process.
TEST(PolygonShape, OutlinesTheEngineWouldAssertOnAreRefused) {
    struct Case {
        const char* name;
        VertexList vertices;
    };
    const Case cases[] = {
        {"two points", {{0, 0}, {1, 0}}},
        {"nine points", {{0, 0}, {1, 0}, {2, 0.5f}, {2.5f, 1}, {2.5f, 2}, {2, 3}, {1, 3.5f}, {0, 3.5f}, {-1, 2}}},
        {"welded to two", {{0, 0}, {0.001f, 0}, {0, 0.001f}}},
        {"hull of two", Sliver},
        {"hull that never closes", {{227.57843f, -86.1741028f}, {200.197784f, 0.258105874f}, {243.469742f, -136.338043f}}},
        {"centroid area", {{0, 0}, {1, 0}, {0.5f, 1e-7f}}},
        // The hull's own area passes; summed from the given first vertex, where the shape starts, it does not.
        {"mass area", {{-110.828094f, 189.209625f}, {1.34741163f, 114.478439f}, {-28.6455517f, 134.459717f}}},
        {"far vertex", {{-4.4e27f, -1}, {1, 0}, {0, 1}}},
        {"edges beyond float", {{-3e38f, -3e38f}, {3e38f, -3e38f}, {0, 3e38f}}},
        {"not finite", {{0, 0}, {1, 0}, {NAN, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(PolygonShape::Problem(c.vertices), nullptr);
        EXPECT_THROW(PolygonShape(c.vertices, 1), ArgumentException);
    }
}

// Box2D takes this one, but the points it keeps, built again as a saved shape is read back, give another.
TEST(PolygonShape, AnOutlineWhoseKeptPointsGiveAnotherShapeIsRefused) {
    const VertexList drifting{{75.3528595f, 88.6637039f}, {1.19911087f, 59.2359276f}, {190.766586f, 134.467255f},
                              {-141.034027f, 2.78959894f}};
    EXPECT_NE(PolygonShape::Problem(drifting), nullptr);
    // Two points closer than the weld: the engine drops one, and so does the shape.
    const PolygonShape welded(VertexList{{0, 0}, {1e-7f, 0}, {1, 0}, {0, 1}}, 1);
    EXPECT_EQ(welded.Vertices().Count(), 3);
}

TEST(PolygonShape, EveryWayARefusedOutlineReachesTheEngineMakesNothing) {
    struct Case {
        const char* name;
        std::function<void(PhysicsWorld&, Body*)> call;
    };
    const VertexList square{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const Case cases[] = {
        {"fixture", [](PhysicsWorld&, Body* b) { Common::FixtureBuilder::AttachPolygon(Sliver, 1, b); }},
        {"compound", [&](PhysicsWorld&, Body* b) { Common::FixtureBuilder::AttachCompoundPolygon({square, Sliver}, 1, b); }},
        {"body", [](PhysicsWorld& w, Body*) { Common::BodyBuilder::CreatePolygon(w, Sliver, 1); }},
        {"shatterable", [&](PhysicsWorld& w, Body*) { Dynamics::ShatterableBody({square, Sliver}, &w, 1, {}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld world(Vector2(0, 10));
        Body* body = Common::BodyBuilder::CreateRectangle(world, 1, 1, 1);
        body->SetBodyType(BodyType::Dynamic);
        world.Step(1.0f / 60);
        EXPECT_THROW(c.call(world, body), ArgumentException);
        world.Step(1.0f / 60);
        EXPECT_EQ(world.BodyList().size(), 1u);
        EXPECT_EQ(body->FixtureList().size(), 1u);
    }
    // A cut or shattered piece that would be the sliver is no piece.
    EXPECT_FALSE(Common::BodyPiece::FromOutline(Sliver, 1).has_value());
}

// Thin triangles and near-collinear outlines of up to 8 points across 250 units: the judge and the engine agree
// on every one (an accepted outline the engine refused would abort here), and what a shape keeps builds the same
// shape again.
TEST(PolygonShape, SeededThinOutlinesAreJudgedAsTheEngineBuildsThem) {
    std::mt19937 random(51);
    std::uniform_real_distribution<float> coordinate(-250, 250), along(0, 1), exponent(-10, -5);
    int accepted = 0, refused = 0;
    PhysicsWorld world(Vector2::Zero);
    Body* body = Common::BodyBuilder::CreateCircle(world, 1, 1);
    body->SetBodyType(BodyType::Dynamic);
    world.Step(1.0f / 60);
    for (int round = 0; round < 20000; ++round) {
        const int count = round % 2 ? 3 : 3 + int(random() % 6);
        const Vector2 a(coordinate(random), coordinate(random)), b(coordinate(random), coordinate(random));
        const Vector2 d = b - a, normal(-d.Y, d.X);
        VertexList outline;
        for (int i = 0; i < count; ++i) {
            const float offset = std::pow(10.0f, exponent(random)) * (random() % 2 ? 1.0f : -1.0f);
            outline.Add(a + d * along(random) + normal * offset);
        }
        if (PolygonShape::Problem(outline)) {
            ++refused;
            continue;
        }
        ++accepted;
        const VertexList kept = PolygonShape(outline, 1).Vertices();
        ASSERT_EQ(PolygonShape::Problem(kept), nullptr) << outline.ToString();
        EXPECT_TRUE(SameVertices(PolygonShape(kept, 1).Vertices(), kept)) << outline.ToString();
        // On a dynamic body the engine weighs it, summing from the shape's first point; the body's mass rule
        // may refuse the sliver with the circle, which is no fault.
        try {
            body->DestroyFixture(Common::FixtureBuilder::AttachPolygon(outline, 1, body));
        } catch (const ArgumentException&) {
        }
    }
    // The batch reaches both sides of the judge.
    EXPECT_GT(refused, 200);
    EXPECT_GT(accepted, 10000);
}

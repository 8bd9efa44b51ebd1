/*
 * Checks how a filter decides whether an effect acts on a body, from the body's type, its enabled
 * state and the categories and groups of its fixtures. A table drives the fixture rules through
 * real bodies in a fresh world each, and a second test covers the bodies refused whatever their
 * fixtures and the arithmetic on the category bits.
 */
#include <gtest/gtest.h>

#include "physics/collision/shapes/Shapes.h"
#include "physics/controllers/BodyEffectFilter.h"
#include "physics/dynamics/PhysicsWorld.h"

using namespace GirderPhysics;
using namespace GirderPhysics::Dynamics;
using Controllers::BodyEffectFilter;
using Corbel::Framework::Vector2;

namespace {

struct FixtureFilter {
    int categories;
    short group;
};

struct Case {
    const char* name;
    int disabledCategories, disabledGroup, enabledCategories, enabledGroup;
    std::vector<FixtureFilter> fixtures;
    bool expected;
};

}  // namespace

TEST(BodyEffectFilter, DecidesByTheFirstFixtureThatMatchesARule) {
    // A fixture that matches no rule passes the decision on: with category 2 enabled, {1, 0}
    // decides nothing and {2, 0} then accepts. A disabled match ends the search at once, so {1, 5}
    // refuses before {1, 0} is looked at. If no fixture decides, the answer is no.
    const Case cases[] = {
        {"defaults accept any fixture", 0, 0, BodyEffectFilter::AllCategories, 0, {{1, 0}}, true},
        {"category 2 only, all in category 1", 0, 0, 2, 0, {{1, 0}, {1, 0}}, false},
        {"category 2 only, one in category 2", 0, 0, 2, 0, {{1, 0}, {2, 0}}, true},
        {"disabled group wins over a later match", 0, 5, BodyEffectFilter::AllCategories, 0, {{1, 5}, {1, 0}}, false},
        {"disabled category", 4, 0, BodyEffectFilter::AllCategories, 0, {{4, 0}}, false},
        {"enabled group", 0, 0, 0, 3, {{1, 3}}, true},
        {"group 0 never matches group 0", 0, 0, 0, 0, {{1, 0}}, false},
        {"no fixture", 0, 0, BodyEffectFilter::AllCategories, 0, {}, false},
    };
    Collision::Shapes::CircleShape circle(0.5f, 1);
    for (const Case& c : cases) {
        PhysicsWorld world(Vector2::Zero);
        Body* body = world.CreateBody();
        // Needed because a static body is refused before its fixtures count.
        body->SetBodyType(BodyType::Dynamic);
        for (const FixtureFilter& f : c.fixtures) {
            Fixture* fixture = body->CreateFixture(circle);
            fixture->SetCategories(f.categories);
            fixture->SetGroupIndex(f.group);
        }
        BodyEffectFilter filter;
        filter.DisabledCategories = c.disabledCategories;
        filter.DisabledGroup = c.disabledGroup;
        filter.EnabledCategories = c.enabledCategories;
        filter.EnabledGroup = c.enabledGroup;
        EXPECT_EQ(filter.IsActiveOn(body), c.expected) << c.name;
    }
}

TEST(BodyEffectFilter, NeverActsOnStaticDisabledOrMissingBodies) {
    PhysicsWorld world(Vector2::Zero);
    Collision::Shapes::CircleShape circle(0.5f, 1);
    Body* body = world.CreateBody();
    body->CreateFixture(circle);
    BodyEffectFilter filter;
    EXPECT_FALSE(filter.IsActiveOn(body));
    body->SetBodyType(BodyType::Kinematic);
    EXPECT_TRUE(filter.IsActiveOn(body));
    body->SetEnabled(false);
    EXPECT_FALSE(filter.IsActiveOn(body));
    EXPECT_FALSE(filter.IsActiveOn(nullptr));

    // 6 is bits 2 and 4 together. Taking out 2 leaves 4, and asking for 6 then fails: all the bits
    // asked for must be set, not just one.
    filter.AddDisabledCategories(6);
    EXPECT_TRUE(filter.HasDisabledCategories(2));
    filter.RemoveDisabledCategories(2);
    EXPECT_EQ(filter.DisabledCategories, 4);
    EXPECT_FALSE(filter.HasDisabledCategories(6));
}

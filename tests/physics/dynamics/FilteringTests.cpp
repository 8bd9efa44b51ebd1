/*
 * Builds small worlds and checks which fixture pairs may collide, what the contact handlers hear,
 * and when queued changes take hold. The pair rule is put straight to
 * ContactManager::ShouldCollide without a step, while the contact tests step a Scene, whose box
 * slightly overlaps its floor and whose handlers count events. A touching contact asks the
 * fixtures' CollisionBegan handlers; a refusal keeps it from the manager's ContactBegan and has it
 * asked again at the next step. Bodies created or removed wait in a queue until a step takes them,
 * so a test steps before it looks at the world.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "tests/physics/PhysicsTestSupport.h"
#include "framework/core/Exceptions.h"
#include "physics/common/BodyBuilder.h"
#include "physics/common/FixtureBuilder.h"
#include "physics/dynamics/ContactManager.h"
#include "physics/dynamics/PhysicsWorld.h"

using namespace GirderPhysics;
using namespace GirderPhysics::Dynamics;
using Common::BodyBuilder;
using Corbel::Framework::Vector2;

namespace {

using PhysicsTest::Dt;

// One row holds the filter values of two fixtures and the expected verdict, which must be the same
// whichever fixture is named first.
struct PairCase {
    int categoriesA, maskA;
    short groupA;
    int categoriesB, maskB;
    short groupB;
    bool collide;
};

TEST(FilterRule, DecidesPairsByGroupThenCategories) {
    // Categories are bits tested against the other side's mask. In the third row A's mask 4 and
    // B's category 1 share no bit, so the pair is refused although B accepts A. The fourth row
    // fails on masks too (2 & 4 is 0), but the shared group 3 decides first. In the last row
    // groups 5 and 6 differ, so the masks decide again.
    const PairCase cases[] = {
        {1, 0x7FFFFFFF, 0, 1, 0x7FFFFFFF, 0, true},   // defaults
        {2, 1, 0, 1, 0x7FFFFFFF, 0, true},            // each accepts the other's category
        {2, 4, 0, 1, 0x7FFFFFFF, 0, false},           // one side refuses
        {1, 2, 3, 4, 8, 3, true},                     // positive shared group beats categories
        {1, 0x7FFFFFFF, -3, 1, 0x7FFFFFFF, -3, false},  // negative shared group never collides
        {1, 0x7FFFFFFF, -3, 1, 0x7FFFFFFF, 3, true},  // different groups fall through
        {1, 2, 5, 4, 8, 6, false},
    };
    PhysicsWorld world(Vector2(0, 10));
    Fixture* a = BodyBuilder::CreateCircle(world, 1, 1)->FixtureList()[0];
    Fixture* b = BodyBuilder::CreateCircle(world, 1, 1)->FixtureList()[0];
    // The same two fixtures serve all rows, so each row must set all six values or it would
    // inherit some from the row before.
    for (const PairCase& c : cases) {
        a->SetCategories(c.categoriesA);
        a->SetCollisionMask(c.maskA);
        a->SetGroupIndex(c.groupA);
        b->SetCategories(c.categoriesB);
        b->SetCollisionMask(c.maskB);
        b->SetGroupIndex(c.groupB);
        SCOPED_TRACE(::testing::Message() << c.categoriesA << "/" << c.maskA << "/" << c.groupA << " vs "
                                          << c.categoriesB << "/" << c.maskB << "/" << c.groupB);
        EXPECT_EQ(ContactManager::ShouldCollide(a, b), c.collide);
        EXPECT_EQ(ContactManager::ShouldCollide(b, a), c.collide);
    }
}

TEST(FilterRule, IgnoreTablesRefuseButNotAPositiveSharedGroup) {
    PhysicsWorld world(Vector2(0, 10));
    Body* a = BodyBuilder::CreateCircle(world, 1, 1);
    Body* b = BodyBuilder::CreateCircle(world, 1, 1);
    // Only a's fixture records the ignore, yet the pair is refused with b named first as well: the
    // rule has to look in both tables.
    a->IgnoreBody(b);
    EXPECT_TRUE(a->FixtureList()[0]->IgnoresFixture(b->FixtureList()[0]));
    EXPECT_FALSE(b->FixtureList()[0]->IgnoresFixture(a->FixtureList()[0]));
    EXPECT_FALSE(ContactManager::ShouldCollide(b->FixtureList()[0], a->FixtureList()[0]));
    a->SetGroupIndex(2);
    b->SetGroupIndex(2);
    EXPECT_TRUE(ContactManager::ShouldCollide(a->FixtureList()[0], b->FixtureList()[0]));
    // With a back at 0 and b still at 2 the groups differ. Had both kept 2, the last check would
    // pass even if the ignore were still in place.
    a->SetGroupIndex(0);
    a->UnignoreBody(b);
    EXPECT_TRUE(ContactManager::ShouldCollide(a->FixtureList()[0], b->FixtureList()[0]));
}

TEST(FilterRule, AlternateRuleNeedsOneSideAndSeparatesEqualGroups) {
    PhysicsWorld world(Vector2(0, 10));
    Fixture* a = BodyBuilder::CreateCircle(world, 1, 1)->FixtureList()[0];
    Fixture* b = BodyBuilder::CreateCircle(world, 1, 1)->FixtureList()[0];
    a->SetCategories(2);
    // a accepts only category 4 and b has its default category 1, so a refuses b while b accepts
    // a. The standard rule would refuse this pair; the alternate one needs a single willing side.
    a->SetCollisionMask(4);
    // The switch is global. Results are kept in locals and the switch is put back before the
    // checks, so later tests run under the standard rule.
    Settings::AlternateCategoryRule = true;
    bool oneSided = ContactManager::ShouldCollide(a, b);
    a->SetGroupIndex(3);
    b->SetGroupIndex(3);
    bool sameGroup = ContactManager::ShouldCollide(a, b);
    Settings::AlternateCategoryRule = false;
    EXPECT_TRUE(oneSided);
    EXPECT_FALSE(sameGroup);
}

// A static floor and a dynamic box resting on it, touching from the first step.
struct Scene {
    // The world comes first because the members below are built in it, in order of declaration.
    PhysicsWorld world{Vector2(0, 10)};
    Body* floor = BodyBuilder::CreateRectangleAt(world, 20, 1, 1, Vector2(0, 0.5f));
    // Y points down. The floor's top is at 0.5 - 0.5 = 0 and the box's bottom at -0.49 + 0.5 =
    // 0.01, an overlap of 0.01 that makes them touch at once.
    Body* box = BodyBuilder::CreateRectangleAt(world, 1, 1, 1, Vector2(0, -0.49f));
    Fixture* floorFixture = floor->FixtureList()[0];
    Fixture* boxFixture = box->FixtureList()[0];
    // The handlers of Scene leave began alone; each test that needs it counts there in its own
    // CollisionBegan handler.
    int began = 0, floorSeparated = 0, boxSeparated = 0, worldBegan = 0, worldEnded = 0;

    Scene() {
        box->SetBodyType(BodyType::Dynamic);
        // These handlers capture this, so a Scene must stay where it was built and not be copied
        // or moved.
        floorFixture->Separated.Add([this](Fixture*, Fixture*) { ++floorSeparated; });
        boxFixture->Separated.Add([this](Fixture* self, Fixture* other) {
            EXPECT_EQ(self, boxFixture);
            EXPECT_EQ(other, floorFixture);
            ++boxSeparated;
        });
        world.GetContactManager().ContactBegan = [this](Contacts::Contact*) { return ++worldBegan, true; };
        world.GetContactManager().ContactEnded = [this](Contacts::Contact*) { ++worldEnded; };
    }
};

TEST(Contacts, RefusedContactIsAskedEveryStepAndNeverResponds) {
    Scene s;
    s.floorFixture->CollisionBegan.Add([&](Fixture* self, Fixture* other, Contacts::Contact* c) {
        EXPECT_EQ(self, s.floorFixture);
        EXPECT_EQ(other, s.boxFixture);
        EXPECT_NE(c, nullptr);
        ++s.began;
        return false;
    });
    // Each step asks once: the box's fixture has no handler and so accepts, the floor refuses, and
    // the box is told of a separation. That gives ten of each.
    for (int i = 0; i < 10; ++i) s.world.Step(Dt);
    EXPECT_EQ(s.began, 10);
    // Only the fixture that accepted hears of the separation.
    EXPECT_EQ(s.boxSeparated, 10);
    EXPECT_EQ(s.floorSeparated, 0);
    EXPECT_EQ(s.worldBegan, 0);
    EXPECT_EQ(s.worldEnded, 0);
    // No response: the box falls freely through the floor.
    EXPECT_NEAR(s.box->LinearVelocity().Y, 10 * 10 * Dt, 1e-3f);
}

TEST(Contacts, AcceptedContactRestsAndSeparatesOnce) {
    Scene s;
    s.floorFixture->CollisionBegan.Add([&](Fixture*, Fixture*, Contacts::Contact*) { return ++s.began, true; });
    for (int i = 0; i < 30; ++i) s.world.Step(Dt);
    // Once accepted, a contact that goes on touching is not asked again, so 30 steps give one
    // call.
    EXPECT_EQ(s.began, 1);
    EXPECT_EQ(s.worldBegan, 1);
    EXPECT_NEAR(s.box->Position().Y, -0.5f, 0.05f);
    // Lifted clear of the floor but still near it: the contact stops touching.
    s.world.SetGravity(Vector2::Zero);
    // With gravity and speed both at zero the box stays exactly where the next line puts it.
    s.box->SetLinearVelocity(Vector2::Zero);
    // The box's bottom is now at -0.56 + 0.5 = -0.06. That gap ends the touch, but the engine's
    // slightly enlarged bounds still overlap, so the contact itself survives and is counted below.
    s.box->SetPosition(Vector2(0, -0.56f));
    s.world.Step(Dt);
    EXPECT_EQ(s.floorSeparated, 1);
    EXPECT_EQ(s.boxSeparated, 1);
    EXPECT_EQ(s.worldEnded, 1);
    EXPECT_EQ(s.world.ContactCount(), 1);
}

TEST(Contacts, ContactDestroyedWhileTouchingRaisesOnlyTheWorldEnd) {
    Scene s;
    for (int i = 0; i < 3; ++i) s.world.Step(Dt);
    // Far enough that the bounds part too: the contact is destroyed rather than merely ceasing to
    // touch, and the fixtures' Separated handlers stay silent.
    s.box->SetPosition(Vector2(0, -5));
    s.world.Step(Dt);
    EXPECT_EQ(s.world.ContactCount(), 0);
    EXPECT_EQ(s.floorSeparated + s.boxSeparated, 0);
    EXPECT_EQ(s.worldEnded, 1);
}

TEST(Contacts, RefusingSensorIsAskedAgainUntilItAccepts) {
    Scene s;
    s.floor->SetIsSensor(true);
    // Refuses four times and accepts on the fifth, so the box hears four separations and the last
    // three steps ask nothing.
    s.floorFixture->CollisionBegan.Add([&](Fixture*, Fixture*, Contacts::Contact*) { return ++s.began >= 5; });
    for (int i = 0; i < 8; ++i) s.world.Step(Dt);
    EXPECT_EQ(s.began, 5);
    EXPECT_EQ(s.boxSeparated, 4);
    EXPECT_EQ(s.worldBegan, 1);
}

TEST(Contacts, RefusingSensorMayDestroyAnotherRefusedFixture) {
    Scene s;
    s.floor->SetIsSensor(true);
    Body* second = BodyBuilder::CreateRectangleAt(s.world, 1, 1, 1, Vector2(3, -0.49f));
    second->SetBodyType(BodyType::Dynamic);
    // A sensor does not hold the boxes up; without gravity they stay overlapping it for all three
    // steps.
    s.world.SetGravity(Vector2::Zero);
    Fixture* destroyed = nullptr;
    int askedAfterDestroyed = 0;
    s.floorFixture->CollisionBegan.Add([&](Fixture*, Fixture* other, Contacts::Contact*) {
        if (other == destroyed) ++askedAfterDestroyed;
        if (++s.began == 3) {
            // Asked again after the step: the other box's fixture is asked no more and goes at the step's end, with
            // its contact.
            destroyed = other == s.boxFixture ? second->FixtureList()[0] : s.boxFixture;
            destroyed->GetBody()->DestroyFixture(destroyed);
        }
        return false;
    });
    s.world.Step(Dt);
    // One question for each box, so the third comes in the second step.
    ASSERT_EQ(s.began, 2);
    s.world.Step(Dt);
    s.world.Step(Dt);
    EXPECT_EQ(askedAfterDestroyed, 0);
    EXPECT_EQ(s.world.ContactCount(), 1);
}

TEST(Contacts, SeveralHandlersDecideByTheLastOne) {
    Scene s;
    s.floorFixture->CollisionBegan.Add([&](Fixture*, Fixture*, Contacts::Contact*) { return ++s.began, false; });
    s.floorFixture->CollisionBegan.Add([&](Fixture*, Fixture*, Contacts::Contact*) { return ++s.began, true; });
    s.world.Step(Dt);
    s.world.Step(Dt);
    // Both handlers run in the first step and the last answer, true, stands. Had the earlier
    // refusal counted, the second step would have asked again and made it 4.
    EXPECT_EQ(s.began, 2);
    EXPECT_EQ(s.worldBegan, 1);
}

TEST(Contacts, ThrowingHandlerEndsTheStepAndLeavesTheWorldUsable) {
    Scene s;
    bool thrown = false;
    s.floorFixture->CollisionBegan.Add([&](Fixture*, Fixture*, Contacts::Contact*) -> bool {
        // exchange returns the old value, so only the first call throws and the next one accepts.
        if (!std::exchange(thrown, true)) throw std::runtime_error("handler failed");
        return true;
    });
    EXPECT_THROW(s.world.Step(Dt), std::runtime_error);
    // The lock must be released even when an exception leaves the step, or the body created next
    // could not join.
    EXPECT_FALSE(s.world.IsLocked());
    Body* later = BodyBuilder::CreateCircleAt(s.world, 1, 1, Vector2(10, -10));
    s.world.Step(Dt);
    EXPECT_TRUE(later->InWorld());
    // The contact whose handler threw counted as refused and is asked again.
    EXPECT_EQ(s.worldBegan, 1);
}

TEST(Contacts, RemovedBodyRaisesNoSeparation) {
    Scene s;
    for (int i = 0; i < 5; ++i) s.world.Step(Dt);
    s.world.RemoveBody(s.box);
    s.world.Step(Dt);
    EXPECT_EQ(s.floorSeparated + s.boxSeparated, 0);
    EXPECT_EQ(s.worldEnded, 1);
    EXPECT_FALSE(s.box->InWorld());
    EXPECT_TRUE(s.box->FixtureList().empty());
}

TEST(Contacts, RefusedContactEndsSilentlyWhenItsBodyIsRemoved) {
    Scene s;
    s.floorFixture->CollisionBegan.Add([&](Fixture*, Fixture*, Contacts::Contact*) { return ++s.began, false; });
    s.world.Step(Dt);
    ASSERT_EQ(s.began, 1);
    s.world.RemoveBody(s.box);
    s.world.Step(Dt);
    EXPECT_EQ(s.world.ContactCount(), 0);
    // A refused contact no longer counts as touching, so its destruction is not reported.
    EXPECT_EQ(s.worldEnded, 0);
    // This one separation comes from the refusal in the first step, not from the removal.
    EXPECT_EQ(s.boxSeparated, 1);
}

TEST(Contacts, FilterChangesTakeEffectAtTheNextStep) {
    Scene s;
    s.world.Step(Dt);
    ASSERT_EQ(s.world.ContactCount(), 1);
    s.box->IgnoreBody(s.floor);
    s.world.Step(Dt);
    EXPECT_EQ(s.world.ContactCount(), 0);
    s.box->UnignoreBody(s.floor);
    // The box is put back where it already stands, so only the filter differs when the pair is
    // found again.
    s.box->SetPosition(s.box->Position());
    s.world.Step(Dt);
    EXPECT_EQ(s.world.ContactCount(), 1);
    // The box's category 4 and the floor's mask 2 share no bit, so the existing contact is dropped
    // at the next step.
    s.box->SetCategories(4);
    s.floor->SetCollisionMask(2);
    s.world.Step(Dt);
    EXPECT_EQ(s.world.ContactCount(), 0);
}

TEST(Contacts, PairFilterVetoesNewPairs) {
    Scene s;
    int asked = 0;
    s.boxFixture->PairFilter.Add([&](Fixture* self, Fixture* other) {
        EXPECT_EQ(self, s.boxFixture);
        EXPECT_EQ(other, s.floorFixture);
        return ++asked, false;
    });
    s.world.Step(Dt);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(s.world.ContactCount(), 0);
}

TEST(Queues, ChangesWaitForTheNextStepAndQueueOnce) {
    PhysicsWorld world(Vector2(0, 10));
    Body* body = BodyBuilder::CreateBody(world);
    // CreateBody has already queued the body; adding it again must not make a second entry, which
    // the single BodyAdded call below confirms.
    world.AddBody(body);
    EXPECT_TRUE(world.BodyList().empty());
    EXPECT_THROW(world.AddBody(nullptr), Corbel::Framework::ArgumentNullException);
    PhysicsWorld other(Vector2(0, 10));
    // A body still waiting in one world's queue already belongs to it, so another world refuses
    // it.
    EXPECT_THROW(other.AddBody(body), Corbel::Framework::ArgumentException);
    int added = 0;
    world.BodyAdded.Add([&](Body*) { ++added; });
    // A step of zero length still takes in the queued changes, without moving anything.
    world.Step(0);
    EXPECT_EQ(world.BodyList().size(), 1u);
    EXPECT_EQ(added, 1);
    world.RemoveBody(body);
    world.RemoveBody(body, true);
    EXPECT_EQ(world.BodyList().size(), 1u);
    world.Step(0);
    EXPECT_TRUE(world.BodyList().empty());
}

TEST(Queues, BodiesAddedAndRemovedInsideHandlersWaitForTheNextStep) {
    Scene s;
    Body* spawned = nullptr;
    s.floorFixture->CollisionBegan.Add([&](Fixture*, Fixture* other, Contacts::Contact*) {
        s.world.RemoveBody(other->GetBody());
        spawned = BodyBuilder::CreateCircleAt(s.world, 0.5f, 1, Vector2(5, -5));
        // Set while the body is still queued, so gravity already acts on it in the step in which
        // it joins.
        spawned->SetBodyType(BodyType::Dynamic);
        return true;
    });
    s.world.Step(Dt);
    ASSERT_NE(spawned, nullptr);
    auto listed = [&](Body* b) {
        // Comparing with exactly 1 would also catch a body listed twice.
        return std::count(s.world.BodyList().begin(), s.world.BodyList().end(), b) == 1;
    };
    EXPECT_TRUE(listed(s.box));
    EXPECT_FALSE(listed(spawned));
    s.world.Step(Dt);
    EXPECT_FALSE(listed(s.box));
    EXPECT_TRUE(listed(spawned));
    EXPECT_GT(spawned->LinearVelocity().Y, 0.0f);
}

TEST(BodyWide, HandlersGoToTheFixturesThereAtTheTime) {
    PhysicsWorld world(Vector2(0, 10));
    Body* body = BodyBuilder::CreateBody(world);
    body->AddCollisionBegan([](Fixture*, Fixture*, Contacts::Contact*) { return true; });
    Body* filled = BodyBuilder::CreateRectangle(world, 1, 1, 1);
    Common::FixtureBuilder::AttachCircle(1, 1, filled);
    auto token = filled->AddSeparated([](Fixture*, Fixture*) {});
    // The handler was added while the body had no fixtures, so this later circle does not receive
    // it.
    Common::FixtureBuilder::AttachCircle(2, 1, body);
    EXPECT_FALSE(body->FixtureList()[0]->CollisionBegan.HasHandlers());
    EXPECT_TRUE(filled->FixtureList()[1]->Separated.HasHandlers());
    // One token stands for the handler on the fixtures it was added to.
    filled->RemoveSeparated(token);
    EXPECT_FALSE(filled->FixtureList()[0]->Separated.HasHandlers());

    filled->SetFriction(0.5f);
    filled->FixtureList()[1]->SetFriction(0.3f);
    // The body reports the mean of its fixtures: (0.5 + 0.3) / 2 = 0.4. With no fixtures there is
    // no mean, and the value read is NaN.
    EXPECT_FLOAT_EQ(filled->Friction(), 0.4f);
    EXPECT_TRUE(std::isnan(BodyBuilder::CreateBody(world)->Restitution()));
}

}  // namespace

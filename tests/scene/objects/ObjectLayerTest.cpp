/*
 * Runs an object layer with coins as its test kind, through records, contacts, updates near the
 * view, and editing by keys. Records or a kind chosen from the menu become objects, each with a
 * body in the fixture's physics world. Edit is driven by a set of pressed keys and a grid cursor:
 * one press of space picks an object up and the next one drops it. Changes to bodies are looked at
 * after the world has stepped, so the tests step it between an edit and the check.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/Display/Camera.h"
#include "engine/Display/Screen.h"
#include "framework/core/Exceptions.h"
#include "framework/graphics/Texture2D.h"
#include "framework/host/GameTime.h"
#include "physics/common/BodyBuilder.h"
#include "physics/common/FixtureBuilder.h"
#include "physics/dynamics/Body.h"
#include "physics/dynamics/Fixture.h"
#include "physics/dynamics/PhysicsWorld.h"
#include "scene/Editor/EditorGrid.h"
#include "scene/Objects/ObjectLayer.h"
#include "tests/scene/TestKinds.h"

using Corbel::Framework::Vector2;
using GirderPhysics::Dynamics::PhysicsWorld;
using Quenby::Editor::EditorGrid;
using Quenby::Editor::EditorKeys;
using Quenby::LayerSystem::RecordList;
using Quenby::Objects::LevelObject;
using Quenby::Objects::ObjectLayer;
using SceneTest::Coin;
using SceneTest::Pickups;

namespace {

class ObjectLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Quenby::Display::Screen::SetResolution(480, 320);
        // The kinds must be known before Load, since a record of an unknown kind is skipped
        // without a message.
        layer.RegisterKinds();
    }
    // The cast is unchecked. It holds because Coin is the one kind whose records or menu choice
    // give an object in these tests.
    Coin& At(size_t i) { return static_cast<Coin&>(*layer.Objects()[i]); }

    // Declared before the layer, which takes its address: members are built in this order and
    // destroyed in reverse, so the world outlives the layer.
    PhysicsWorld world{Vector2(0.0f, 23.0f)};
    Pickups layer{&world};
};

}  // namespace

TEST_F(ObjectLayerTest, RecordsMakeObjectsFromTheirKindAndReadBack) {
    testing::internal::CaptureStderr();
    // Records are numbered from 1 in the log. The first and third become objects; the second has
    // an unknown kind; the last three lack a value, lack a position or have a value that is not a
    // number, and each of these is logged.
    layer.Load(nullptr, {"Coin 120,340", "Ghost 0,0", "Coin (10.6,20.4) Worth 2.25 Spin -0.12345", "Coin 5,5 Worth",
                         "Coin", "Coin 5,5 Worth lots"},
               3.0f);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(layer.Objects().size(), 2u);
    EXPECT_EQ(At(0).GetProperty("Worth"), 1.0f);
    EXPECT_EQ(At(0).GetPositionText(), "120,340");
    EXPECT_EQ(At(1).GetTag()->Code, 1);
    // A property the record does not give and the kind does not set by default is an error to
    // read, not zero. Worth, by contrast, reads 1 although the first record leaves it out.
    EXPECT_THROW(At(0).GetProperty("Spin"), Corbel::Framework::KeyNotFoundException);
    EXPECT_NE(log.find("record 4:"), std::string::npos) << log;
    EXPECT_NE(log.find("record 5:"), std::string::npos) << log;
    EXPECT_NE(log.find("record 6:"), std::string::npos) << log;
    EXPECT_EQ(log.find("record 2:"), std::string::npos) << "an unknown kind is skipped quietly";

    EXPECT_FALSE(layer.Save(2.0f).has_value());
    // Saving writes defaults out and rounds: (10.6,20.4) becomes 11,20 and -0.12345 becomes
    // -0.1235. The objects are saved at depth 1 although they were loaded as depth 3.
    EXPECT_EQ(*layer.Save(1.0f), (RecordList{"Coin 120,340 Worth 1", "Coin 11,20 Worth 2.25 Spin -0.1235"}));
    // Nothing of the refused records was left in the world.
    world.Step(1.0f / 60.0f);
    EXPECT_EQ(world.BodyList().size(), 3u);  // the prototype and two coins
}

TEST_F(ObjectLayerTest, ARefusingObjectDisablesOnlyItsFirstContact) {
    layer.Load(nullptr, {"Coin 0,0"}, 1.0f);
    Coin& coin = At(0);
    coin.SetRefusesContacts(true);
    // The first contact counts as a hit and returns false to refuse it. The second returns true
    // and leaves the hit count at 1.
    EXPECT_FALSE(coin.OnCollision(nullptr, nullptr, nullptr));
    EXPECT_TRUE(coin.IsContactRefused());
    EXPECT_TRUE(coin.OnCollision(nullptr, nullptr, nullptr));
    EXPECT_EQ(coin.hits, 1);
    // Clears the hit state but keeps the object, so the reference taken above is still good.
    layer.ClearAll();
    EXPECT_FALSE(coin.IsHit());
    EXPECT_EQ(layer.Objects().size(), 1u);
}

TEST_F(ObjectLayerTest, OnlyObjectsNearTheViewAreUpdated) {
    Quenby::Display::Camera camera(1.0f);
    camera.AddDepths(std::vector<float>{1.0f});
    camera.JumpTo(Vector2(240.0f, 160.0f));
    camera.Update(nullptr, nullptr);
    // The view is (0, 0, 480, 320); a coin's bounds reach 20 from its centre.
    layer.Load(nullptr, {"Coin 650,160", "Coin 750,160"}, 1.0f);
    Corbel::Framework::GameTime time;
    layer.UpdateObjects(time, camera);
    // The first coin's near edge is at 650 - 20 = 630, which is 150 beyond the view's right side
    // at 480, and it is still updated. The second's is at 730, 250 beyond, and it is not.
    EXPECT_EQ(At(0).updates, 1);
    EXPECT_EQ(At(1).updates, 0);
}

TEST_F(ObjectLayerTest, PropertyStepFollowsTheModifierKeys) {
    EditorKeys keys;
    EXPECT_FLOAT_EQ(ObjectLayer::PropertyStep(keys), 0.5f);
    keys.LeftShiftHeld = true;
    EXPECT_FLOAT_EQ(ObjectLayer::PropertyStep(keys), 5.0f);
    // Shift is still held here, so this also shows that Alt wins when both are down.
    keys.LeftAltHeld = true;
    EXPECT_FLOAT_EQ(ObjectLayer::PropertyStep(keys), 0.1f);
}

TEST_F(ObjectLayerTest, APickedUpObjectLeavesTheCollisionsAndComesBackWholeWhereItIsDropped) {
    layer.Load(nullptr, {"Coin 100,100 Worth 1"}, 1.0f);
    world.Step(1.0f / 60.0f);
    EditorGrid grid;
    grid.SetCursorPosition(Vector2(150.0f, 120.0f));
    EditorKeys space;
    space.Space = true;
    layer.Edit(space, grid);
    ASSERT_TRUE(layer.IsDragging());
    // The cursor was 50 across and 20 down from the coin, outside its bounds, yet the coin was
    // picked. The cursor jumps to the object's centre so that the drag starts without moving it.
    EXPECT_EQ(grid.GetCursorPosition(), Vector2(100.0f, 100.0f));
    world.Step(1.0f / 60.0f);
    EXPECT_FALSE(At(0).GetBody()->Enabled());

    grid.SetCursorPosition(Vector2(300.0f, 200.0f));
    EditorKeys right;
    right.Right = true;
    // With no modifier the step is 0.5, so Worth goes from 1 to 1.5. The object is still being
    // dragged during this edit.
    layer.Edit(right, grid);
    EXPECT_FLOAT_EQ(At(0).GetProperty("Worth"), 1.5f);
    layer.Edit(space, grid);
    EXPECT_FALSE(layer.IsDragging());
    world.Step(1.0f / 60.0f);
    EXPECT_TRUE(At(0).GetBody()->InWorld());
    EXPECT_TRUE(At(0).GetBody()->Enabled());
    EXPECT_FALSE(At(0).GetBody()->FixtureList().empty());  // still something to touch
    EXPECT_EQ(At(0).GetPositionText(), "300,200");

    // Deleted while dragged, the body still leaves the world.
    layer.Edit(space, grid);
    ASSERT_TRUE(layer.IsDragging());
    // Taken before the removal, because At(0) has no object to return afterwards.
    auto* body = At(0).GetBody();
    EXPECT_TRUE(layer.RemoveObject(&At(0)));
    world.Step(1.0f / 60.0f);
    EXPECT_FALSE(body->InWorld());
}

TEST_F(ObjectLayerTest, ANewObjectDroppedFromTheKindMenuStillRefusesItsFirstContact) {
    // Choosing a kind makes the object and starts dragging it at once, so the single press of
    // space below drops it.
    layer.OnKindChosen("Coin");
    ASSERT_TRUE(layer.IsDragging());
    EditorGrid grid;
    EditorKeys space;
    space.Space = true;
    layer.Edit(space, grid);
    ASSERT_FALSE(layer.IsDragging());

    Coin& coin = At(0);
    coin.SetRefusesContacts(true);
    ASSERT_FALSE(coin.GetBody()->FixtureList().empty());
    auto* fixture = coin.GetBody()->FixtureList().front();
    // Exactly one handler must be attached after the drop. None would let contacts pass unnoticed,
    // and two would count each contact twice.
    EXPECT_EQ(fixture->CollisionBegan.Count(), 1u);
    // Raised through the fixture, not by calling the coin, to show that the handler really leads
    // to it and that its refusal comes back.
    EXPECT_FALSE(fixture->CollisionBegan.Raise(fixture, fixture, nullptr));
    EXPECT_EQ(coin.hits, 1);
}

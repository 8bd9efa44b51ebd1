// The level editor driven by scripted key presses over a real level: terrain points moved and inserted, a
// piece mirrored, assets stamped, flipped and removed, a depth typed; a commit saves the level into the
// Documents folder, and a fresh set of layers loads it from there with the terrain where it was put.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "../SceneContent.h"
#include "engine/Display/Camera.h"
#include "engine/Input/InputState.h"
#include "engine/Utilities/GameClock.h"
#include "framework/input/KeyboardState.h"
#include "physics/dynamics/PhysicsWorld.h"
#include "platform/host/Folders.h"
#include "scene/AssetSystem/AssetLayer.h"
#include "scene/Editor/EditedLevels.h"
#include "scene/Editor/LevelEditor.h"
#include "scene/LayerSystem/LayerManager.h"
#include "scene/LayerSystem/LevelFile.h"
#include "scene/TerrainSystem/TerrainLayer.h"
#include "tests/scene/TestKinds.h"

namespace {

namespace fs = std::filesystem;
using Corbel::Framework::Vector2;
using Corbel::Framework::Input::Keyboard;
using Corbel::Framework::Input::Keys;
using Quenby::AssetSystem::Asset;
using Quenby::AssetSystem::AssetLayer;
using Quenby::Editor::EditedLevels;
using Quenby::Editor::LevelEditor;
using Quenby::LayerSystem::LayerManager;
using Quenby::TerrainSystem::TerrainLayer;
using GirderPhysics::Dynamics::PhysicsWorld;

// Relative on purpose: the same path names the level under the content root and its edited copy
// under the Documents folder.
constexpr const char* LevelPath = "Levels/edit";

// Binary, so that files are compared byte for byte. A file that can't be opened reads as empty
// text.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One screen's worth of layers over a level, with the editor on top.
struct Scene {
    // With items, a third layer of level objects; with no path, nothing loaded yet.
    explicit Scene(Quenby::Content::ContentCache& cache, const std::string& path, bool withItems = false)
        : camera(1.0f), manager(&camera), world(Vector2(0.0f, 23.0f)) {
        assets = std::make_shared<AssetLayer>("scenery");
        terrain = std::make_shared<TerrainLayer>(&world);
        manager.AddLayer(assets);
        manager.AddLayer(terrain);
        if (withItems) {
            items = std::make_shared<SceneTest::Pickups>(&world);
            // The kinds have to be known before a level is loaded into the layer and before the
            // editor shows its menu of them.
            items->RegisterKinds();
            manager.AddLayer(items);
        }
        // An empty path leaves the manager without a level, for a test that picks and loads one
        // itself.
        if (!path.empty()) manager.LoadLevel(&cache, path);
        // The words the editor sends out are collected in order, so a test can see when editing
        // starts and ends.
        editor = std::make_unique<LevelEditor>([this](const std::string& word) { words.push_back(word); }, manager);
        // The order of registration is the order in the layer menu: 0 assets, 1 terrain, 2 level
        // items. ChooseLayer counts on it.
        editor->RegisterLayer(assets);
        editor->RegisterLayer(terrain);
        if (items) editor->RegisterLayer(items);
        editor->LoadContent(cache);
    }
    // The editor goes first, as it refers to the manager and the layers. The manager is then
    // emptied by hand: it is declared before the world and so outlives it, and would otherwise
    // still hold layers whose bodies belong to a world already destroyed.
    ~Scene() {
        editor.reset();
        manager.Clear();
        items.reset();
        terrain.reset();
        assets.reset();
    }

    Quenby::Display::Camera camera;
    LayerManager manager;
    PhysicsWorld world;
    std::shared_ptr<AssetLayer> assets;
    std::shared_ptr<TerrainLayer> terrain;
    std::shared_ptr<SceneTest::Pickups> items;
    std::unique_ptr<LevelEditor> editor;
    // Filled by the editor's callback, start and end words alike.
    std::vector<std::string> words;
};

class LevelEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Quenby::Display::Camera::ParallaxAxes = 0;
        content.Open();
        const fs::path level = fs::path(content.root) / LevelPath;
        fs::create_directories(level);
        // Two square pieces at depth 1, 400 and 300 on a side, in a file whose revision is 3.
        // Tests reach them by their centres, (200, 200) and (1150, 150).
        std::ofstream(level / "terrain.xml") << "<level><info version=\"3\"/><depth value=\"1\">\n"
                                                "0 (1,1) (0,0) (400,0) (400,400) (0,400) types 0\n"
                                                "0 (1,1) (1000,0) (1300,0) (1300,300) (1000,300) types 0\n"
                                                "</depth></level>\n";
        // One asset at depth 1 and one at depth 3; the second lets a test see that a depth it left
        // alone survives a save.
        std::ofstream(level / "assets.xml") << "<level><info version=\"1\"/><depth value=\"1\">\nfile Engine/marker_large\n"
                                               "100 -100 1 0 0\n</depth><depth value=\"3\">\nfile Engine/marker_small\n"
                                               "50 50 1 0 0\n</depth></level>\n";
        // Kept so that TearDown can leave the content folder before the fixture's destructor
        // removes it.
        previous = fs::current_path();
        fs::current_path(content.root);
        documents = fs::path(content.root) / "Documents";
        ::Platform::Folders::SetDocuments(documents.string());
        // A fixed frame time makes the cursor travel the same distance on each run.
        clock.SetElapsedSeconds(1.0f / 60.0f);
        // A static hook that captures this fixture, so TearDown has to clear it before the fixture
        // is gone.
        LevelEditor::CursorStick = [this](const Quenby::Input::InputState&) { return stick; };
    }
    void TearDown() override {
        // The keyboard is static as well: a key left down would still be down in the next test.
        for (Keys key : held) Keyboard::SetKeyState(key, false);
        LevelEditor::CursorStick = nullptr;
        ::Platform::Folders::SetDocuments("");
        fs::current_path(previous);
    }

    // One frame with these keys down.
    void Frame(Scene& scene, std::vector<Keys> down = {}) {
        // A key down in both frames stays held: released and pressed again, it would be a new press.
        for (Keys key : held)
            if (std::find(down.begin(), down.end(), key) == down.end()) Keyboard::SetKeyState(key, false);
        for (Keys key : down) Keyboard::SetKeyState(key, true);
        held = down;
        // The order matters: the keys are set first, the input then takes them in, and the editor
        // acts on that input within the same frame.
        input.Update(clock);
        scene.editor->Update(clock, input, scene.camera);
    }
    // Two frames, one with the key down and one with it up, so that a second Press of the same key
    // counts as a new press.
    void Press(Scene& scene, Keys key) {
        Frame(scene, {key});
        Frame(scene);
    }
    // Moves the cursor with the stick for some frames; the cursor ends where it is after them.
    void Move(Scene& scene, Vector2 direction, int frames) {
        stick = direction;
        // No keys are passed, so all of them are up while the cursor moves.
        for (int i = 0; i < frames; ++i) Frame(scene);
        stick = Vector2(0.0f, 0.0f);
    }
    // Goes through the menu as a user would, whichever layer was chosen before. A failed assertion
    // here returns from this helper only, not from the test that called it.
    void ChooseLayer(Scene& scene, int downs) {
        Press(scene, Keys::E);
        ASSERT_TRUE(scene.editor->LayerMenu().Active);
        // The menu may open on another entry, so the count of downs is made to start from the
        // first.
        scene.editor->LayerMenu().SelectedIndex = 0;
        for (int i = 0; i < downs; ++i) Press(scene, Keys::Down);
        Press(scene, Keys::Enter);
        ASSERT_FALSE(scene.editor->LayerMenu().Active);
    }

    SceneTest::SceneContent content{960, 640, "editor"};
    fs::path previous, documents;
    Quenby::Input::InputState input{nullptr};
    Quenby::Utilities::GameClock clock;
    // The keys that were down in the last frame; the next one compares them with its own to
    // release only what was let go.
    std::vector<Keys> held;
    Vector2 stick{0.0f, 0.0f};
};

TEST_F(LevelEditorTest, EAndEAgainWithoutChangesLeavesAtOnce) {
    Scene scene(*content.cache, LevelPath);
    scene.camera.JumpTo(Vector2(300.0f, 200.0f));
    Press(scene, Keys::E);
    EXPECT_TRUE(scene.editor->IsEditing());
    EXPECT_TRUE(scene.editor->LayerMenu().Active);
    // The cursor begins at the middle of what the camera shows, which is why the camera was moved
    // away from the origin first.
    EXPECT_EQ(scene.editor->GetCursorPosition(), scene.camera.GetPosition());
    EXPECT_EQ(scene.assets->GetCurrentDepth(), 1.0f);
    Press(scene, Keys::E);
    EXPECT_FALSE(scene.editor->IsEditing());
    // Exactly one start and one end: with no change made there is no question in between.
    EXPECT_EQ(scene.words, (std::vector<std::string>{LevelEditor::StartWord, LevelEditor::EndWord}));
}

// E pressed and released between two updates, as a quick tap on a slow frame.
TEST_F(LevelEditorTest, ATapOfEInsideOneUpdateOpensTheEditor) {
    Scene scene(*content.cache, LevelPath);
    // The key is already up when the only update comes, so looking at its state then would miss
    // the tap; the press itself has to be remembered until the input reads it.
    Keyboard::SetKeyState(Keys::E, true);
    Keyboard::SetKeyState(Keys::E, false);
    Frame(scene);
    EXPECT_TRUE(scene.editor->IsEditing());
    EXPECT_TRUE(scene.editor->LayerMenu().Active);
}

TEST_F(LevelEditorTest, AnsweringNoKeepsTheRevisionAndStillEndsTheEditing) {
    Scene scene(*content.cache, LevelPath);
    ChooseLayer(scene, 1);  // terrain
    scene.editor->Grid().SetCursorPosition(Vector2(1150.0f, 150.0f));  // the second piece's centre
    // A frame without keys lets the layer find what lies under the new cursor place before a key
    // acts on it. The other tests do the same after placing the cursor.
    Frame(scene);
    Press(scene, Keys::Delete);
    ASSERT_EQ(scene.terrain->Pieces().size(), 1u);
    // Read after the deletion, so the later comparison shows only what the answer No does.
    const int revision = scene.manager.GetRevision(scene.terrain.get());
    Press(scene, Keys::E);
    Press(scene, Keys::E);  // leaving with a modified layer asks first
    ASSERT_TRUE(scene.editor->ConfirmPanel().Active);
    // The panel opens on Yes; one step down reaches No.
    Press(scene, Keys::Down);
    Press(scene, Keys::Enter);  // No
    EXPECT_FALSE(scene.editor->IsEditing());
    EXPECT_EQ(scene.manager.GetRevision(scene.terrain.get()), revision);
    // No leaves the change in memory and writes nothing; the layer still counts as modified.
    EXPECT_TRUE(scene.terrain->IsModified());
    EXPECT_EQ(scene.words.back(), LevelEditor::EndWord);  // the screen gets its camera back
    EXPECT_FALSE(fs::exists(documents / LevelPath));
}

TEST_F(LevelEditorTest, ATypedDepthIsAddedAndBadTextKeepsTheBoxOpen) {
    Scene scene(*content.cache, LevelPath);
    ChooseLayer(scene, 0);  // assets
    Press(scene, Keys::I);
    ASSERT_TRUE(scene.editor->DepthBox().IsActive());
    for (Keys key : {Keys::D2, Keys::OemPeriod, Keys::OemPeriod}) Press(scene, key);
    Press(scene, Keys::Enter);
    // Text that is no number, "2..", isn't taken, and it stays in the box to be corrected.
    EXPECT_TRUE(scene.editor->DepthBox().IsActive());
    EXPECT_EQ(scene.editor->DepthBox().GetText(), "2..");
    // Takes off the last period, leaving "2.", so the 5 makes it "2.5".
    Press(scene, Keys::Back);
    Press(scene, Keys::D5);
    Press(scene, Keys::Enter);
    EXPECT_FALSE(scene.editor->DepthBox().IsActive());
    // A depth the level lacked is created, and becomes the working depth of both the editor and
    // the layer.
    EXPECT_TRUE(scene.manager.HasDepth(2.5f));
    EXPECT_EQ(scene.editor->GetWorkingDepth(), 2.5f);
    EXPECT_EQ(scene.assets->GetCurrentDepth(), 2.5f);
    // The depths are now 1, 2.5 and 3, so one step down from 2.5 lands on 1.
    Press(scene, Keys::OemMinus);  // towards smaller depths: 1
    EXPECT_EQ(scene.editor->GetWorkingDepth(), 1.0f);
}

TEST_F(LevelEditorTest, AnEditedLevelIsSavedAndLoadsBackWhereItWasPut) {
    // Declared outside the block, because the scene that made the edits is destroyed before the
    // level is loaded again.
    std::vector<Vector2> movedPiece;
    size_t assetCount = 0;
    {
        Scene scene(*content.cache, LevelPath);
        ChooseLayer(scene, 1);  // terrain
        TerrainLayer& terrain = *scene.terrain;

        // Move the corner (400, 0) of the first piece.
        scene.editor->Grid().SetCursorPosition(Vector2(390.0f, 5.0f));
        // The cursor is near the corner, not on it; taking the point then moves the cursor onto
        // (400, 0) exactly.
        Frame(scene);
        Press(scene, Keys::Space);
        ASSERT_TRUE(terrain.IsCarrying());
        EXPECT_EQ(scene.editor->GetCursorPosition(), Vector2(400.0f, 0.0f));
        Move(scene, Vector2(1.0f, 0.0f), 20);
        // Taken before the drop, since this is where the point has to stay and, later, be loaded.
        const Vector2 dropped = scene.editor->GetCursorPosition();
        EXPECT_GT(dropped.X, 450.0f);
        Press(scene, Keys::Space);
        ASSERT_FALSE(terrain.IsCarrying());

        // Insert a point beside the moved corner and pull it up (pulled down, the outline would cross itself).
        Frame(scene);
        // The cursor hasn't moved since the drop, so this takes the same corner again; the next
        // key adds a point beside it and carries that one instead.
        Press(scene, Keys::Space);
        Press(scene, Keys::OemPlus);
        Move(scene, Vector2(0.0f, -1.0f), 15);
        const Vector2 inserted = scene.editor->GetCursorPosition();
        Press(scene, Keys::Space);

        // Mirror the second piece, taken by its centre.
        const auto* second = terrain.Pieces()[0]->Centre.X > 900.0f ? terrain.Pieces()[0].get() : terrain.Pieces()[1].get();
        // Putting a piece back moves it to the end of the list, so the one wanted was found by its
        // centre and not by its index.
        scene.editor->Grid().SetCursorPosition(second->Centre);
        Frame(scene);
        Press(scene, Keys::Space);
        ASSERT_TRUE(terrain.IsWholePiece());
        // Pulls one corner from 1300 to 1400, in the control points and the outline alike, to make
        // the piece lopsided. It now spans 1000 to 1400, which puts the mirror line at 1200.
        terrain.SelectedPiece->ControlPoints[1] = terrain.SelectedPiece->Outline[1] = Vector2(1400.0f, 0.0f);
        Press(scene, Keys::J);
        Press(scene, Keys::Space);

        ASSERT_EQ(terrain.Pieces().size(), 2u);
        const auto& first = *terrain.Pieces()[0];
        const auto& mirrored = *terrain.Pieces()[1];  // put back last
        // Four corners and the inserted point, which stands at index 1, just before the moved
        // corner at 2.
        ASSERT_EQ(first.ControlPoints.Count(), 5);
        EXPECT_EQ(first.ControlPoints[1], inserted);
        EXPECT_EQ(first.ControlPoints[2], dropped);
        EXPECT_EQ(mirrored.ControlPoints[1], Vector2(1000.0f, 0.0f));  // x' = 2 * 1200 - 1400
        EXPECT_EQ(mirrored.ControlPoints[0], Vector2(1400.0f, 0.0f));
        // A copy, because the piece goes away with the scene at the end of the block.
        movedPiece.assign(first.ControlPoints.begin(), first.ControlPoints.end());

        // Assets: pick up the one at (100, -100), flip it, stamp a row, then remove one copy.
        ChooseLayer(scene, 0);
        scene.editor->Grid().SetCursorPosition(Vector2(100.0f, -100.0f));
        Frame(scene);
        ASSERT_TRUE(scene.assets->Hovered);
        Press(scene, Keys::Space);
        ASSERT_TRUE(scene.assets->Selected);
        Press(scene, Keys::F);
        // F only turns the picture over; the asset stays in the hand.
        EXPECT_EQ(scene.assets->Selected->Effects, 1);
        const int added = scene.assets->AddedCount;
        const Vector2 held = scene.assets->Selected->Position;
        const float width = static_cast<float>(scene.assets->Selected->Texture->Width());
        Press(scene, Keys::J);
        // The held asset was taken out of the tree, so eleven go in: itself and ten copies.
        EXPECT_EQ(scene.assets->AddedCount, added + 11);
        ASSERT_EQ(scene.assets->TreeAt(1.0f)->Count(), 11);
        {
            // The held asset and ten copies to its right, one texture width apart.
            std::vector<Asset*> all;
            scene.assets->TreeAt(1.0f)->CollectAll(all);
            std::vector<float> xs;
            for (const Asset* a : all) {
                EXPECT_EQ(a->Position.Y, held.Y);
                xs.push_back(a->Position.X);
            }
            // The tree gives its assets in the order of its nodes, so they are sorted before the
            // gaps are checked.
            std::sort(xs.begin(), xs.end());
            for (int i = 0; i < 11; ++i) EXPECT_EQ(xs[static_cast<size_t>(i)], held.X + static_cast<float>(i) * width) << i;
        }
        // The picture is 10 wide, so the copies stand about 110, 120 and so on up to 200, and 150
        // falls in the middle of the row.
        scene.editor->Grid().SetCursorPosition(Vector2(150.0f, -100.0f));
        Frame(scene);
        ASSERT_TRUE(scene.assets->Hovered);
        EXPECT_NEAR(scene.assets->Hovered->Position.X, 150.0f, 10.0f);  // a copy, not the one held before
        Press(scene, Keys::Delete);
        // One of the eleven is gone; the loaded level has to show the same ten.
        assetCount = static_cast<size_t>(scene.assets->TreeAt(1.0f)->Count());
        EXPECT_EQ(assetCount, 10u);

        Press(scene, Keys::D0);  // commit: nothing is saved without a handler
        EXPECT_FALSE(fs::exists(documents / LevelPath));
        // Set only now, after the commit above has shown that the folder stays empty without it.
        scene.editor->CommitHandler = [&] { ASSERT_TRUE(EditedLevels::Save(scene.manager, LevelPath)); };
        // A commit clears the modified flags even when no handler was there to write anything.
        EXPECT_FALSE(scene.terrain->IsModified());
        Press(scene, Keys::E);
        Press(scene, Keys::E);  // nothing modified since the commit: leaves at once
        EXPECT_FALSE(scene.editor->IsEditing());
        // Marked by hand, since the commit before left nothing modified. The save that follows
        // writes the file of every layer, the assets too.
        scene.terrain->SetModified(true);
        scene.editor->Commit();
    }
    ASSERT_TRUE(fs::is_regular_file(documents / LevelPath / "terrain.xml"));
    ASSERT_TRUE(fs::is_regular_file(documents / LevelPath / "assets.xml"));
    // The bundle's level is untouched.
    std::ifstream original(fs::path(content.root) / LevelPath / "terrain.xml");
    EXPECT_NE(std::string(std::istreambuf_iterator<char>(original), {}).find("(400,0)"), std::string::npos);

    Scene probe(*content.cache, LevelPath);
    // Resolve looks at the manager's layers to know which files a copy must have, hence a scene
    // with the same layers.
    const std::string resolved = EditedLevels::Resolve(LevelPath, probe.manager);
    EXPECT_EQ(resolved, (documents / LevelPath).string());
    Scene again(*content.cache, resolved);
    ASSERT_EQ(again.terrain->Pieces().size(), 2u);
    const auto& loaded = *again.terrain->Pieces()[0];
    ASSERT_EQ(static_cast<size_t>(loaded.ControlPoints.Count()), movedPiece.size());
    for (size_t i = 0; i < movedPiece.size(); ++i) {
        // The file holds whole coordinates, so a point such as 473.4 comes back as 473.
        EXPECT_NEAR(loaded.ControlPoints[i].X, std::nearbyint(movedPiece[i].X), 0.5f) << i;
        EXPECT_NEAR(loaded.ControlPoints[i].Y, std::nearbyint(movedPiece[i].Y), 0.5f) << i;
    }
    EXPECT_FALSE(loaded.Bodies.empty());
    // A depth without assets may have no tree at all, so the pointer is checked before use.
    ASSERT_NE(again.assets->TreeAt(1.0f), nullptr);
    EXPECT_EQ(static_cast<size_t>(again.assets->TreeAt(1.0f)->Count()), assetCount);
    ASSERT_NE(again.assets->TreeAt(3.0f), nullptr);
    // This depth was never edited, but is written and read back with the rest.
    EXPECT_EQ(again.assets->TreeAt(3.0f)->Count(), 1);
    // The file began at 3, and each commit adds one: the one without a handler makes 4, the last
    // one 5.
    EXPECT_EQ(again.manager.GetRevision(again.terrain.get()), 5);
}

TEST_F(LevelEditorTest, ALevelPathCannotLeaveTheDocumentsFolder) {
    EXPECT_THROW(EditedLevels::PathFor("/etc/levels"), Corbel::Framework::ArgumentException);
    // Two steps up from a single folder would end outside; an absolute path is refused as well.
    EXPECT_THROW(EditedLevels::PathFor("Levels/../../x"), Corbel::Framework::ArgumentException);
    Scene scene(*content.cache, LevelPath);
    // Without an edited copy the path comes back as it was given.
    EXPECT_EQ(EditedLevels::Resolve("Levels/none-such", scene.manager), "Levels/none-such");
}

// What is held when a commit comes (0, or Yes when leaving) goes back in first and is saved; picking up
// alone is a change, so leaving asks.
TEST_F(LevelEditorTest, ACommitPutsBackWhatIsHeldAndPickingUpIsAChange) {
    // Each kind of held thing is tried with both ways to commit; layer is the number of downs in
    // the layer menu.
    struct Case {
        const char* name;
        int layer;
        Vector2 at;
        bool viaYes;
    };
    for (const Case& c : {Case{"terrain piece, 0", 1, Vector2(1150.0f, 150.0f), false},
                          Case{"terrain piece, Yes", 1, Vector2(1150.0f, 150.0f), true},
                          Case{"sprite, 0", 0, Vector2(100.0f, -100.0f), false},
                          Case{"sprite, Yes", 0, Vector2(100.0f, -100.0f), true}}) {
        SCOPED_TRACE(c.name);
        // The copy saved by the case before would otherwise be found when this one is resolved.
        fs::remove_all(documents);
        {
            Scene scene(*content.cache, LevelPath);
            scene.editor->CommitHandler = [&] { EXPECT_TRUE(EditedLevels::Save(scene.manager, LevelPath)); };
            ChooseLayer(scene, c.layer);
            scene.editor->Grid().SetCursorPosition(c.at);
            Frame(scene);
            Press(scene, Keys::Space);
            ASSERT_TRUE(c.layer == 1 ? scene.terrain->IsCarrying() : scene.assets->Selected != nullptr);
            // Nothing has been moved yet: taking the thing out of its layer is the change.
            EXPECT_TRUE(scene.manager.AnyLayerModified());
            if (c.viaYes) {
                Press(scene, Keys::E);
                Press(scene, Keys::E);
                ASSERT_TRUE(scene.editor->ConfirmPanel().Active);
                // Yes is already chosen when the panel opens, so Enter is enough.
                Press(scene, Keys::Enter);  // Yes
                EXPECT_FALSE(scene.editor->IsEditing());
            } else {
                Press(scene, Keys::D0);
                // The key commits and stays in the editor, while Yes commits and leaves it.
                EXPECT_TRUE(scene.editor->IsEditing());
            }
            EXPECT_FALSE(scene.terrain->IsCarrying());
            EXPECT_FALSE(scene.assets->Selected);
            // Counts what went back: both pieces and the single asset of this depth, with nothing
            // lost and nothing doubled.
            EXPECT_EQ(scene.terrain->Pieces().size(), 2u);
            EXPECT_EQ(scene.assets->TreeAt(1.0f)->Count(), 1);
        }
        std::string resolved;
        {
            Scene probe(*content.cache, LevelPath);
            resolved = EditedLevels::Resolve(LevelPath, probe.manager);
        }
        Scene again(*content.cache, resolved);
        // The level's name is its path in the Documents folder, which shows that the copy was
        // loaded and not the original.
        EXPECT_EQ(again.manager.GetLevelName(), (documents / LevelPath).string());
        EXPECT_EQ(again.terrain->Pieces().size(), 2u);
        ASSERT_NE(again.assets->TreeAt(1.0f), nullptr);
        EXPECT_EQ(again.assets->TreeAt(1.0f)->Count(), 1);
    }
}

// A terrain file without pieces does not load, and with it the whole level would be lost: such a commit is
// refused with a notice, writes nothing and keeps the editor open.
TEST_F(LevelEditorTest, ACommitWithEveryTerrainPieceDeletedIsRefused) {
    Scene scene(*content.cache, LevelPath);
    bool handled = false;
    scene.editor->CommitHandler = [&] { handled = true; };
    ChooseLayer(scene, 1);
    // The centres of the two squares, so that each Delete takes one whole piece.
    for (Vector2 at : {Vector2(200.0f, 200.0f), Vector2(1150.0f, 150.0f)}) {
        scene.editor->Grid().SetCursorPosition(at);
        Frame(scene);
        Press(scene, Keys::Delete);
    }
    ASSERT_TRUE(scene.terrain->Pieces().empty());
    // Taken before the commit: a refused one must not raise it.
    const int revision = scene.manager.GetRevision(scene.terrain.get());
    testing::internal::CaptureStderr();
    Press(scene, Keys::D0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(LevelEditor::NotCommittedLabel), std::string::npos);
    EXPECT_FALSE(handled);
    // A search from the end limited to index 0 finds the label only at the very start, so this
    // asks whether the notice begins with it.
    EXPECT_EQ(scene.editor->GetNotice().rfind(LevelEditor::NotCommittedLabel, 0), 0u) << scene.editor->GetNotice();
    EXPECT_EQ(scene.manager.GetRevision(scene.terrain.get()), revision);
    EXPECT_TRUE(scene.terrain->IsModified());

    Press(scene, Keys::E);
    Press(scene, Keys::E);
    ASSERT_TRUE(scene.editor->ConfirmPanel().Active);
    Press(scene, Keys::Enter);  // Yes: refused, still editing with the notice
    EXPECT_FALSE(handled);
    EXPECT_TRUE(scene.editor->IsEditing());
    EXPECT_FALSE(scene.editor->ConfirmPanel().Active);
    EXPECT_FALSE(scene.editor->GetNotice().empty());

    // The writer refuses it as well, and the level on disk stays what loads.
    testing::internal::CaptureStderr();
    // Called directly, without the editor's own check in front. The capture around it only keeps
    // the expected message out of the test output.
    EXPECT_FALSE(EditedLevels::Save(scene.manager, LevelPath));
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(fs::exists(documents / LevelPath));

    // The refused Yes left the editor open and the layer modified, so leaving asks again. No is
    // the way out, and it takes the notice with it.
    Press(scene, Keys::E);
    Press(scene, Keys::E);
    Press(scene, Keys::Down);
    Press(scene, Keys::Enter);  // No
    EXPECT_FALSE(scene.editor->IsEditing());
    EXPECT_TRUE(scene.editor->GetNotice().empty());
}

// A screen without terrain (the title and the other front-end screens) reads back what its commit saved.
TEST_F(LevelEditorTest, ALevelWithoutTerrainIsReadBackFromItsEditedCopy) {
    auto assetsOnly = [&](const std::string& path, std::shared_ptr<AssetLayer>& assets, LayerManager& manager) {
        assets = std::make_shared<AssetLayer>("scenery");
        manager.AddLayer(assets);
        manager.LoadLevel(content.cache.get(), path);
    };
    Quenby::Display::Camera camera(1.0f);
    {
        LayerManager manager(&camera);
        std::shared_ptr<AssetLayer> assets;
        assetsOnly(LevelPath, assets, manager);
        ASSERT_EQ(assets->TreeAt(1.0f)->Count(), 1);
        // No editor is involved here, so the layer is marked as modified by hand.
        assets->ClearDepth(1.0f);
        assets->SetModified(true);
        ASSERT_TRUE(EditedLevels::Save(manager, LevelPath));
        manager.Clear();
    }
    // No terrain layer, no terrain file: for such a screen a copy with only its assets is
    // complete.
    ASSERT_FALSE(fs::exists(documents / LevelPath / "terrain.xml"));
    LayerManager manager(&camera);
    std::shared_ptr<AssetLayer> assets = std::make_shared<AssetLayer>("scenery");
    manager.AddLayer(assets);
    // The layer is added before the question is asked, since the answer depends on it, and the
    // level is loaded only afterwards.
    const std::string resolved = EditedLevels::Resolve(LevelPath, manager);
    EXPECT_EQ(resolved, (documents / LevelPath).string());
    manager.LoadLevel(content.cache.get(), resolved);
    // An emptied depth may come back either without a tree or with an empty one; both are right.
    EXPECT_TRUE(assets->TreeAt(1.0f) == nullptr || assets->TreeAt(1.0f)->Count() == 0);
    ASSERT_NE(assets->TreeAt(3.0f), nullptr);
    EXPECT_EQ(assets->TreeAt(3.0f)->Count(), 1);
    // A screen with a layer whose file the copy lacks keeps the bundle's level.
    Scene withTerrain(*content.cache, LevelPath);
    // The same copy, asked about by a manager that also has terrain, is incomplete, so the given
    // path comes back.
    EXPECT_EQ(EditedLevels::Resolve(LevelPath, withTerrain.manager), LevelPath);
    manager.Clear();
}

// A commit writes over a layer file only when it is what the layers hold; whatever else is in its place (another
// kind of XML, damage in a copy the game did not load because a file beside it is missing, a whole layer of such a
// copy) is named and kept aside first, as it was, once; a second commit keeps nothing more aside.
TEST_F(LevelEditorTest, ACommitKeepsAsideWhatIsInALayerFilesPlaceAndIsNotALayerTheGameLoaded) {
    const std::string terrain = ReadText(fs::path(content.root) / LevelPath / "terrain.xml");
    const std::string assets = ReadText(fs::path(content.root) / LevelPath / "assets.xml");
    // A fixed seed, so the noise holds the same bytes on each run.
    std::mt19937 random(85);
    std::string noise(600, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    // The closing tags and the last line break take 17 characters, so cutting 20 leaves both
    // elements open in the middle of an asset's record.
    const std::string trip = "<trip><day>Rome</day></trip>", cut = assets.substr(0, assets.size() - 20);
    using Text = std::optional<std::string>;  // none: no file
    // What lies in the Documents folder beforehand, what must have been set aside afterwards, and
    // whether the copy itself is loaded. With one bad file both are set aside, since the sound one
    // beside it wasn't loaded either.
    struct Case {
        const char* name;
        Text assetsText, terrainText;
        std::set<std::string> asides;  // the files kept aside, each as it was
        bool loadsTheCopy;
    };
    for (const Case& c : {Case{"another root element, both files there", trip, terrain, {"assets.xml", "terrain.xml"}, false},
                          Case{"another root element in the terrain's place", assets, trip, {"terrain.xml", "assets.xml"}, false},
                          Case{"random bytes, the terrain missing", noise, std::nullopt, {"assets.xml"}, false},
                          Case{"cut short, the terrain missing", cut, std::nullopt, {"assets.xml"}, false},
                          Case{"a whole layer, the terrain missing", assets, std::nullopt, {"assets.xml"}, false},
                          Case{"the edited copy, whole", assets, terrain, {}, true}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(documents);
        const fs::path edited = documents / LevelPath;
        fs::create_directories(edited);
        // The exact bytes put on disk, compared later with what was kept aside.
        std::map<std::string, std::string> before;
        if (c.assetsText) before["assets.xml"] = *c.assetsText;
        if (c.terrainText) before["terrain.xml"] = *c.terrainText;
        for (const auto& [name, text] : before) std::ofstream(edited / name, std::ios::binary) << text;

        testing::internal::CaptureStderr();
        {
            // A screen's road: the edited copy when it is whole, else (or when it fails to load) the bundle's level.
            Scene scene(*content.cache, "");
            try {
                // A copy that lacks a layer's file resolves to the original level and loads
                // without an exception; a copy with all its files but the wrong content throws
                // here.
                scene.manager.LoadLevel(content.cache.get(), EditedLevels::Resolve(LevelPath, scene.manager));
            } catch (const Corbel::Framework::Exception& e) {
                EditedLevels::KeepAsideRefused(LevelPath, scene.manager, e.what());
                // The failed load may have filled some of the layers and depths, so both are
                // emptied before the original level goes in.
                scene.manager.ClearAllLayers();
                scene.manager.SetDepths({});
                scene.manager.LoadLevel(content.cache.get(), LevelPath);
            }
            EXPECT_EQ(scene.manager.GetLevelName(), c.loadsTheCopy ? edited.string() : std::string(LevelPath));
            scene.terrain->SetModified(true);
            // The first save meets the foreign files and moves them; the second meets the files
            // just written, which are what the layers hold, and must leave them in place.
            EXPECT_TRUE(EditedLevels::Save(scene.manager, LevelPath));
            EXPECT_TRUE(EditedLevels::Save(scene.manager, LevelPath));
        }
        const std::string said = testing::internal::GetCapturedStderr();
        std::set<std::string> kept, expected;
        for (const auto& entry : fs::directory_iterator(edited))
            if (entry.path().filename().string().find(".damaged") != std::string::npos) kept.insert(entry.path().filename());
        for (const std::string& name : c.asides) expected.insert(name + ".damaged");
        // Compared as sets, so a file kept aside without reason fails the case as much as one that
        // is missing.
        EXPECT_EQ(kept, expected) << said;
        for (const std::string& name : c.asides) {
            const std::string file = (edited / name).string();
            EXPECT_EQ(ReadText(file + ".damaged"), before[name]) << name;
            EXPECT_NE(said.find("'" + file + "'"), std::string::npos) << said;
            EXPECT_NE(said.find("kept aside as '" + file + ".damaged'"), std::string::npos) << said;
        }
        // Refusal gives the reason a text is no layer file; an empty one means it is accepted.
        for (const char* name : {"assets.xml", "terrain.xml"})
            EXPECT_TRUE(Quenby::LayerSystem::LevelFile::Refusal(ReadText(edited / name)).empty()) << name;
        Scene probe(*content.cache, LevelPath);
        // Whatever the copy was like at the start, after the save it is whole and is chosen.
        EXPECT_EQ(EditedLevels::Resolve(LevelPath, probe.manager), edited.string());
    }
}

}  // namespace

namespace {

TEST_F(LevelEditorTest, KeptTemplatesAreAppendedToTheirFileInTheDocumentsFolder) {
    Scene scene(*content.cache, LevelPath);
    const fs::path file = Quenby::TerrainSystem::TerrainPalette::TemplatePath();
    // Asks whether the path begins with the Documents folder.
    EXPECT_EQ(file.string().rfind(documents.string(), 0), 0u);
    fs::create_directories(file.parent_path());
    // Written after the scene was made, so the palette doesn't count this line; it is there to
    // show that saving adds to the file and doesn't replace it.
    std::ofstream(file) << "0 (1,1) (0,0) (1,0) (0,1) types 0\n";  // kept by an earlier session
    auto& palette = scene.terrain->Palette();
    for (const auto& piece : scene.terrain->Pieces()) EXPECT_TRUE(palette.SaveTemplates(piece.get()));
    EXPECT_EQ(palette.TemplateCount(), 2u);
    EXPECT_TRUE(palette.HasEntry("1"));
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // The earlier line and one for each of the two pieces, in the order they were kept.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "0 (1,1) (0,0) (1,0) (0,1) types 0");
    EXPECT_EQ(lines[1], scene.terrain->Pieces()[0]->ToTemplateString());
    // A template chosen from the palette is carried at the cursor.
    ChooseLayer(scene, 1);
    scene.editor->Grid().SetCursorPosition(Vector2(3000.0f, 0.0f));
    Frame(scene);
    // Called directly, as the choice in the palette's menu would. The cursor stands well away from
    // both pieces, so what is carried can only be the template.
    scene.terrain->OnTemplateChosen("1");
    EXPECT_TRUE(scene.terrain->IsCarrying());
    EXPECT_EQ(scene.terrain->SelectedPiece->Centre, Vector2(3000.0f, 0.0f));
    Press(scene, Keys::Space);
    // The two pieces of the level and the one just put down.
    EXPECT_EQ(scene.terrain->Pieces().size(), 3u);
}

TEST_F(LevelEditorTest, AnAssetHeldWhenTheEditorClosesIsFiledWhereItNowIs) {
    Scene scene(*content.cache, LevelPath);
    ChooseLayer(scene, 0);
    scene.editor->Grid().SetCursorPosition(Vector2(100.0f, -100.0f));
    Frame(scene);
    Press(scene, Keys::Space);
    ASSERT_TRUE(scene.assets->Selected);
    // Carries the asset far enough that its old and new places can't be taken for each other.
    Move(scene, Vector2(1.0f, 0.0f), 40);
    const Vector2 now = scene.assets->Selected->Position;
    ASSERT_GT(now.X, 250.0f);
    scene.editor->StopEditing();  // releases what the layer holds
    EXPECT_FALSE(scene.assets->Selected);
    std::vector<Quenby::AssetSystem::Asset*> found;
    // A 4 x 4 box round the new place. The tree searches by where an asset was filed, so one still
    // filed under its old bounds would not be found here.
    scene.assets->TreeAt(1.0f)->Query(Corbel::Framework::Rectangle(static_cast<int>(now.X) - 2, -102, 4, 4), found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->Position, now);
}

TEST_F(LevelEditorTest, TheKindMenuListsEveryKindAndPutsANewOneInTheHand) {
    Scene scene(*content.cache, LevelPath, true);
    // Two downs, past the assets and the terrain, to the third layer.
    ChooseLayer(scene, 2);  // level items
    auto& menu = scene.items->KindMenu();
    ASSERT_EQ(menu.EntryCount(), 1);
    EXPECT_EQ(menu.KeyOf(0), "Coin");
    Press(scene, Keys::O);
    ASSERT_TRUE(menu.Active);
    Press(scene, Keys::O);  // O again closes it
    EXPECT_FALSE(menu.Active);
    EXPECT_TRUE(scene.items->Objects().empty());

    Press(scene, Keys::O);
    // Space would otherwise pick up or put down; while the menu is open it must not reach the
    // layer.
    Press(scene, Keys::Space);  // the open menu takes the keys
    EXPECT_FALSE(scene.items->IsDragging());
    Press(scene, Keys::Enter);
    EXPECT_FALSE(menu.Active);
    // The new object is in the layer's list from the start, while it is still being dragged.
    ASSERT_EQ(scene.items->Objects().size(), 1u);
    ASSERT_TRUE(scene.items->IsDragging());
    scene.editor->Grid().SetCursorPosition(Vector2(520.0f, 80.0f));
    Frame(scene);
    Press(scene, Keys::Space);
    EXPECT_FALSE(scene.items->IsDragging());
    // Reads the place as text, in whole numbers, once the object has been put down.
    EXPECT_EQ(scene.items->Objects()[0]->GetPositionText(), "520,80");
    EXPECT_TRUE(scene.items->IsModified());
}

// A generator on a key of the asset layer; this one stops with a missing picture after its first sprite.
class HalfGenerator : public Quenby::AssetSystem::IGenerator {
public:
    explicit HalfGenerator(AssetLayer& layer) : layer(layer) {}
    void Generate(Quenby::Content::ContentCache& cache) override {
        // Counted before anything can fail, so a run that ends early counts as well.
        ++runs;
        auto sprite = std::make_shared<Quenby::AssetSystem::Asset>(700.0f, 0.0f, 1.0f, 0.0f, 0);
        sprite->LoadTexture(cache, "Engine/marker_large");
        layer.AddAsset(1.0f, sprite);
        sprite = std::make_shared<Quenby::AssetSystem::Asset>(800.0f, 0.0f, 1.0f, 0.0f, 0);
        // Loading throws for a picture that doesn't exist, so the second sprite never reaches the
        // layer.
        sprite->LoadTexture(cache, "Engine/no_such_picture");
        layer.AddAsset(1.0f, sprite);
    }
    // A reference, so the layer has to exist for as long as the generator may run.
    AssetLayer& layer;
    int runs = 0;
};

TEST_F(LevelEditorTest, AGeneratorRunsOnItsKeyAndAMissingPictureEndsOnlyItsRun) {
    Scene scene(*content.cache, LevelPath);
    auto generator = std::make_shared<HalfGenerator>(*scene.assets);
    scene.assets->RegisterGenerator(Keys::S, generator);
    const int before = scene.assets->TreeAt(1.0f)->Count();
    ChooseLayer(scene, 0);
    testing::internal::CaptureStderr();
    Press(scene, Keys::S);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(generator->runs, 1);
    // The sprite added before the failure stays; a run that breaks off isn't undone.
    EXPECT_EQ(scene.assets->TreeAt(1.0f)->Count(), before + 1);
    // The message names the picture, and the editor carries on: the failure stops at the
    // generator.
    EXPECT_NE(log.find("no_such_picture"), std::string::npos) << log;
    EXPECT_TRUE(scene.editor->IsEditing());
    // Down for two frames but pressed once, so the count rises from 1 to 2 and not to 3.
    Frame(scene, {Keys::S});  // held, not pressed again
    Frame(scene, {Keys::S});
    Frame(scene);
    EXPECT_EQ(generator->runs, 2);
}

}  // namespace

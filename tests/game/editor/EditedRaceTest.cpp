// The game launched headless through its delegate on the virtual clock: a level is edited in the race
// screen by key presses and a finger on the editor's stick, saved, loaded again by the next race and raced;
// a run recorded in one race plays back in the next as the recorded-run character; the steps show once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "content/ContentNames.h"
#include "engine/Storage/KeyValueStore.h"
#include "engine/Utilities/GameClock.h"
#include "framework/input/KeyboardState.h"
#include "framework/input/TouchPanel.h"
#include "game/Characters/CharacterVariantB.h"
#include "game/Characters/PlayerCharacter.h"
#include "game/Characters/RecordedRun.h"
#include "game/Overlays/XmlLayoutLoader.h"
#include "game/ScreenNames.h"
#include "game/Screens/GameplayScreen.h"
#include "game/UI/ImagePanel.h"
#include "game/UI/PanelControl.h"
#include "engine/UI/Widget.h"
#include "game/ZellGame.h"
#include "platform/host/Application.h"
#include "platform/host/GLView.h"
#include "platform/host/RunLoop.h"
#include "platform/image/ImageDecoder.h"
#include "physics/dynamics/PhysicsWorld.h"
#include "scene/AssetSystem/AssetLayer.h"
#include "scene/Editor/EditedLevels.h"
#include "scene/Editor/LevelEditor.h"
#include "scene/TerrainSystem/TerrainLayer.h"
#include "tools/levelmaker/LevelMaker.h"
#include "tools/racesolver/RaceSolver.h"
#include "tests/game/HeadlessGameFixture.h"

namespace {

namespace fs = std::filesystem;
using Corbel::Framework::Vector2;
using Corbel::Framework::Input::Keyboard;
using Corbel::Framework::Input::Keys;
using Quenby::Storage::KeyValueStore;
using ZellCore::Screens::GameplayScreen;

class EditedRaceTest : public ZellCore::Testing::HeadlessGameTest {
protected:
    void SetUp() override {
        OpenHost("edited_race");
        Launch();
    }
    void TearDown() override { CloseHost(); }
    // The race of world 1, level 1, asked for from whatever screen is current.
    GameplayScreen* Race() {
        for (int i = 0; i < 400 && !game->CurrentScreen(); ++i) Fire();
        const auto* before = game->CurrentScreen();
        if (!before) return nullptr;
        game->CurrentScreen()->RequestScreen(ZellCore::ScreenNames::Name(ZellCore::ScreenNames::Race), std::string("1 1"));
        for (int i = 0; i < 200 && game->CurrentScreen() == before; ++i) Fire();
        Fire(30);
        return dynamic_cast<GameplayScreen*>(game->CurrentScreen());
    }
    // A finger on the left virtual stick (on phones its centre is the top-left corner, radius 50).
    void Move(Corbel::Framework::Point finger, int frames) {
        Corbel::Framework::Input::Touch::TouchPanel::TouchPressed(7, finger.X, finger.Y);
        Fire(frames);
        Corbel::Framework::Input::Touch::TouchPanel::TouchReleased(7, finger.X, finger.Y, false);
        Fire(2);
    }
    void ChooseLayer(int downs) {
        Press(Keys::E);
        for (int i = 0; i < 6; ++i) Press(Keys::Up);
        for (int i = 0; i < downs; ++i) Press(Keys::Down);
        Press(Keys::Enter);
    }
};

std::string TextOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t n = 0;
    for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 4)
        if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++n;
    return n;
}

TEST_F(EditedRaceTest, ALevelEditedInTheRaceIsSavedLoadedAgainAndRaced) {
    GameplayScreen* race = Race();
    ASSERT_NE(race, nullptr);
    const auto before = Screenshot("edit-before");
    auto& editor = race->GetEditor();
    auto& terrain = race->GetTerrain();
    ChooseLayer(2);  // placed assets, particle fields, terrain pieces
    ASSERT_TRUE(editor.IsEditing());
    ASSERT_EQ(editor.GetCurrentLayer(), 2);

    // Push a surface point of the second piece down, then insert one beside it (before it in the outline)
    // and pull that left: pulled right, past the pushed one, the outline would cross itself.
    editor.Grid().SetCursorPosition(Vector2(1000.0f, 524.0f));
    Fire();
    Press(Keys::Space);
    ASSERT_TRUE(terrain.IsCarrying());
    Move(Corbel::Framework::Point(0, 30), 30);
    const Vector2 moved = editor.GetCursorPosition();
    EXPECT_GT(moved.Y, 600.0f);
    Press(Keys::Space);
    Press(Keys::Space);
    Press(Keys::OemPlus);
    Move(Corbel::Framework::Point(-30, 0), 8);
    const Vector2 inserted = editor.GetCursorPosition();
    Press(Keys::Space);
    ASSERT_FALSE(terrain.IsCarrying());

    // Mirror the piece taken by its centre.
    const Quenby::TerrainSystem::TerrainPiece* piece = nullptr;
    for (const auto& p : terrain.Pieces())
        if (p->ControlPoints.Contains(moved)) piece = p.get();
    ASSERT_NE(piece, nullptr);
    ASSERT_EQ(piece->ControlPoints.Count(), 16);
    const float mirrorLine = (piece->Left + piece->Right) / 2.0f;
    editor.Grid().SetCursorPosition(piece->Centre);
    Fire();
    Press(Keys::Space);
    ASSERT_TRUE(terrain.IsWholePiece());
    Press(Keys::J);
    Press(Keys::Space);
    const Quenby::TerrainSystem::TerrainPiece* mirrored = terrain.Pieces().back().get();
    const Vector2 movedAfter(std::nearbyint(2 * mirrorLine - moved.X), moved.Y);
    bool found = false;
    for (const Vector2& p : mirrored->ControlPoints) found |= std::abs(p.X - movedAfter.X) <= 2.0f && p.Y == moved.Y;
    EXPECT_TRUE(found);

    // Assets: stamp a row from a picked-up asset, flip it, remove one; then type a depth.
    ChooseLayer(0);
    auto& assets = race->GetAssetLayer();
    std::vector<Quenby::AssetSystem::Asset*> all;
    ASSERT_NE(assets.TreeAt(1.0f), nullptr);
    assets.TreeAt(1.0f)->CollectAll(all);
    ASSERT_FALSE(all.empty());
    const Vector2 at = all.front()->Position;
    const int count = assets.TreeAt(1.0f)->Count();
    editor.Grid().SetCursorPosition(at);
    Fire();
    ASSERT_TRUE(assets.Hovered);
    Press(Keys::Space);
    ASSERT_TRUE(assets.Selected);
    Press(Keys::F);
    Press(Keys::J);
    EXPECT_EQ(assets.TreeAt(1.0f)->Count(), count + 10);
    Fire();
    ASSERT_TRUE(assets.Hovered);
    Press(Keys::Delete);
    EXPECT_EQ(assets.TreeAt(1.0f)->Count(), count + 9);
    Press(Keys::I);
    for (Keys key : {Keys::D2, Keys::OemPeriod, Keys::D5, Keys::Enter}) Press(key);
    EXPECT_EQ(editor.GetWorkingDepth(), 2.5f);
    const auto editing = Screenshot("edit-editing");
    EXPECT_GT(Differing(before, editing), before.size() / 4 / 50);  // the editor's overlay and markers

    // Leaving asks; yes commits and saves into the Documents folder.
    Press(Keys::E);
    Press(Keys::E);
    ASSERT_TRUE(editor.ConfirmPanel().Active);
    Press(Keys::Enter);
    EXPECT_FALSE(editor.IsEditing());
    const fs::path saved = documents / "Levels/w1-1";
    ASSERT_TRUE(fs::is_regular_file(saved / "terrain.xml"));
    ASSERT_TRUE(fs::is_regular_file(saved / "assets.xml"));
    EXPECT_EQ(Quenby::Editor::EditedLevels::Resolve("Levels/w1-1", race->GetLayers()), saved.string());

    // A fresh game: the race loads the edited level and the terrain is where it was put.
    program.Game.reset();
    Platform::Application::Shared().Reset();
    Platform::RunLoop::Main().Reset();
    Launch();
    race = Race();
    ASSERT_NE(race, nullptr);
    bool movedThere = false, insertedThere = false;
    for (const auto& p : race->GetTerrain().Pieces())
        for (const Vector2& c : p->ControlPoints) {
            movedThere |= std::abs(c.X - movedAfter.X) <= 2.0f && std::abs(c.Y - std::nearbyint(moved.Y)) <= 0.5f;
            insertedThere |= std::abs(c.X - std::nearbyint(2 * mirrorLine - inserted.X)) <= 2.0f &&
                             std::abs(c.Y - std::nearbyint(inserted.Y)) <= 0.5f;
        }
    EXPECT_TRUE(movedThere);
    EXPECT_TRUE(insertedThere);
    EXPECT_EQ(race->GetAssetLayer().TreeAt(1.0f)->Count(), count + 9);
    // Raced: the racer leaves the start and stays on the ground's side of the world. The race solver's driver
    // thrusts over the level's gap.
    const float startX = race->Racer().GetDisplayPosition().X;
    const RaceSolver::Driver driver(LevelMaker::PlanLevel(1, 1));
    for (int i = 0; i < 600; ++i) {
        const Vector2 at = race->Racer().GetDisplayPosition();
        Keyboard::SetKeyState(Keys::Up, race->GetState() == GameplayScreen::Running &&
                                            driver.Thrust(at.X, at.Y, race->Racer().GetLinearVelocity().X));
        Fire();
        if (race->StepOverlay().GetEnabled()) Press(Keys::Enter);
    }
    Keyboard::SetKeyState(Keys::Up, false);
    EXPECT_GT(race->Racer().GetDisplayPosition().X, startX + 300.0f);
    EXPECT_LT(race->Racer().GetDisplayPosition().Y, 2000.0f);
    Screenshot("edit-raced");
}

// One layer file of the edited level cut 40 bytes short: the race names it and is raced on the bundle's level,
// and the file is kept aside as it was before anything can write in its place. The next commit writes the layer
// anew beside the kept copy.
TEST_F(EditedRaceTest, ADamagedLayerFileIsKeptAsideBeforeTheNextCommitWritesInItsPlace) {
    const fs::path edited = documents / "Levels/w1-1";
    fs::create_directories(edited);
    for (const auto& entry : fs::directory_iterator("Levels/w1-1")) fs::copy_file(entry.path(), edited / entry.path().filename());
    const fs::path assetsFile = edited / "assets.xml";
    std::string cut = TextOf(assetsFile);
    ASSERT_GT(cut.size(), 40u);
    cut.resize(cut.size() - 40);
    std::ofstream(assetsFile, std::ios::binary | std::ios::trunc) << cut;

    ::testing::internal::CaptureStderr();
    GameplayScreen* race = Race();
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(race, nullptr);
    const fs::path kept = edited / "assets.xml.damaged";
    EXPECT_NE(said.find("kept aside as '" + kept.string() + "'"), std::string::npos) << said;
    EXPECT_EQ(TextOf(kept), cut);
    EXPECT_FALSE(fs::exists(assetsFile));
    ASSERT_NE(race->GetAssetLayer().TreeAt(1.0f), nullptr);  // the bundle's level
    EXPECT_GT(race->GetAssetLayer().TreeAt(1.0f)->Count(), 0);

    ChooseLayer(0);
    ASSERT_TRUE(race->GetEditor().IsEditing());
    Press(Keys::D0);
    const std::string written = TextOf(assetsFile);
    EXPECT_NE(written.find("</level>"), std::string::npos) << written;
    EXPECT_EQ(TextOf(kept), cut);
    EXPECT_FALSE(fs::exists(edited / "assets.xml.damaged.2"));
}

TEST_F(EditedRaceTest, ARunRecordedInOneRaceIsPlayedBackInTheNextAndTheStepsShowOnce) {
    GameplayScreen* race = Race();
    ASSERT_NE(race, nullptr);
    // The level's steps come after the intro, once; Enter goes through them. The race solver's driver
    // thrusts over the level's gap.
    const RaceSolver::Driver driver(LevelMaker::PlanLevel(1, 1));
    int stepsShown = 0;
    for (int i = 0; i < 3000 && race->GetState() != GameplayScreen::Results && race->GetState() != GameplayScreen::Failed; ++i) {
        const Vector2 at = race->Racer().GetDisplayPosition();
        Keyboard::SetKeyState(Keys::Up, race->GetState() == GameplayScreen::Running &&
                                            driver.Thrust(at.X, at.Y, race->Racer().GetLinearVelocity().X));
        Fire();
        if (race->StepOverlay().GetEnabled()) {
            ++stepsShown;
            Press(Keys::Enter);
        }
    }
    Keyboard::SetKeyState(Keys::Up, false);
    ASSERT_EQ(race->GetState(), GameplayScreen::Results) << "the driven race should reach the finish";
    EXPECT_EQ(stepsShown, race->StepOverlay().StepCount());
    EXPECT_GT(stepsShown, 0);
    const std::string runFile = ZellCore::Characters::RecordedRun::RunName(race->LevelId()) + ".xml";
    ASSERT_TRUE(fs::is_regular_file(runFile));
    const float best = race->GetRecordedRun().Character().GetBestTime();

    race = Race();
    ASSERT_NE(race, nullptr);
    EXPECT_FALSE(race->StepOverlay().ShouldShow());  // seen
    auto& ghost = race->GetRecordedRun().Character();
    EXPECT_NEAR(ghost.GetBestTime(), best, 1e-3f);
    ASSERT_GT(ghost.BestSamples.size(), 100u);
    std::vector<float> xs;
    for (int i = 0; i < 400; ++i) {
        Fire();
        ASSERT_FALSE(race->StepOverlay().GetEnabled());
        if (race->GetState() == GameplayScreen::Running && i % 50 == 0) xs.push_back(ghost.DisplayPosition.X);
    }
    ASSERT_GE(xs.size(), 3u);
    EXPECT_TRUE(ghost.GetActive());
    EXPECT_GT(xs.back(), xs.front() + 200.0f);  // it drives along the best run
    Screenshot("recorded-run");
}

TEST_F(EditedRaceTest, TheHelpButtonShowsTheStepsAgainAndTheRaceGoesOn) {
    GameplayScreen* race = Race();
    ASSERT_NE(race, nullptr);
    ASSERT_TRUE(race->StepOverlay().GetHasLayout());
    ASSERT_NE(race->HelpButton(), nullptr);
    for (int i = 0; i < 600 && race->GetState() != GameplayScreen::Running; ++i) {
        Fire();
        if (race->StepOverlay().GetEnabled()) Press(Keys::Enter);
    }
    ASSERT_EQ(race->GetState(), GameplayScreen::Running);
    race->Pause();
    ASSERT_TRUE(race->PauseMenu().IsVisible);
    race->OnHelp(0);
    EXPECT_EQ(race->GetState(), GameplayScreen::Steps);
    EXPECT_TRUE(race->StepOverlay().GetEnabled());
    EXPECT_EQ(race->StepOverlay().Step, 0);
    EXPECT_FALSE(race->PauseMenu().IsVisible);
    EXPECT_FALSE(race->PauseButton().IsVisible);
    const float x = race->Racer().GetDisplayPosition().X;
    int steps = 0;
    for (int i = 0; i < 20 && race->StepOverlay().GetEnabled(); ++i, ++steps) {
        Fire(10);
        EXPECT_EQ(race->Racer().GetDisplayPosition().X, x);  // the race waits
        Press(Keys::Enter);
    }
    EXPECT_EQ(steps, race->StepOverlay().StepCount());
    EXPECT_EQ(race->GetState(), GameplayScreen::Running);
    EXPECT_TRUE(race->PauseButton().IsVisible);
    Fire(60);
    EXPECT_NE(race->Racer().GetDisplayPosition().X, x);
}

// The piece the racer stands on: the highest one across the racer's x below it.
const Quenby::TerrainSystem::TerrainPiece* PieceUnder(GameplayScreen& race) {
    const Vector2 at = race.Racer().GetDisplayPosition();
    const Quenby::TerrainSystem::TerrainPiece* under = nullptr;
    for (const auto& piece : race.GetTerrain().Pieces())
        if (piece->Left <= at.X && at.X <= piece->Right && piece->Top > at.Y - 100.0f && (!under || piece->Top < under->Top))
            under = piece.get();
    return under;
}

// The piece under the racer picked up and put down stands in the world again, and the racer on it; with
// the piece deleted the racer falls below the level's lowest ground and the race is failed.
TEST_F(EditedRaceTest, APiecePutBackHoldsTheRacerAndARacerBelowTheGroundFails) {
    GameplayScreen* race = Race();
    ASSERT_NE(race, nullptr);
    for (int i = 0; i < 600 && race->GetState() != GameplayScreen::Running; ++i) {
        Fire();
        if (race->StepOverlay().GetEnabled()) Press(Keys::Enter);
    }
    ASSERT_EQ(race->GetState(), GameplayScreen::Running);
    Fire(60);
    auto& editor = race->GetEditor();
    auto& terrain = race->GetTerrain();
    // Edits one piece, then leaves without a commit.
    auto editPieceUnder = [&](Keys key) {
        const auto* piece = PieceUnder(*race);
        ASSERT_NE(piece, nullptr);
        ChooseLayer(2);  // terrain pieces
        ASSERT_TRUE(editor.IsEditing());
        editor.Grid().SetCursorPosition(piece->Centre);
        Fire();
        Press(key);
        Press(Keys::E);
        Press(Keys::E);
        ASSERT_TRUE(editor.ConfirmPanel().Active);
        Press(Keys::Down);
        Press(Keys::Enter);  // No
        ASSERT_FALSE(editor.IsEditing());
    };
    const size_t pieces = terrain.Pieces().size();
    editPieceUnder(Keys::Space);  // picked up, in the hand
    ASSERT_EQ(terrain.Pieces().size(), pieces);
    ASSERT_FALSE(terrain.IsCarrying());  // leaving put it down
    const float lowest = *terrain.LowestGround();
    Fire(120);
    for (const auto& piece : terrain.Pieces()) {
        ASSERT_FALSE(piece->Bodies.empty());
        for (const auto* body : piece->Bodies) EXPECT_TRUE(body->InWorld());
    }
    EXPECT_EQ(race->GetState(), GameplayScreen::Running);
    EXPECT_LT(race->Racer().GetDisplayPosition().Y, lowest);
    EXPECT_NE(PieceUnder(*race), nullptr);

    editPieceUnder(Keys::Delete);
    ASSERT_EQ(terrain.Pieces().size(), pieces - 1);
    for (int i = 0; i < 600 && race->GetState() == GameplayScreen::Running; ++i) Fire();
    EXPECT_EQ(race->GetState(), GameplayScreen::Failed);
    EXPECT_GT(race->Racer().GetDisplayPosition().Y, *terrain.LowestGround());
    Fire(90);
    EXPECT_TRUE(race->FailedPanel().IsVisible);
}

// Screenshots of the overlay over a running race on a phone: idle and carrying in the terrain layer, then
// the leave prompt (looked at by hand; the placing itself is checked in the scene's editor tests).
TEST_F(EditedRaceTest, TheEditorsOverlayIsLaidOutInsideTheScreen) {
    GameplayScreen* race = Race();
    ASSERT_NE(race, nullptr);
    for (int i = 0; i < 600 && race->GetState() != GameplayScreen::Running; ++i) {
        Fire();
        if (race->StepOverlay().GetEnabled()) Press(Keys::Enter);
    }
    ASSERT_EQ(race->GetState(), GameplayScreen::Running);
    ChooseLayer(2);
    Screenshot("editor-terrain-idle");
    const auto* piece = PieceUnder(*race);
    ASSERT_NE(piece, nullptr);
    race->GetEditor().Grid().SetCursorPosition(piece->Centre);
    Fire();
    Press(Keys::Space);
    ASSERT_TRUE(race->GetTerrain().IsCarrying());
    Screenshot("editor-terrain-carrying");
    Press(Keys::E);
    Press(Keys::E);
    ASSERT_TRUE(race->GetEditor().ConfirmPanel().Active);
    Screenshot("editor-confirm");
}

TEST_F(EditedRaceTest, KeySInTheAssetLayerDressesABlockWithTheWorldsSpriteSet) {
    GameplayScreen* race = Race();
    ASSERT_NE(race, nullptr);
    // A plain block of the sets' first size, far behind the start.
    GirderPhysics::Common::VertexList outline;
    for (Vector2 p : {Vector2(-4000, 0), Vector2(-3360, 0), Vector2(-3360, 900), Vector2(-4000, 900)}) outline.Add(p);
    auto piece = std::make_unique<Quenby::TerrainSystem::TerrainPiece>(&race->GetWorld(), 0, 1.0f, 1.0f);
    piece->AddPolygonType(0);
    race->GetTerrain().AddPiece(std::move(piece), outline, true);

    ChooseLayer(0);
    Press(Keys::S);
    std::vector<Quenby::AssetSystem::Asset*> sprites;
    ASSERT_NE(race->GetAssetLayer().TreeAt(1.0f), nullptr);
    race->GetAssetLayer().TreeAt(1.0f)->CollectAll(sprites);
    const std::string set = std::string(ZellCore::ContentNames::SpriteSetPrefix) + "1" + ZellCore::ContentNames::SpriteSetSuffix;
    int dressed = 0;
    for (const auto* sprite : sprites) {
        EXPECT_EQ(sprite->ContentName.rfind(set, 0), 0u) << sprite->ContentName;  // the level's own sprites went first
        ASSERT_NE(sprite->Texture, nullptr) << sprite->ContentName;
        dressed += sprite->Position.X < -3000.0f;
    }
    // Two caps, two side columns of six and two fill columns of eight.
    EXPECT_EQ(dressed, 2 + 12 + 16);
    EXPECT_TRUE(race->GetAssetLayer().IsModified());
}

}  // namespace

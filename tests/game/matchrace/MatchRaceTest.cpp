// The game launched headless through its delegate on the virtual clock, in a match with a peer the test
// plays over an in-process link: the connecting overlay, then a race of the match, which has no restart, no
// editor and never an edited copy of its level.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Storage/KeyValueStore.h"
#include "game/Multiplayer/RacePacket.h"
#include "game/Multiplayer/RaceSession.h"
#include "game/Overlays/XmlLayoutLoader.h"
#include "game/ScreenNames.h"
#include "game/Screens/GameplayScreen.h"
#include "game/Screens/Frontend/TitleScreen.h"
#include "game/UI/RaceHudMarker.h"
#include "game/ZellGame.h"
#include "platform/gameservice/GameService.h"
#include "platform/host/GLView.h"
#include "platform/host/RunLoop.h"
#include "platform/image/ImageDecoder.h"
#include "platform/match/MatchLink.h"
#include "scene/Editor/EditedLevels.h"
#include "scene/Editor/LevelEditor.h"
#include "scene/TerrainSystem/TerrainLayer.h"
#include "services/GameKit/GCMatchMaker.h"
#include "services/GameKit/GameCenterSession.h"
#include "tests/game/HeadlessGameFixture.h"

namespace {

namespace fs = std::filesystem;
using Corbel::Framework::Input::Keys;
using Quenby::APIs::GameKit::GCMatchMaker;
using Quenby::Storage::KeyValueStore;
using ZellCore::Multiplayer::RacePacket;
using ZellCore::Multiplayer::RaceMessageType;
using ZellCore::Multiplayer::RaceSession;
using ZellCore::Screens::GameplayScreen;

class MatchRaceTest : public ZellCore::Testing::HeadlessGameTest {
protected:
    void SetUp() override {
        OpenHost("match_race");
        fs::create_directories(documents);
        Platform::GLView::AfterFiring = [this](Platform::GLView& v) {
            view = &v;
            ++firings;
        };
        GCMatchMaker::Reset();
        ASSERT_NO_FATAL_FAILURE(Launch());
        // The title, once the start-up scene has started the online services.
        const auto atTitle = [&] {
            return !game->StartupScene() && dynamic_cast<ZellCore::Screens::TitleScreen*>(game->CurrentScreen());
        };
        for (int i = 0; i < 1200 && !atTitle(); ++i) Fire();
        ASSERT_TRUE(atTitle());
        KeyValueStore::Set(ZellCore::Screens::TitleScreen::VersusNoticeKey, true);
    }
    void TearDown() override {
        Platform::GLView::AfterFiring = nullptr;
        program.Game.reset();
        GCMatchMaker::Reset();
        GCMatchMaker::SetLinkFactory(nullptr);
        CloseHost();
    }
    // One frame tick of the game view (the match's polling timer runs beside it); the peer answers what the
    // game sent: it echoes the setup and the pings and acknowledges the latency, and is ready as soon as the
    // game is.
    void Fire(int n = 1) {
        for (int i = 0; i < n; ++i) {
            for (const int64_t frame = firings; firings == frame;) ASSERT_TRUE(Platform::RunLoop::Main().RunOne());
            if (!peer) continue;
            for (auto& e : peer->Poll()) {
                if (e.Type != Platform::MatchEvent::Kind::Data) continue;
                const auto p = RacePacket::Decode(e.Bytes.data(), e.Bytes.size());
                if (!p) continue;
                switch (p->MessageType()) {
                case RaceMessageType::Setup: Tell(*p); break;
                case RaceMessageType::Ping: Tell(*p, false); break;
                case RaceMessageType::Latency: Tell(RacePacket::Of(RaceMessageType::LatencyAck)); break;
                case RaceMessageType::Ready: Tell(RacePacket::Of(RaceMessageType::Ready)); break;
                default: break;
                }
            }
        }
    }
    void Tell(const RacePacket& p, bool reliable = true) {
        const auto bytes = p.Encode();
        peer->Send(bytes.data(), bytes.size(), reliable);
    }
    // A match from the match-maker view (so the connecting overlay shows); the peer ("Z": the game hosts)
    // has only level 2 of world 1 open besides the always open ones of the other worlds.
    void StartMatch() {
        GCMatchMaker::SetLinkFactory([this](std::string&) -> std::unique_ptr<Platform::MatchLink> {
            auto [mine, theirs] = Platform::MakeLoopbackPair(Platform::GameService::Shared().LocalPlayerId(), "Me", "Z", "Peer");
            peer = std::move(theirs);
            return std::move(mine);
        });
        ZellCore::Services::GameCenterSession::SetSignedIn(true);
        GCMatchMaker::ShowMatchmakerUI(2);
    }
    void SendHello() {
        RacePacket hello = RacePacket::Of(RaceMessageType::Hello);
        hello.Int1 = RaceSession::Version;
        hello.Int2 = 1 << 1;  // level 2 of world 1
        hello.Int3 = 0;
        Tell(hello);
    }
    GameplayScreen* RaceScreen() { return dynamic_cast<GameplayScreen*>(game->CurrentScreen()); }
    std::vector<uint8_t> LastFrame() {
        fillNextFiring = true;
        Fire();
        fillNextFiring = false;
        if (!view) return {};
        width = view->RenderbufferWidth();
        height = view->RenderbufferHeight();
        auto pixels = view->ReadPixels();
        const std::string out = std::string(ZELL_SCREENSHOT_DIR) + "/match-connecting.png";
        fs::create_directories(fs::path(out).parent_path());
        std::string error;
        EXPECT_TRUE(Platform::WritePng(out, width, height, pixels, &error)) << error;
        return pixels;
    }
    // The terrain pieces' extents, to tell one level's terrain from another's.
    static std::vector<std::pair<float, float>> Terrain(GameplayScreen& race) {
        std::vector<std::pair<float, float>> extents;
        for (const auto& piece : race.GetTerrain().Pieces()) extents.emplace_back(piece->Left, piece->Right);
        return extents;
    }

    std::unique_ptr<Platform::LoopbackLink> peer;
    Platform::GLView* view = nullptr;
    int64_t firings = 0;
    int width = 0, height = 0;
};

TEST_F(MatchRaceTest, TheConnectingOverlayShowsItsPicture) {
    StartMatch();
    for (int i = 0; i < 10 && !RaceSession::OverlayVisible; ++i) Fire();
    ASSERT_TRUE(RaceSession::OverlayVisible);
    Fire(30);  // the title's fade-in is over
    ASSERT_TRUE(RaceSession::OverlayVisible);
    const auto pixels = LastFrame();
    ASSERT_FALSE(pixels.empty());
    // The picture is coloured (its gold heading, its racers); under the dimming nothing is this bright
    // and a text alone would be grey.
    size_t coloured = 0;
    for (int y = height / 4; y < 3 * height / 4; ++y)
        for (int x = width / 4; x < 3 * width / 4; ++x) {
            const uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
            const int high = std::max({p[0], p[1], p[2]}), low = std::min({p[0], p[1], p[2]});
            coloured += high - low > 80;
        }
    EXPECT_GT(coloured, size_t(width) * height / 100);
}

TEST_F(MatchRaceTest, ARaceOfTheMatchHasNoRestartNoEditorAndTheBundlesLevel) {
    // An edited copy of level 2 of world 1 (here the course of level 3), raced outside a match.
    const fs::path edited = Quenby::Editor::EditedLevels::PathFor("Levels/w1-2");
    fs::create_directories(edited.parent_path());
    fs::copy(fs::path(ZELL_GENERATED_CONTENT) / "Levels/w1-3", edited, fs::copy_options::recursive);
    game->CurrentScreen()->RequestScreen(ZellCore::ScreenNames::Name(ZellCore::ScreenNames::Race), std::string("1 2"));
    for (int i = 0; i < 200 && !RaceScreen(); ++i) Fire();
    ASSERT_NE(RaceScreen(), nullptr);
    const auto editedTerrain = Terrain(*RaceScreen());
    RaceScreen()->RequestScreen(ZellCore::ScreenNames::Name(ZellCore::ScreenNames::Title), std::nullopt);
    for (int i = 0; i < 200 && RaceScreen(); ++i) Fire();

    StartMatch();
    Fire(3);
    SendHello();
    for (int i = 0; i < 1500 && !(RaceScreen() && RaceSession::IsRacing()); ++i) Fire();
    GameplayScreen* race = RaceScreen();
    ASSERT_NE(race, nullptr);
    ASSERT_TRUE(RaceSession::IsRacing());
    EXPECT_EQ(race->Level(), 2);
    EXPECT_NE(Terrain(*race), editedTerrain);  // the bundle's course, the one the peer races

    for (int i = 0; i < 600 && race->GetState() != GameplayScreen::Running; ++i) {
        Fire();
        if (race->StepOverlay().GetEnabled()) Press(Keys::Enter);
    }
    ASSERT_EQ(race->GetState(), GameplayScreen::Running);
    Fire(60);
    const float before = GameplayScreen::RaceClock().GetTime();
    ASSERT_GT(before, 0.5f);
    Press(Keys::Back);  // no restart: the clock runs on
    EXPECT_GT(GameplayScreen::RaceClock().GetTime(), before);
    EXPECT_EQ(race->GetState(), GameplayScreen::Running);
    Press(Keys::E);  // no editor
    EXPECT_FALSE(race->EditorActive());
    EXPECT_FALSE(race->GetEditor().IsEditing());
}

}  // namespace

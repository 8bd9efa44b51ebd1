/*
 * Supplies what the two-player screens share: the background, the place of the title and a set of
 * static helpers. The link to the panels is one-way: session values are copied into the shared
 * InfoPanel figures, and nothing is written back. Derived screens load the title texture
 * themselves, then call Enter and DrawHud here for the background.
 */
#include "game/Screens/Versus/PanelScreen.h"

#include <cstdio>

#include "content/FrontendNames.h"
#include "engine/Content/ContentCache.h"
#include "engine/Display/Screen.h"
#include "engine/Platform/DeviceInfo.h"
#include "framework/graphics/SpriteBatch.h"
#include "game/Multiplayer/RaceSession.h"
#include "game/UI/InfoPanel.h"
#include "framework/core/Exceptions.h"
#include "services/GameKit/GCMatchMaker.h"
#include "services/Progress/AchievementTable.h"

namespace ZellCore::Screens {

namespace {
using Corbel::Framework::Vector2;
using Quenby::Platform::DeviceInfo;
}  // namespace

bool PanelScreen::Tablet() { return DeviceInfo::Family == DeviceInfo::FamilyTablet; }

bool PanelScreen::InMatch() { return Quenby::APIs::GameKit::GCMatchMaker::InMatch; }

PanelScreen::PanelScreen(GraphicsDevice* graphicsDevice) : Screen(graphicsDevice, "") {
    using Quenby::Display::Screen;
    background = Quenby::Display::QBAsset(Screen::Center);
    // Only the width is stretched, by a fifth; the height keeps its scale.
    if (DeviceInfo::ModelIndex == 5 || DeviceInfo::ModelIndex == 10) background.Scale = Vector2(1.2f, 1.0f);
    title = Quenby::Display::QBAsset(Vector2(Screen::Center.X, Tablet() ? 50.0f : 17.5f));
    // Runs before a derived constructor's body, so the figures are already filled when that body
    // builds its panels.
    ShowSessionFigures();
}

void PanelScreen::Enter(ContentCache& content) {
    background.SetTexture(content, FrontendNames::PanelScreenBackground, Quenby::Content::CachePriority::Screen);
    Screen::Enter(content);
}

void PanelScreen::DrawHud(SpriteBatch& batch) { background.Draw(batch); }

void PanelScreen::AdvanceAchievements(const std::vector<std::string>& keys, bool submit) {
    for (const auto& key : keys) {
        // The try sits inside the loop, so one failing key does not keep the rest from being
        // advanced. The submit follows once, after all of them.
        try {
            Progress::AchievementTable::Add(key);
        } catch (const Corbel::Framework::Exception& e) {
            std::fprintf(stderr, "two-player screens: %s\n", e.what());
        }
    }
    if (submit) Progress::AchievementTable::Submit();
}

void PanelScreen::ShowSessionFigures() {
    using Multiplayer::RaceSession;
    // A reference to the one shared set of figures, so every panel reading it sees the same copy.
    auto& f = UI::InfoPanel::Figures;
    f.OpponentName = RaceSession::OpponentName;
    f.OpponentRating = RaceSession::OpponentRating;
    f.OpponentWins = RaceSession::OpponentWins;
    f.OpponentLosses = RaceSession::OpponentLosses;
    f.LocalChoice = RaceSession::OwnLevel;
    f.OpponentChoice = RaceSession::OpponentLevel;
    f.RoundsPlayed = RaceSession::RoundsPlayed;
    // A series has at most three rounds, with flags indexed 0 to 2.
    for (int i = 0; i < 3; ++i) {
        f.LocalWon[size_t(i)] = RaceSession::GetLocalFlag(i);
        f.OpponentWon[size_t(i)] = RaceSession::GetRemoteFlag(i);
    }
    f.LocalRoundWins = RaceSession::LocalRoundWins;
    f.OpponentRoundWins = RaceSession::RemoteRoundWins;
    f.LocalTime = RaceSession::LocalTime;
    f.OpponentTime = RaceSession::RemoteTime;
    f.SeriesSettled = RaceSession::ResultsApplied;
    f.LocalCoinsCredited = RaceSession::SeriesCoinsCredited;
    f.OpponentLeft = RaceSession::OpponentLeftSeries;
}

void PanelScreen::DimScreen(SpriteBatch& batch) {
    // Without the pixel texture nothing is dimmed. Alpha 191 of 255 is about 75% black.
    if (Quenby::Content::ContentCache::Pixel)
        batch.Draw(Quenby::Content::ContentCache::Pixel,
                   Corbel::Framework::Rectangle(0, 0, Quenby::Display::Screen::Width, Quenby::Display::Screen::Height),
                   Corbel::Framework::Color(0, 0, 0, 191));
}

std::string PanelScreen::AlertSentence(std::string text) {
    // Only a to z are raised; other first characters stay. "no reply" becomes "No reply.", "Timed
    // out!" is unchanged, and an empty text stays empty.
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = char(text[0] - 'a' + 'A');
    if (!text.empty() && text.back() != '.' && text.back() != '!' && text.back() != '?') text += '.';
    return text;
}

}  // namespace ZellCore::Screens

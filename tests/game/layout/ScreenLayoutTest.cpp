// What the player sees on a phone and on a tablet, with the game launched headless on the bundle: the
// parts of a screen laid out where they are drawn, nothing cut at the screen's edges or lying over another.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "content/FrontendNames.h"
#include "engine/Content/ContentCache.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Display/GlyphFont.h"
#include "engine/Display/Screen.h"
#include "engine/Storage/KeyValueStore.h"
#include "engine/UI/ToastQueue.h"
#include "engine/Utilities/TextHelper.h"
#include "framework/graphics/Texture2D.h"
#include "framework/input/TouchPanel.h"
#include "game/Multiplayer/RaceSession.h"
#include "game/Overlays/XmlLayoutLoader.h"
#include "game/ScreenNames.h"
#include "game/Screens/Frontend/InfoScreens.h"
#include "game/Screens/Frontend/ListScreens.h"
#include "game/Screens/Frontend/SecondaryScreen.h"
#include "game/Screens/Frontend/WorldSelectScreen.h"
#include "game/Screens/GameplayScreen.h"
#include "game/Screens/Screen.h"
#include "game/Screens/Shop/ShopPages.h"
#include "game/Screens/Versus/VersusMatchScreens.h"
#include "game/Screens/Versus/VersusMenuScreen.h"
#include "game/Shop/CheatItem.h"
#include "game/Shop/ItemScrollList.h"
#include "game/Shop/OwnedBadge.h"
#include "game/Shop/ShopItem.h"
#include "game/UI/HudDial.h"
#include "game/UI/HudPanelB.h"
#include "game/UI/ButtonWidget.h"
#include "game/UI/HudText.h"
#include "game/UI/InfoPanel.h"
#include "game/UI/ImagePanel.h"
#include "game/UI/PanelControl.h"
#include "game/UI/RaceHudMarker.h"
#include "scene/Editor/EditorOverlay.h"
#include "scene/Editor/LevelEditor.h"
#include "scene/Editor/MenuPanel.h"
#include "scene/AssetSystem/AssetLayer.h"
#include "scene/LayerSystem/LevelFormat.h"
#include "scene/Objects/ObjectLayer.h"
#include "scene/TerrainSystem/TerrainLayer.h"
#include "platform/alerts/AlertView.h"
#include "platform/gameservice/GameService.h"
#include "services/Cheats/CheatTrigger.h"
#include "services/GameKit/GCAchievements.h"
#include "services/GameKit/GameCenterSession.h"
#include "services/Progress/AchievementTable.h"
#include "services/Progress/PlayerProgress.h"
#include "services/Progress/ProgressKeys.h"
#include "tests/game/DrivenGameFixture.h"
#include "tests/game/HeadlessGameFixture.h"

namespace {

class ScreenLayoutTest : public ZellCore::Testing::HeadlessGameTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        OpenHost(std::string("layout_") + GetParam(), GetParam());
        Launch();
        Fire(2);
    }
    void TearDown() override { CloseHost(); }
    // The screen of that key, asked for from whatever screen is current, once it has faded in.
    template <class S = ZellCore::Screens::Screen>
    S* Open(int key, std::optional<std::string> argument = std::nullopt) {
        for (int i = 0; i < 400 && !game->CurrentScreen(); ++i) Fire();
        const auto* before = game->CurrentScreen();
        if (!before) return nullptr;
        game->CurrentScreen()->RequestScreen(ZellCore::ScreenNames::Name(key), std::move(argument));
        for (int i = 0; i < 200 && game->CurrentScreen() == before; ++i) Fire();
        Fire(30);
        return dynamic_cast<S*>(game->CurrentScreen());
    }
    // A finger down and up again: a tick may run other work than a frame, so a few of them.
    void Tap(int x, int y) {
        using Corbel::Framework::Input::Touch::TouchPanel;
        TouchPanel::TouchPressed(3, x, y);
        Fire(2);
        TouchPanel::TouchReleased(3, x, y, false);
        Fire(4);
    }
    void Tap(const Corbel::Framework::Rectangle& r) { Tap(r.X + r.Width / 2, r.Y + r.Height / 2); }
    // The race of world 1, level 1, past its intro and its steps (Enter goes through them): running.
    ZellCore::Screens::GameplayScreen* RunningRace() {
        using ZellCore::Screens::GameplayScreen;
        auto* race = Open<GameplayScreen>(ZellCore::ScreenNames::Race, std::string("1 1"));
        for (int i = 0; race && i < 600 && race->GetState() != GameplayScreen::Running; ++i) {
            Fire();
            if (race->StepOverlay().GetEnabled()) Press(Corbel::Framework::Input::Keys::Enter);
        }
        return race && race->GetState() == GameplayScreen::Running ? race : nullptr;
    }
    std::string Shot(const std::string& what) const { return what + "-" + GetParam(); }
    bool Tablet() const { return std::string(GetParam()) == "tablet"; }
};

using Corbel::Framework::Rectangle;
std::string Describe(const Rectangle& r) {
    return "(" + std::to_string(r.X) + ", " + std::to_string(r.Y) + ", " + std::to_string(r.Width) + ", " +
           std::to_string(r.Height) + ")";
}
::testing::AssertionResult Within(const Rectangle& inner, const Rectangle& outer) {
    if (inner.X >= outer.X && inner.Y >= outer.Y && inner.GetRight() <= outer.GetRight() && inner.GetBottom() <= outer.GetBottom())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Describe(inner) << " is not within " << Describe(outer);
}

// A coin toast of a title and one or more lines of text (the series result's, and one with a larger sum),
// fully shown: down the banner's middle, inside its rim, the white text shows as one band of rows per line,
// the title's first, and the title does not reach up to the rim.
TEST_P(ScreenLayoutTest, AToastOfSeveralLinesShowsEveryLineInsideItsBanner) {
    using ZellCore::UI::ToastQueue;
    const char* title = ZellCore::Multiplayer::RaceSession::CoinsTitle;
    for (const int coins : {1234, 123456}) {
        SCOPED_TRACE(coins);
        ZellCore::PlayerProgress::AddRaceCoins(coins, title);
        for (int i = 0; i < 400 && (!ToastQueue::Current() || ToastQueue::Current()->Title != title); ++i) Fire();
        const auto toast = ToastQueue::Current();
        ASSERT_NE(toast, nullptr);
        for (int i = 0; i < 200 && !toast->IsShown(); ++i) Fire();
        ASSERT_TRUE(toast->IsShown());
        const size_t lines = toast->GetLines().size() + 1;
        const auto pixels = Screenshot(Shot("toast-" + std::to_string(lines) + "-lines"));
        // The screenshot's pixels per point (2 on a phone), the banner's rows and its rim, in pixels.
        const int width = Quenby::Display::Screen::Width, height = Quenby::Display::Screen::Height;
        const int px = int(std::lround(std::sqrt(double(pixels.size() / 4) / double(width * height))));
        const int bottom = int(toast->GetBackground().Height() * toast->GetBackground().Scale.Y * float(px));
        const int rim = int(std::ceil(toast->GetBackground().Height() * float(px) / 12.0f));
        auto white = [&](int row) {
            int n = 0;
            for (int x = (width / 2 - 80) * px; x < (width / 2 + 80) * px; ++x) {
                const size_t i = (size_t(row) * size_t(width * px) + size_t(x)) * 4;
                if (pixels[i] > 235 && pixels[i + 1] > 235 && pixels[i + 2] > 235) ++n;
            }
            return n >= 2;
        };
        EXPECT_FALSE(white(rim)) << "the title reaches the banner's rim";
        size_t bands = 0;
        for (int row = rim; row < bottom - rim && row < height * px; ++row)
            if (white(row) && !white(row - 1)) ++bands;
        EXPECT_EQ(bands, lines);
        for (int i = 0; i < 600 && ToastQueue::Current(); ++i) Fire();
    }
}

// Whether two rectangles share more than an edge.
bool Overlap(const Rectangle& a, const Rectangle& b) {
    return a.X < b.GetRight() && b.X < a.GetRight() && a.Y < b.GetBottom() && b.Y < a.GetBottom();
}

// The editor's leave prompt: its title is wider than Yes and No; the bar that marks the chosen answer lies on
// the dark box behind them, and the box stands centred under the title.
TEST_P(ScreenLayoutTest, TheEditorsLeavePromptMarksItsAnswersOnItsBox) {
    auto* title = Open(ZellCore::ScreenNames::Title);
    ASSERT_NE(title, nullptr);
    Quenby::UI::Menus::MenuPanel& prompt = title->GetEditor().ConfirmPanel();
    ASSERT_NE(prompt.Font, nullptr);
    ASSERT_EQ(prompt.EntryCount(), 2);
    const Rectangle box = prompt.EntriesRect;
    EXPECT_NEAR(box.X + box.Width / 2.0, prompt.Position.X, 1.0);
    for (int32_t answer = 0; answer < 2; ++answer) EXPECT_TRUE(Within(prompt.SelectionBar(answer), box)) << answer;
}

// A shop row opened by a tap: its description starts inside the row's rim and wraps short of the row's
// button (the coins page's offers have GET, the catalogues BUY), within the opened row.
TEST_P(ScreenLayoutTest, AnOpenedShopRowsDescriptionStaysInsideTheRowAndOffItsButton) {
    const double rim = 16.0 / (Tablet() ? 1.0 : 2.0);
    for (const int page : {ZellCore::ScreenNames::CoinsShop, ZellCore::ScreenNames::LookShopA}) {
        SCOPED_TRACE(page);
        auto* shop = Open<ZellCore::Shop::ListPage>(page);
        ASSERT_NE(shop, nullptr);
        ASSERT_FALSE(shop->List().Items().empty());
        ZellCore::Shop::ShopItem& row = *shop->List().Items().front();
        Tap(int(row.Position.X), int(row.Position.Y));
        ASSERT_TRUE(row.Selected);
        const Rectangle bounds = row.GetBoundsAt({0, 0}), button = row.BuyButton().GetBoundsAt({0, 0});
        const auto lines = row.DescriptionBounds();
        ASSERT_FALSE(lines.empty());
        for (const Rectangle& line : lines) {
            EXPECT_GE(line.X, bounds.X + rim);
            EXPECT_TRUE(Within(line, bounds));
            EXPECT_FALSE(line.Intersects(button)) << line.X << " " << line.Y << " " << line.Width;
        }
        Screenshot(Shot("shop-row-" + std::to_string(page)));
    }
}

// A shop row's title and its description's lines, as tall beside the row on a tablet as on a phone (where
// the title is a third of a collapsed row, a description line near a quarter of it), on a wheel row and an
// offer row.
TEST_P(ScreenLayoutTest, AShopRowsTextIsAsLargeBesideTheRowOnATabletAsOnAPhone) {
    for (const int page : {ZellCore::ScreenNames::LookShopA, ZellCore::ScreenNames::CoinsShop}) {
        SCOPED_TRACE(page);
        auto* shop = Open<ZellCore::Shop::ListPage>(page);
        ASSERT_NE(shop, nullptr);
        ZellCore::Shop::ShopItem& row = *shop->List().Items().front();
        ASSERT_NE(row.TitleFont, nullptr);
        const double height = row.RowHeight();
        const double title = row.TitleFont->MeasureString(row.Title()).Y / height;
        const double line = row.BodyFont->MeasureString("X").Y / height;
        EXPECT_GT(title, 0.3) << title;
        EXPECT_GT(line, 0.22) << line;
        Screenshot(Shot("shop-rows-" + std::to_string(page)));
    }
}

// A wheel that is owned but not worn: where a wheel for sale shows its price and the worn one its badge,
// its row shows OWNED (dark letters on the row) collapsed, and opened beside its EQUIP.
TEST_P(ScreenLayoutTest, AnOwnedLookNotWornShowsOwnedOnItsRow) {
    Quenby::Storage::KeyValueStore::Set(ZellCore::ProgressKeys::OwnedItemA(1), true);
    auto* shop = Open<ZellCore::Shop::ListPage>(ZellCore::ScreenNames::LookShopA);
    ASSERT_NE(shop, nullptr);
    auto* row = dynamic_cast<ZellCore::Shop::BuyItem*>(shop->List().Items().at(1).get());
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->Owned);
    // Dark pixels round the badge's place on the row, as the screen shows it (two pixels a point on a phone).
    const int px = Tablet() ? 1 : 2;
    auto letters = [&](const std::string& name) {
        const auto pixels = Screenshot(Shot(name));
        const auto at = ZellCore::Shop::OwnedBadge::PlaceOnRow(row->Position, row->RowHeight());
        const int width = Quenby::Display::Screen::Width * px;
        int dark = 0;
        for (int y = int((at.Y - 24.0f / px) * px); y < int((at.Y + 24.0f / px) * px); ++y)
            for (int x = int((at.X - 90.0f / px) * px); x < int((at.X + 90.0f / px) * px); ++x) {
                const size_t k = (size_t(y) * size_t(width) + size_t(x)) * 4;
                if (pixels[k] + pixels[k + 1] + pixels[k + 2] < 120) ++dark;
            }
        return dark;
    };
    EXPECT_GT(letters("shop-owned-row"), 100);
    Tap(int(row->Position.X), int(row->Position.Y) - 10);
    ASSERT_TRUE(row->Selected);
    EXPECT_GT(letters("shop-owned-row-open"), 100);
}

// The third wheel row and each below it whose top shows in the list, opened by a tap on what shows of it:
// once the list has glided, the whole opened row and its BUY lie within the list's window (opened, the
// third row reaches past a phone's bottom edge, the fourth and fifth past a tablet's); a second tap closes
// it again.
TEST_P(ScreenLayoutTest, AShopRowOpenedLowInTheListGlidesIntoView) {
    auto* shop = Open<ZellCore::Shop::ListPage>(ZellCore::ScreenNames::LookShopA);
    ASSERT_NE(shop, nullptr);
    ZellCore::Shop::ItemScrollList& list = shop->List();
    const Rectangle window = list.GetWindow();
    size_t shown = 0;
    while (shown < list.Items().size() && list.Items()[shown]->GetBounds().Y < window.GetBottom()) ++shown;
    ASSERT_GE(shown, 3u);
    // A tap on the row where the screen shows it, above its button.
    auto tapRow = [&](const ZellCore::Shop::ShopItem& row) {
        const Rectangle at = row.GetBounds(), seen = list.GetWindow();
        const int top = std::max(at.Y, seen.Y), bottom = std::min(at.GetBottom(), seen.GetBottom());
        Tap(int(row.Position.X), (top + std::min(bottom, int(row.Position.Y))) / 2 - (seen.Y - window.Y));
        Fire(24);
    };
    for (size_t i = 2; i < shown; ++i) {
        SCOPED_TRACE(i);
        ZellCore::Shop::ShopItem& row = *list.Items()[i];
        tapRow(row);
        ASSERT_TRUE(row.Selected);
        EXPECT_TRUE(Within(row.GetBounds(), list.GetWindow()));
        EXPECT_TRUE(Within(row.BuyButton().GetBounds(), list.GetWindow()));
        if (i == 2 || i + 1 == shown) Screenshot(Shot("shop-row-" + std::to_string(i + 1) + "-opened"));
        tapRow(row);
        ASSERT_FALSE(row.Selected);
    }
}

// The introduction, played to the end of its "LAND ON YOUR WHEEL" page: on each page of a story picture,
// every tenth frame while it is drawn, the racer's wheel (where the picture has it, zoomed and turned with
// the picture) lies on the screen and clear of the page's caption box.
TEST_P(ScreenLayoutTest, AStoryPicturesWheelStaysClearOfItsCaption) {
    namespace F = ZellCore::FrontendNames;
    const double width = Quenby::Display::Screen::Width, height = Quenby::Display::Screen::Height;
    auto* screen = Open<ZellCore::Screens::ListScreen>(ZellCore::ScreenNames::IntroStory);
    ASSERT_NE(screen, nullptr);
    const ZellCore::UI::ScrollList& sequence = screen->Sequence();
    const auto& entries = sequence.Entries();
    const auto land = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.OverlayName() == F::StoryCaption(9); });
    ASSERT_NE(land, entries.end());
    const int landIndex = int(land - entries.begin());
    int checked = 0;
    // Until the page after it has faded in over it.
    auto landShows = [&] { return sequence.Current() <= landIndex || entries[size_t(sequence.Current())].Image().Alpha < 1.0f; };
    for (int frame = 0; landShows(); frame += 10) {
        ASSERT_TRUE(sequence.IsPlaying());
        for (const int index : {sequence.Previous(), sequence.Current()}) {
            if (index < 0) continue;
            const ZellCore::UI::ScrollListEntry& entry = entries[size_t(index)];
            const auto& picture = entry.Image();
            const auto* caption = entry.Overlay();
            if (picture.Alpha <= 0.0f || !picture.Texture || !caption || !caption->Texture ||
                entry.ImageName().rfind(F::StoryPicturePrefix, 0) != 0)
                continue;
            SCOPED_TRACE(entry.OverlayName() + " at frame " + std::to_string(frame));
            const F::StoryWheel wheel = F::StoryWheels[std::stoi(entry.ImageName().substr(std::string(F::StoryPicturePrefix).size())) - 1];
            const double pw = picture.Texture->Width(), ph = picture.Texture->Height();
            // The point of the picture, scaled about its origin, turned, then put at the picture's place.
            const double px = (wheel.X * pw - picture.Origin.X) * picture.Scale.X, py = (wheel.Y * ph - picture.Origin.Y) * picture.Scale.Y;
            const double c = std::cos(picture.Rotation), s = std::sin(picture.Rotation);
            const double x = picture.Position.X + px * c - py * s, y = picture.Position.Y + px * s + py * c;
            const double r = wheel.Radius * ph * picture.Scale.Y;
            EXPECT_TRUE(x - r >= 0 && x + r <= width && y - r >= 0 && y + r <= height) << x << " " << y << " " << r;
            const double left = caption->Position.X - caption->Origin.X, top = caption->Position.Y - caption->Origin.Y;
            const double nearX = std::clamp(x, left, left + caption->Texture->Width()), nearY = std::clamp(y, top, top + caption->Texture->Height());
            EXPECT_GT(std::hypot(x - nearX, y - nearY), r) << x << " " << y << " " << r << " and the caption's top " << top;
            if (index == landIndex && ++checked == 40) Screenshot(Shot("story-land-on-your-wheel"));
        }
        Fire(10);
    }
    EXPECT_GT(checked, 40);
}

// The end-of-race panels of a race (results and failed): their four buttons (shop, levels, retry, next) lie
// on the screen and apart from one another, and the shop button, which is not on the panel's face, lies
// clear of the panel.
TEST_P(ScreenLayoutTest, TheEndOfRacePanelsShopButtonLiesClearOfThePanel) {
    auto* race = Open<ZellCore::Screens::GameplayScreen>(ZellCore::ScreenNames::Race, std::string("1 1"));
    ASSERT_NE(race, nullptr);
    const Rectangle screen(0, 0, Quenby::Display::Screen::Width, Quenby::Display::Screen::Height);
    for (ZellCore::UI::PanelControl* panel : std::initializer_list<ZellCore::UI::PanelControl*>{&race->ResultsPanel(), &race->FailedPanel()}) {
        ASSERT_NE(panel->Image.Texture, nullptr);
        const int w = panel->Image.Texture->Width(), h = panel->Image.Texture->Height();
        const Rectangle image(int(panel->Image.Position.X) - w / 2, int(panel->Image.Position.Y) - h / 2, w, h);
        ASSERT_EQ(panel->Count(), 4);
        const Rectangle shop = panel->GetWidget(0).GetBoundsAt({0, 0});
        EXPECT_FALSE(Overlap(shop, image)) << shop.X << " " << shop.Y << " " << shop.Width << " " << shop.Height;
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(Within(panel->GetWidget(i).GetBoundsAt({0, 0}), screen));
            if (i > 0) { EXPECT_FALSE(Overlap(shop, panel->GetWidget(i).GetBoundsAt({0, 0}))); }
        }
    }
}

// The race screen's menus and panels, opened the way a player opens them.

using Corbel::Framework::Vector2;

// The box a picture covers drawn at `at`: its origin there, at its scale times the factor.
Rectangle Drawn(const Quenby::Display::QBAsset& a, Vector2 at, float factor = 1.0f) {
    const float sx = a.Scale.X * factor, sy = a.Scale.Y * factor;
    const float x = at.X - a.Origin.X * sx, y = at.Y - a.Origin.Y * sy;
    return Rectangle(int(std::floor(x)), int(std::floor(y)), int(std::ceil(x + float(a.Width()) * sx)) - int(std::floor(x)),
                     int(std::ceil(y + float(a.Height()) * sy)) - int(std::floor(y)));
}

// The screen points, one per pixel, at which a picture drawn from `at` at `scale` shows ink (alpha above a
// quarter).
std::vector<Vector2> Ink(const Corbel::Framework::Graphics::Texture2D& t, Vector2 at, float scale) {
    std::vector<Corbel::Framework::Color> data;
    t.GetData(data);
    const float kx = float(t.Width()) * scale / float(t.PixelWidth()), ky = float(t.Height()) * scale / float(t.PixelHeight());
    std::vector<Vector2> points;
    for (int y = 0; y < t.PixelHeight(); ++y)
        for (int x = 0; x < t.PixelWidth(); ++x)
            if (data[size_t(y) * size_t(t.PixelWidth()) + size_t(x)].GetA() > 64)
                points.emplace_back(at.X + (float(x) + 0.5f) * kx, at.Y + (float(y) + 0.5f) * ky);
    return points;
}

// The cheat menu, opened by its button during the intro: each cheat's icon lies whole on the screen and
// clear of its button, which is drawn over it.
TEST_P(ScreenLayoutTest, TheCheatMenusButtonsLeaveTheirIconsWhole) {
    using namespace ZellCore::Cheats;
    Quenby::Storage::KeyValueStore::Set(CheatManager::HelpShownKey, true);
    auto* race = Open<ZellCore::Screens::GameplayScreen>(ZellCore::ScreenNames::Race, std::string("1 1"));
    ASSERT_NE(race, nullptr);
    Tap(race->CheatsButton().GetBounds());
    CheatTrigger& menu = race->CheatMenu();
    ASSERT_TRUE(menu.GetEnabled());
    ASSERT_EQ(menu.Buttons().Count(), 4);
    const Rectangle screen(0, 0, Quenby::Display::Screen::Width, Quenby::Display::Screen::Height);
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        const auto* icon = CheatManager::Icon(Cheat(n));
        ASSERT_TRUE(icon && icon->Texture);
        const Rectangle drawn = Drawn(*icon, menu.IconPosition(Cheat(n)), CheatTrigger::IconFactor);
        const Rectangle button = menu.Buttons().GetWidget(n - 1).GetBounds();
        EXPECT_TRUE(Within(drawn, screen));
        EXPECT_FALSE(Overlap(drawn, button)) << "icon " << Describe(drawn) << ", button " << Describe(button);
    }
    Screenshot(Shot("race-cheats"));
}

// The pause menu, opened by the pause button in a running race (1-1, whose tutorial gives it the help button):
// the buttons on its panel (restart, levels, menu) lie within the panel's picture, and the round music and help
// buttons, on the screen, cover none of its ink.
TEST_P(ScreenLayoutTest, ThePauseMenusMusicButtonLeavesThePanelWhole) {
    auto* race = RunningRace();
    ASSERT_NE(race, nullptr);
    Tap(race->PauseButton().GetBounds());
    const ZellCore::UI::ImagePanel& menu = race->PauseMenu();
    ASSERT_TRUE(menu.IsVisible);
    ASSERT_NE(menu.Image.Texture, nullptr);
    const Rectangle panel = Drawn(menu.Image, menu.Image.Position);
    for (int i : {1, 2, 3}) EXPECT_TRUE(Within(menu.GetWidget(i).GetBounds(), panel)) << i;
    ASSERT_NE(race->HelpButton(), nullptr);
    const std::vector<Vector2> ink = Ink(*menu.Image.Texture, menu.Image.Position - menu.Image.Origin, 1.0f);
    for (const auto& [name, button] : {std::pair<const char*, Rectangle>{"music", race->MusicToggle().GetBounds()},
                                       {"help", race->HelpButton()->GetBounds()}}) {
        EXPECT_TRUE(Within(button, Rectangle(0, 0, Quenby::Display::Screen::Width, Quenby::Display::Screen::Height)));
        const float r = float(button.Width) / 2.0f, cx = float(button.X) + r,
                    cy = float(button.Y) + float(button.Height) / 2.0f;
        size_t covered = 0;
        for (const Vector2& p : ink)
            if ((p.X - cx) * (p.X - cx) + (p.Y - cy) * (p.Y - cy) < r * r) ++covered;
        EXPECT_EQ(covered, 0u) << name << " " << Describe(button) << ", panel " << Describe(panel);
    }
    Screenshot(Shot("race-pause"));
}

// The level editor's leave prompt in a running race (a terrain piece picked up, then E twice): its message
// and its panel (title and answers) lie clear of the race's clock, fuel gauge and pause button.
TEST_P(ScreenLayoutTest, TheEditorsLeavePromptInARaceLiesClearOfTheHud) {
    using Corbel::Framework::Input::Keys;
    auto* race = RunningRace();
    ASSERT_NE(race, nullptr);
    auto& editor = race->GetEditor();
    Press(Keys::E);
    for (int i = 0; i < 6; ++i) Press(Keys::Up);
    Press(Keys::Down);
    Press(Keys::Down);
    Press(Keys::Enter);
    ASSERT_EQ(editor.GetCurrentLayer(), 2);  // the terrain pieces
    ASSERT_FALSE(race->GetTerrain().Pieces().empty());
    editor.Grid().SetCursorPosition(race->GetTerrain().Pieces().front()->Centre);
    Fire();
    Press(Keys::Space);
    Press(Keys::E);
    Press(Keys::E);
    ASSERT_TRUE(editor.ConfirmPanel().Active);
    ASSERT_EQ(race->GetState(), ZellCore::Screens::GameplayScreen::Running);
    const auto& clock = ZellCore::Screens::GameplayScreen::RaceClock();
    const Vector2 digits = Quenby::Display::GlyphFont::MeasureString(ZellCore::UI::FormatTime(clock.GetTime(), 1),
                                                                     clock.TextScale * clock.Icon().Scale.X);
    const Rectangle hud[] = {Drawn(clock.Icon(), clock.Icon().Position),
                             Rectangle(int(clock.TextPosition().X), int(clock.TextPosition().Y - digits.Y / 2),
                                       int(std::ceil(digits.X)), int(std::ceil(digits.Y))),
                             Drawn(race->Dial().Dial(), race->Dial().Dial().Position), race->PauseButton().GetBounds()};
    const Rectangle prompt[] = {editor.ConfirmMessageBounds(), editor.ConfirmPanel().PanelRect};
    for (const Rectangle& p : prompt) {
        EXPECT_GT(p.Width, 0);
        for (const Rectangle& h : hud) EXPECT_FALSE(Overlap(p, h)) << "prompt " << Describe(p) << ", HUD " << Describe(h);
    }
    Screenshot(Shot("race-leave-prompt"));
}

// The share of a picture's opaque texels (those no brighter than `brightest`, summed over the channels), drawn
// with its top-left corner at `at` and at `scale`, that a screenshot (`px` pixels a point) shows in the texel's
// own colour: near 1 where the picture is drawn on top. Texels drawn within the `skipped` rectangles (and a few
// points round them) are left out.
double Showing(const std::vector<uint8_t>& pixels, int px, const Corbel::Framework::Graphics::Texture2D& t, Vector2 at, float scale,
               int brightest = 765, const std::vector<Rectangle>& skipped = {}) {
    std::vector<Corbel::Framework::Color> data;
    t.GetData(data);
    const float kx = float(t.Width()) * scale / float(t.PixelWidth()), ky = float(t.Height()) * scale / float(t.PixelHeight());
    const int width = Quenby::Display::Screen::Width * px, height = Quenby::Display::Screen::Height * px;
    size_t opaque = 0, shown = 0;
    for (int y = 0; y < t.PixelHeight(); ++y)
        for (int x = 0; x < t.PixelWidth(); ++x) {
            const auto c = data[size_t(y) * size_t(t.PixelWidth()) + size_t(x)];
            const int sx = int((at.X + (float(x) + 0.5f) * kx) * float(px)), sy = int((at.Y + (float(y) + 0.5f) * ky) * float(px));
            if (c.GetA() < 250 || c.GetR() + c.GetG() + c.GetB() > brightest || sx < 0 || sy < 0 || sx >= width || sy >= height)
                continue;
            if (std::any_of(skipped.begin(), skipped.end(), [&](Rectangle r) {
                    r.Inflate(4, 4);
                    return r.Contains(sx / px, sy / px);
                }))
                continue;
            ++opaque;
            const size_t i = (size_t(sy) * size_t(width) + size_t(sx)) * 4;
            if (std::abs(pixels[i] - c.GetR()) + std::abs(pixels[i + 1] - c.GetG()) + std::abs(pixels[i + 2] - c.GetB()) < 60) ++shown;
        }
    return opaque ? double(shown) / double(opaque) : 0.0;
}

// The level editor switched on in a running race, each layer chosen from its menu, the terrain's piece carried
// and a new outline begun: while it edits, its overlay takes the HUD's place (the fuel dial's dark rim and the
// pause button, drawn before, show no more), every line of it is drawn at its font's own size, on the screen and
// clear of the others, and the layer menu's title stands on the menu's dark box.
TEST_P(ScreenLayoutTest, TheLevelEditorOverARaceReadsAtTheDevicesSizeInPlaceOfTheHud) {
    using Corbel::Framework::Input::Keys;
    using Quenby::Editor::EditorOverlay;
    auto* race = RunningRace();
    ASSERT_NE(race, nullptr);
    Fire(60);  // the clock's icon fades in
    const int px = Tablet() ? 1 : 2;
    const auto& dial = race->Dial().Dial();
    const auto& pause = race->PauseButton();
    // Where the overlay's lines lie, on their dark plates, the HUD is not looked for.
    auto hud = [&](const std::vector<uint8_t>& pixels, const std::vector<Rectangle>& lines = {}) {
        return std::vector<double>{
            Showing(pixels, px, *dial.Texture, dial.Position - dial.Origin * dial.Scale.X, dial.Scale.X, 250, lines),
            Showing(pixels, px, *pause.Texture, pause.Position - pause.Origin * pause.Scale.X, pause.Scale.X, 765, lines)};
    };
    ASSERT_TRUE(dial.Texture && pause.Texture);
    for (const double shown : hud(Screenshot(Shot("editor-before")))) EXPECT_GT(shown, 0.6) << "the HUD is drawn";
    auto& editor = race->GetEditor();
    const auto& font = *Quenby::Content::ContentCache::DebugFont;
    const float lineHeight = font.MeasureString("X").Y;
    const Rectangle screen(0, 0, Quenby::Display::Screen::Width, Quenby::Display::Screen::Height);
    auto check = [&](const std::string& name) {
        SCOPED_TRACE(name);
        const auto pixels = Screenshot(Shot("editor-" + name));
        for (const double shown : hud(pixels, EditorOverlay::DrawnLines())) EXPECT_LT(shown, 0.2) << "the HUD is drawn over the editor";
        const auto& lines = EditorOverlay::DrawnLines();
        const int gap = int(EditorOverlay::Margin);
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_TRUE(Within(lines[i], screen)) << i;
            EXPECT_GE(float(lines[i].Height), std::floor(lineHeight)) << "line " << i << " " << Describe(lines[i]);
            // Eighteen pixels high or more, on a tablet as on a phone.
            EXPECT_GE(lines[i].Height * px, 16) << "line " << i << " " << Describe(lines[i]);
            // Apart from the others, on one row by a margin at least.
            Rectangle wider = lines[i];
            wider.Inflate(gap, 0);
            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE(Overlap(wider, lines[j])) << "lines " << j << " and " << i << ": " << Describe(lines[j]) << ", "
                                                       << Describe(lines[i]);
            // Light text, drawn once: its letters show light, and where the line lies over a light scene (the
            // row just above its letters, on its plate, is not dark) no black copy of it shows set off down and
            // right, as a shadow did, reading as a second text.
            auto sum = [&](int x, int y) {
                const size_t k = (size_t(y) * size_t(screen.Width * px) + size_t(x)) * 4;
                return pixels[k] + pixels[k + 1] + pixels[k + 2];
            };
            int light = 0, black = 0, all = 0, above = 0, aboveAll = 0;
            for (int y = lines[i].Y * px; y < (lines[i].GetBottom() + 4) * px && y < screen.Height * px; ++y)
                for (int x = lines[i].X * px; x < (lines[i].GetRight() + 3) * px && x < screen.Width * px; ++x) {
                    ++all;
                    if (sum(x, y) < 30) ++black;
                    if (y < lines[i].GetBottom() * px && x < lines[i].GetRight() * px && sum(x, y) > 400) ++light;
                }
            for (int x = lines[i].X * px; x < lines[i].GetRight() * px && lines[i].Y > 0; ++x, ++aboveAll)
                above += sum(x, lines[i].Y * px - 1);
            EXPECT_GT(light, all / 50) << "line " << i << " " << Describe(lines[i]) << " is not light";
            if (aboveAll > 0 && above / aboveAll > 120) {
                EXPECT_LT(black, all / 33) << "line " << i << " " << Describe(lines[i]) << " has black text beside it";
            }
        }
        return pixels;
    };
    // The menu's title on dark pixels: beside its letters, across the panel, on the title's rows.
    Press(Keys::E);
    ASSERT_TRUE(editor.LayerMenu().Active);
    {
        const auto pixels = check("layer-menu");
        const auto& menu = editor.LayerMenu();
        const Rectangle title = menu.TitleBounds();
        int dark = 0, all = 0;
        for (int y = title.Y; y < title.GetBottom(); ++y)
            for (int x = menu.PanelRect.X; x < menu.PanelRect.GetRight(); ++x) {
                if (x >= title.X - 2 && x < title.GetRight() + 2) continue;
                const size_t i = (size_t(y * px) * size_t(screen.Width * px) + size_t(x * px)) * 4;
                ++all;
                if (pixels[i] + pixels[i + 1] + pixels[i + 2] < 300) ++dark;
            }
        EXPECT_GT(all, 0);
        EXPECT_GT(dark, all * 9 / 10) << "the menu's title stands on the sky";
    }
    const size_t count = editor.Layers().size();
    for (size_t layer = 0; layer < count; ++layer) {
        if (layer > 0) Press(Keys::E);
        for (size_t i = 0; i < count + 1; ++i) Press(Keys::Up);
        for (size_t i = 0; i < layer; ++i) Press(Keys::Down);
        Press(Keys::Enter);
        ASSERT_EQ(editor.GetCurrentLayer(), int(layer));
        check(editor.Layers()[layer]->GetDisplayName());
    }
    Press(Keys::E);
    for (size_t i = 0; i < count + 1; ++i) Press(Keys::Up);
    Press(Keys::Down);
    Press(Keys::Down);
    Press(Keys::Enter);
    ASSERT_EQ(editor.GetCurrentLayer(), 2);  // the terrain pieces
    ASSERT_FALSE(race->GetTerrain().Pieces().empty());
    const Vector2 centre = race->GetTerrain().Pieces().front()->Centre;
    editor.Grid().SetCursorPosition(centre);
    Fire();
    check("terrain-hovered");
    Press(Keys::Space);
    check("terrain-carried");
    Press(Keys::Space);
    editor.Grid().SetCursorPosition(centre - Vector2(0.0f, 3000.0f));
    Fire();
    Press(Keys::Space);
    check("terrain-outline");
}

// The results panel of a race: the level label's letters lie inside the rim of the panel's picture and
// above the item slots under them.
TEST_P(ScreenLayoutTest, TheResultsPanelsLevelLabelLiesInsideItsRim) {
    using Quenby::Display::GlyphFont;
    auto* race = Open<ZellCore::Screens::GameplayScreen>(ZellCore::ScreenNames::Race, std::string("1 1"));
    ASSERT_NE(race, nullptr);
    const ZellCore::UI::HudPanelB& panel = race->ResultsPanel();
    ASSERT_NE(panel.Image.Texture, nullptr);
    // Each glyph is drawn centred on the label's height.
    const float scale = ZellCore::UI::PanelControl::LevelLabelScale, y = panel.LevelLabelPosition().Y;
    float top = 1e9f, bottom = -1e9f;
    for (const char c : panel.LevelLabel()) {
        ASSERT_TRUE(GlyphFont::Glyphs.count(c)) << c;
        for (const Vector2& p : Ink(*GlyphFont::Glyphs.at(c), Vector2(0.0f, y - GlyphFont::Origins[c].Y * scale), scale)) {
            top = std::min(top, p.Y);
            bottom = std::max(bottom, p.Y);
        }
    }
    const float rim = Tablet() ? 16.0f : 8.0f;
    EXPECT_GE(top, float(Drawn(panel.Image, panel.Image.Position).Y) + rim) << "the label reaches into the panel's rim";
    using ZellCore::UI::HudPanelB;
    const auto slot = game->ContentCache->Load<Corbel::Framework::Graphics::Texture2D>(HudPanelB::SlotTexture,
                                                                                       Quenby::Content::CachePriority::Shared);
    EXPECT_LE(bottom, panel.ItemSlotPosition(1).Y - float(slot->Height()) * HudPanelB::ItemScale / 2.0f)
        << "the label runs into the slots";
}

// The title's achievements list, opened as its button opens it, with two achievements reported to the service: every
// achievement of the game by its title with the percent the service holds, page after page (Next) to the
// last, and each page's lines all in the alert's box on the screen.
TEST_P(ScreenLayoutTest, TheTitlesAchievementsListShowsEveryAchievementByItsTitle) {
    using Platform::AlertView;
    using ZellCore::Progress::AchievementTable;
    // The title as the start-up scene brings it up, with the services it starts.
    for (int i = 0; i < 900 && (game->StartupScene() || !dynamic_cast<ZellCore::Screens::TitleScreen*>(game->CurrentScreen())); ++i)
        Fire();
    for (int i = 0; i < 600 && !ZellCore::Services::GameCenterSession::SignedIn(); ++i) Fire();
    ASSERT_TRUE(ZellCore::Services::GameCenterSession::SignedIn());
    ASSERT_GT(AchievementTable::Records().size(), 2 * Quenby::APIs::GameKit::GCAchievements::PageSize);
    const std::pair<const char*, double> reported[] = {{"airtime", 100.0}, {"distance2", 12.5}};
    for (const auto& [key, percent] : reported) Platform::GameService::Shared().ReportAchievement(AchievementTable::GameCenterId(key), percent, nullptr);
    Fire(12);  // the service answers a tenth of a second later
    std::vector<std::string> expected;
    for (const auto& [key, info] : AchievementTable::Records()) {
        int percent = 0;
        for (const auto& [k, p] : reported)
            if (key == k) percent = int(p);
        expected.push_back(info.Name + ": " + std::to_string(percent) + "%");
    }
    const int px = Tablet() ? 1 : 2;
    // What the title's achievements button runs.
    ASSERT_TRUE(ZellCore::Screens::TitleScreen::ShowAchievements);
    ZellCore::Screens::TitleScreen::ShowAchievements();
    Fire();
    std::vector<std::string> lines;
    for (int page = 0; page < 20 && AlertView::IsShown(); ++page) {
        SCOPED_TRACE(page);
        const AlertView::Alert& alert = AlertView::Current();
        std::vector<std::string> message;
        for (size_t start = 0; start <= alert.Message.size();) {
            const size_t end = std::min(alert.Message.find('\n', start), alert.Message.size());
            message.push_back(alert.Message.substr(start, end - start));
            start = end + 1;
        }
        EXPECT_EQ(AlertView::MessageLinesFor(alert.Message, Quenby::Display::Screen::Width * px, Quenby::Display::Screen::Height * px),
                  message);
        lines.insert(lines.end(), message.begin(), message.end());
        const auto next = std::find(alert.Buttons.begin(), alert.Buttons.end(), Quenby::APIs::GameKit::GCAchievements::NextButton);
        AlertView::Answer(next == alert.Buttons.end() ? 0 : int(next - alert.Buttons.begin()));
        Fire();
    }
    EXPECT_FALSE(AlertView::IsShown());
    EXPECT_EQ(lines, expected);
}

// The shop's header with a balance of seven digits and with the largest and the smallest the store can hold:
// no letter of it reaches the screen's right edge (a cut balance runs into it) and it shows right of its coin.
TEST_P(ScreenLayoutTest, TheShopHeadersBalanceFitsOnTheScreen) {
    namespace Keys_ = ZellCore::ProgressKeys;
    using Quenby::Storage::KeyValueStore;
    const int px = Tablet() ? 1 : 2;
    for (const int32_t coins : {9999999, INT32_MAX, INT32_MIN}) {
        SCOPED_TRACE(coins);
        KeyValueStore::Set(Keys_::EarnedCoins, coins);
        KeyValueStore::Set(Keys_::PurchasedCoins, 0);
        KeyValueStore::Set(Keys_::SpentCoins, 0);
        auto* shop = Open<ZellCore::Shop::ShopPage>(ZellCore::ScreenNames::ShopHub);
        ASSERT_NE(shop, nullptr);
        ASSERT_EQ(ZellCore::PlayerProgress::GetCoins(), coins);
        const auto pixels = Screenshot(Shot("shop-balance-" + std::to_string(coins)));
        const int width = Quenby::Display::Screen::Width * px, header = shop->HeaderHeight() * px;
        const int coin = int((shop->CoinIcon().Position.X + float(shop->CoinIcon().Width()) / 2.0f) * float(px));
        int atEdge = 0, beside = 0;
        for (int y = 0; y < header; ++y)
            for (int x = coin; x < width; ++x) {
                const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
                if (pixels[i] < 235 || pixels[i + 1] < 235 || pixels[i + 2] < 235) continue;
                (x >= width - 3 * px ? atEdge : beside) += 1;
            }
        EXPECT_EQ(atEdge, 0);
        EXPECT_GT(beside, 20 * px * px);
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, ScreenLayoutTest, ::testing::Values("phone", "tablet"));

// A race of world 1 level 1 driven to its results: the achievements it completes come up in toasts while
// the results panel counts, and none of them, all the while it shows, covers the panel's picture.
class ResultsToastTest : public ZellCore::Testing::DrivenGameTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ResultsToastTest, NoToastCoversTheResultsPanel) {
    using ZellCore::UI::ToastQueue;
    OpenHost(std::string("results_toast_") + GetParam(), GetParam());
    LaunchToTitle();
    auto* race = RaceToResults();
    ASSERT_NE(race, nullptr);
    const ZellCore::UI::HudPanelB& panel = race->ResultsPanel();
    ASSERT_NE(panel.Image.Texture, nullptr);
    int shown = 0;
    for (int i = 0; i < 900; ++i) {
        Fire();
        const auto& toast = ToastQueue::Current();
        if (!toast || !toast->IsShowing || !panel.IsFadedIn()) continue;
        const Rectangle banner = Drawn(toast->GetBackground(), toast->GetBackground().Position);
        if (banner.GetBottom() <= 0 || banner.Y >= Quenby::Display::Screen::Height) continue;
        ++shown;
        const Rectangle image = Drawn(panel.Image, panel.Image.Position);
        EXPECT_FALSE(Overlap(banner, image)) << "toast " << Describe(banner) << ", panel " << Describe(image);
        if (toast->IsShown() && shown % 60 == 1) Screenshot(std::string("results-toast-") + GetParam());
    }
    EXPECT_GT(shown, 60) << "no achievement came up";
}

INSTANTIATE_TEST_SUITE_P(Devices, ResultsToastTest, ::testing::Values("phone", "tablet"));

}  // namespace

namespace {

// The front-end screens on the phone, the tall phone and the tablet: what they draw reaches the screen's
// edges, and nothing is cut by them.
class WholeScreenTest : public ScreenLayoutTest {
protected:
    // The screen of that key, its first alerts answered, settled, and its picture.
    std::vector<uint8_t> ShotOf(int key, std::optional<std::string> argument, const std::string& name) {
        if (!Open(key, std::move(argument))) {
            ADD_FAILURE() << "no screen " << ZellCore::ScreenNames::Name(key);
            return {};
        }
        for (int i = 0; i < 5 && Platform::AlertView::IsShown(); ++i) {
            Platform::AlertView::Answer(0);
            Fire();
        }
        Fire(30);
        return Screenshot(Shot(name));
    }
    int PixelsPerPoint() const { return Tablet() ? 1 : 2; }
    std::array<int, 3> Pixel(const std::vector<uint8_t>& pixels, int x, int y) const {
        const size_t i = (size_t(y) * size_t(Quenby::Display::Screen::Width * PixelsPerPoint()) + size_t(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    // Rows where the picture changes sharply from one pixel column to the next at column x: a picture that
    // ends there in a straight edge shows as many.
    int EdgeRows(const std::vector<uint8_t>& pixels, int x) const {
        int rows = 0;
        for (int y = 0; y < Quenby::Display::Screen::Height * PixelsPerPoint(); ++y) {
            const auto a = Pixel(pixels, x - 1, y), b = Pixel(pixels, x, y);
            if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 60) ++rows;
        }
        return rows;
    }
};

// The band of the tall phone's screen that a picture of the 512 points the phones' full-screen pictures
// have covers when centred (x = 56 to 1080 of its 1136 pixels): no screen ends a picture there, neither the
// front-end screens nor the first race's steps; they reach the edges as on a phone. On every device the steps'
// veil darkens the screen's sides as it darkens its middle.
TEST_P(WholeScreenTest, NoScreenEndsAPictureAtTheBandOfAPhonesPictureWidth) {
    using namespace ZellCore::ScreenNames;
    const int px = PixelsPerPoint(), width = Quenby::Display::Screen::Width * px;
    const int band = Tablet() ? 0 : std::max(0, (Quenby::Display::Screen::Width - 512) / 2 * px);
    auto check = [&](const std::vector<uint8_t>& pixels, const std::string& name) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(pixels.empty());
        if (band == 0) return;
        EXPECT_LT(EdgeRows(pixels, band), 40) << "a picture ends at x = " << band;
        EXPECT_LT(EdgeRows(pixels, width - band), 40) << "a picture ends at x = " << width - band;
    };
    const std::pair<int, const char*> screens[] = {{Title, nullptr},     {WorldSelect, "1"},    {LevelSelect, "1"},
                                                   {ShopHub, nullptr},   {LookShopA, nullptr},  {LookShopB, nullptr},
                                                   {CoinsShop, nullptr}, {CheatsShop, nullptr}, {Information, "1"},
                                                   {VersusMenu, nullptr}, {Links, nullptr}};
    for (const auto& [key, argument] : screens) {
        const std::string name = std::string("band-") + Name(key);
        check(ShotOf(key, argument ? std::optional<std::string>(argument) : std::nullopt, name), name);
    }
    // The first race's steps, over a veil that darkens the whole screen: as dark at its sides as inside.
    auto* race = Open<ZellCore::Screens::GameplayScreen>(Race, std::string("1 1"));
    ASSERT_NE(race, nullptr);
    for (int i = 0; i < 600 && !race->StepOverlay().GetEnabled(); ++i) Fire();
    ASSERT_TRUE(race->StepOverlay().GetEnabled());
    Fire(30);
    const auto steps = Screenshot(Shot("band-race-steps"));
    check(steps, "race steps");
    const int y = Quenby::Display::Screen::Height * px / 10;
    for (const int side : {band / 2, width - 1 - band / 2}) {
        const auto at = Pixel(steps, side, y), inside = Pixel(steps, width / 4, y);
        EXPECT_LT(std::abs(at[0] - inside[0]) + std::abs(at[1] - inside[1]) + std::abs(at[2] - inside[2]), 40)
            << "the veil leaves the side at x = " << side << " bright";
    }
}

// The round back button of the level list, the world selection, the links, the credits and the two-player
// menu: drawn (its orange in the screen's lower left), and none of its orange on the last two pixel rows,
// where the screen's edge would cut it.
TEST_P(WholeScreenTest, TheBackButtonLiesWholeOnTheScreen) {
    using namespace ZellCore::ScreenNames;
    const int px = PixelsPerPoint(), width = Quenby::Display::Screen::Width * px, height = Quenby::Display::Screen::Height * px;
    auto orange = [](std::array<int, 3> c) { return c[0] > 200 && c[1] > 60 && c[1] < 180 && c[2] < 80; };
    const std::pair<int, const char*> screens[] = {
        {LevelSelect, "1"}, {WorldSelect, "1"}, {Links, nullptr}, {Information, "1"}, {VersusMenu, nullptr}};
    for (const auto& [key, argument] : screens) {
        SCOPED_TRACE(Name(key));
        const auto pixels = ShotOf(key, argument ? std::optional<std::string>(argument) : std::nullopt, std::string("back-") + Name(key));
        ASSERT_FALSE(pixels.empty());
        int drawn = 0, cut = 0;
        for (int y = height * 4 / 5; y < height; ++y)
            for (int x = 0; x < width / 5; ++x)
                if (orange(Pixel(pixels, x, y))) (y >= height - 2 ? cut : drawn) += 1;
        EXPECT_GT(drawn, 300 * px * px) << "no back button";
        EXPECT_EQ(cut, 0) << "the back button reaches the bottom edge";
    }
}

// The links screen's buttons (back, the three link pictures, information) as the screen places them: each
// wholly on the screen and apart from the others.
TEST_P(WholeScreenTest, TheLinksButtonsLieApartOnTheScreen) {
    auto* links = Open<ZellCore::Screens::LinksScreen>(ZellCore::ScreenNames::Links);
    ASSERT_NE(links, nullptr);
    const Rectangle screen(0, 0, Quenby::Display::Screen::Width, Quenby::Display::Screen::Height);
    const auto& buttons = links->Buttons();
    ASSERT_EQ(buttons.Count(), 5);
    for (int i = 0; i < buttons.Count(); ++i) {
        const Rectangle a = buttons.GetWidget(i).GetBounds();
        EXPECT_GT(a.Width, 0) << i;
        EXPECT_TRUE(Within(a, screen)) << i;
        for (int j = 0; j < i; ++j)
            EXPECT_FALSE(Overlap(a, buttons.GetWidget(j).GetBounds())) << j << " " << Describe(buttons.GetWidget(j).GetBounds()) << " and " << i << " " << Describe(a);
    }
}

// The level editor in a running race on each device: the layer menu ("Edit What") and the leave prompt
// ("Keep Changes", Yes, No) read at the phone's size, about 18 pixels high, their texts apart and on their
// boxes, the prompt's box clear of its message above by a margin; an asset picked up shows its five lines
// (position, rotation, scale, flip, name) as large, each line's plate a margin inside the screen.
TEST_P(WholeScreenTest, TheEditorsMenusAndACarriedAssetsLinesReadAtThePhonesSize) {
    using Corbel::Framework::Input::Keys;
    using Quenby::Editor::EditorOverlay;
    auto* race = RunningRace();
    ASSERT_NE(race, nullptr);
    auto& editor = race->GetEditor();
    const int px = PixelsPerPoint();
    const Rectangle screen(0, 0, Quenby::Display::Screen::Width, Quenby::Display::Screen::Height);
    // As many pixels high as on a phone, where the font is drawn at its size over two pixels a point.
    const auto& font = *Quenby::Content::ContentCache::DebugFont;
    auto readable = [&](const Rectangle& text, const std::string& what) {
        EXPECT_GE(text.Height * px, 2 * int(font.MeasureString(what).Y) - 1) << what << " " << Describe(text);
        EXPECT_TRUE(Within(text, screen)) << what;
    };
    auto menu = [&](const Quenby::UI::Menus::MenuPanel& panel) {
        ASSERT_TRUE(panel.Active);
        const Rectangle title = panel.TitleBounds();
        readable(title, panel.Title);
        EXPECT_TRUE(Within(title, panel.PanelRect)) << "the title";
        for (int32_t i = 0; i < panel.EntryCount(); ++i) {
            const Rectangle entry = panel.EntryBounds(i);
            readable(entry, panel.Entries[size_t(i)].GetValue());
            EXPECT_TRUE(Within(entry, panel.EntriesRect)) << i;
            EXPECT_FALSE(Overlap(entry, title)) << i;
            if (i > 0) { EXPECT_FALSE(Overlap(entry, panel.EntryBounds(i - 1))) << i; }
        }
    };
    Press(Keys::E);
    {
        SCOPED_TRACE("layer menu");
        menu(editor.LayerMenu());
        Screenshot(Shot("editor-layer-menu"));
    }
    // The placed assets, and the smallest asset the camera shows picked up.
    const auto& layers = editor.Layers();
    size_t index = 0;
    while (index < layers.size() && layers[index]->GetDisplayName() != "Placed Assets") ++index;
    ASSERT_LT(index, layers.size());
    auto* assets = dynamic_cast<Quenby::AssetSystem::AssetLayer*>(layers[index].get());
    ASSERT_NE(assets, nullptr);
    for (size_t i = 0; i < layers.size() + 1; ++i) Press(Keys::Up);
    for (size_t i = 0; i < index; ++i) Press(Keys::Down);
    Press(Keys::Enter);
    ASSERT_EQ(editor.GetCurrentLayer(), int(index));
    const auto* shown = assets->VisibleAt(assets->GetCurrentDepth());
    ASSERT_TRUE(shown && !shown->empty()) << "no asset in view";
    const Vector2 at = shown->front()->Position;
    editor.Grid().SetCursorPosition(Vector2(at.X * assets->GetCurrentDepth(), at.Y));
    Fire();
    Press(Keys::Space);
    ASSERT_NE(assets->Selected, nullptr);
    {
        SCOPED_TRACE("carried asset");
        Screenshot(Shot("editor-asset-carried"));
        const auto& lines = EditorOverlay::DrawnLines();
        int left = 0;
        const int pad = int(std::ceil(EditorOverlay::PlatePadding * EditorOverlay::TextScale()));
        for (const Rectangle& line : lines) {
            EXPECT_GE(line.Height * px, 2 * int(font.MeasureString("X").Y) - 1) << Describe(line);
            Rectangle plate = line;
            plate.Inflate(pad, pad);
            Rectangle inside = screen;
            inside.Inflate(-int(EditorOverlay::Margin), 0);
            EXPECT_TRUE(Within(plate, inside)) << "the plate of " << Describe(line);
            if (line.X < screen.Width / 4) ++left;
        }
        EXPECT_GE(left, 5) << "the carried asset's lines";
    }
    // E opens the layer menu, E again leaves: the picked-up asset asks first.
    Press(Keys::E);
    Press(Keys::E);
    {
        SCOPED_TRACE("leave prompt");
        const auto& prompt = editor.ConfirmPanel();
        menu(prompt);
        Rectangle message = editor.ConfirmMessageBounds();
        readable(message, Quenby::Editor::LevelEditor::ConfirmMessage);
        // A few pixels of the race between the message's plate and the box below it.
        message.Inflate(0, int(std::ceil(EditorOverlay::PlatePadding * EditorOverlay::TextScale())));
        EXPECT_GE((prompt.PanelRect.Y - message.GetBottom()) * px, 4)
            << "the box " << Describe(prompt.PanelRect) << " and the message's plate " << Describe(message);
        Screenshot(Shot("editor-leave-prompt"));
    }
}

// Every menu of the level editor in a running race, on each device: the layer menu, the level items' kinds
// ("Choose a Kind") and the terrain palette of a dozen kept pieces. A menu's box lies between the screen's top and
// bottom, and as Down walks the highlight over every entry and Up walks it back, the highlighted entry (the
// palette's cell) is drawn whole on the screen, an entry inside the box.
TEST_P(WholeScreenTest, EveryEditorMenuKeepsItsHighlightOnTheScreen) {
    using Corbel::Framework::Input::Keys;
    using Quenby::UI::Menus::MenuPanel;
    namespace Format = Quenby::LayerSystem::LevelFormat;
    auto* race = RunningRace();
    ASSERT_NE(race, nullptr);
    auto& editor = race->GetEditor();
    const Rectangle screen(0, 0, Quenby::Display::Screen::Width, Quenby::Display::Screen::Height);
    auto walk = [&](const MenuPanel& panel, const std::string& what, const std::function<Rectangle()>& highlight) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(panel.Active);
        ASSERT_GT(panel.EntryCount(), 1);
        auto check = [&] {
            const Rectangle shown = highlight();
            EXPECT_TRUE(Within(shown, screen)) << "entry " << panel.SelectedIndex << " at " << Describe(shown);
            if (panel.DrawBackground && dynamic_cast<const Quenby::TerrainSystem::TerrainPalette*>(&panel) == nullptr) {
                EXPECT_TRUE(Within(shown, panel.EntriesRect)) << "entry " << panel.SelectedIndex << " at " << Describe(shown);
                EXPECT_GE(panel.PanelRect.Y, 0) << "the box " << Describe(panel.PanelRect);
                EXPECT_LE(panel.PanelRect.GetBottom(), screen.GetBottom()) << "the box " << Describe(panel.PanelRect);
            }
        };
        for (int32_t i = 0; i < panel.EntryCount(); ++i) Press(Keys::Up);
        check();
        for (int32_t i = 1; i < panel.EntryCount(); ++i) {
            Press(Keys::Down);
            check();
        }
        EXPECT_EQ(panel.SelectedIndex, panel.EntryCount() - 1);
        Screenshot(Shot("editor-menu-" + what));
        for (int32_t i = 1; i < panel.EntryCount(); ++i) {
            Press(Keys::Up);
            check();
        }
    };
    auto entry = [](const MenuPanel& panel) { return [&panel] { return panel.EntryBounds(panel.SelectedIndex); }; };
    auto choose = [&](const std::string& layer) {
        Press(Keys::E);
        const auto& menu = editor.LayerMenu();
        ASSERT_TRUE(menu.Active);
        for (int32_t i = 0; i < menu.EntryCount(); ++i) Press(Keys::Up);
        for (int32_t i = 0; i < menu.IndexOf(layer); ++i) Press(Keys::Down);
        Press(Keys::Enter);
        ASSERT_FALSE(menu.Active) << layer;
    };
    Press(Keys::E);
    walk(editor.LayerMenu(), "layers", entry(editor.LayerMenu()));
    Press(Keys::E);
    for (const char* layer : {Format::ObjectDisplayName, Format::TerrainDisplayName}) {
        choose(layer);
        auto* current = editor.Layers()[size_t(editor.GetCurrentLayer())].get();
        if (auto* objects = dynamic_cast<Quenby::Objects::ObjectLayer*>(current)) {
            Press(Keys::O);
            walk(objects->KindMenu(), "kinds", entry(objects->KindMenu()));
        } else if (auto* terrain = dynamic_cast<Quenby::TerrainSystem::TerrainLayer*>(current)) {
            auto& palette = terrain->Palette();
            ASSERT_FALSE(terrain->Pieces().empty());
            while (palette.TemplateCount() < 12) palette.SaveTemplates(terrain->Pieces().front().get());
            Press(Keys::O);
            walk(palette, "palette", [&palette] { return palette.CellOf(size_t(palette.SelectedIndex)); });
        } else {
            ADD_FAILURE() << "no layer " << layer;
        }
        Press(Keys::O);
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, WholeScreenTest, ::testing::Values("phone", "phone-tall", "tablet"));

}  // namespace
namespace {
// A picture's area as drawn, in exact screen units, and whether two such areas share more than an edge.
struct Area {
    double X0, Y0, X1, Y1;
    explicit Area(const Rectangle& r) : X0(r.X), Y0(r.Y), X1(r.GetRight()), Y1(r.GetBottom()) {}
    explicit Area(const Quenby::Utilities::RectangleF& r) : X0(r.X), Y0(r.Y), X1(r.Right()), Y1(r.Bottom()) {}
    explicit Area(const Quenby::Display::QBAsset& a)
        : X0(a.Position.X - a.Origin.X * a.Scale.X), Y0(a.Position.Y - a.Origin.Y * a.Scale.Y),
          X1(X0 + a.Width() * a.Scale.X), Y1(Y0 + a.Height() * a.Scale.Y) {}
    bool Overlaps(const Area& o) const { return X0 < o.X1 && o.X0 < X1 && Y0 < o.Y1 && o.Y0 < Y1; }
};
std::ostream& operator<<(std::ostream& out, const Area& a) {
    return out << "(" << a.X0 << ", " << a.Y0 << ") .. (" << a.X1 << ", " << a.Y1 << ")";
}

// The two players' cards on the notice, between-rounds and series-result screens as the screens build them:
// each wholly on the screen, apart, at one height and mirror images about the screen's middle (the local
// player's on the left). The between-rounds title and its next-race or final plate stand apart and above the
// cards, the deciding-race plate between them; the rematch and leave buttons between the cards.
TEST_P(WholeScreenTest, TheTwoPlayerCardsStandSideBySideWithThePlatesAndButtonsClearOfThem) {
    using namespace ZellCore::Screens;
    const Rectangle screen(0, 0, Quenby::Display::Screen::Width, Quenby::Display::Screen::Height);
    using Cards = std::pair<Area, Area>;
    auto cards = [&](const ZellCore::UI::InfoPanel& left, const ZellCore::UI::InfoPanel& right) {
        const Rectangle l = left.FrameBounds(), r = right.FrameBounds();
        EXPECT_GT(l.Width, 0);
        EXPECT_TRUE(Within(l, screen));
        EXPECT_TRUE(Within(r, screen));
        EXPECT_FALSE(Overlap(l, r)) << Describe(l) << " and " << Describe(r);
        EXPECT_EQ(l.Y, r.Y);
        EXPECT_NEAR(l.X, screen.Width - r.GetRight(), 1) << "not mirrored: " << Describe(l) << " and " << Describe(r);
        return Cards(Area(l), Area(r));
    };
    auto apart = [](const Area& a, const char* what, const Cards& c) {
        EXPECT_FALSE(a.Overlaps(c.first)) << what << " " << a << " on the left card " << c.first;
        EXPECT_FALSE(a.Overlaps(c.second)) << what << " " << a << " on the right card " << c.second;
    };
    {
        SCOPED_TRACE("notice");
        auto* notice = Open<VersusNoticeScreen>(ZellCore::ScreenNames::VersusNotice);
        ASSERT_NE(notice, nullptr);
        cards(notice->LeftPanel(), notice->RightPanel());
        Screenshot(Shot("versus-notice"));
    }
    {
        SCOPED_TRACE("between rounds");
        auto* round = Open<VersusRoundScreen>(ZellCore::ScreenNames::VersusRound);
        ASSERT_NE(round, nullptr);
        const Cards c = cards(round->LeftPanel(), round->RightPanel());
        const Area title(round->Title());
        EXPECT_GE(title.Y0, 0.0);
        apart(title, "the title", c);
        for (const auto* plate : {&round->NextRaceImage(), &round->FinalImage()}) {
            const Area below(*plate);
            EXPECT_FALSE(title.Overlaps(below)) << title << " and " << below;
            EXPECT_GE(below.Y0, title.Y0);
            apart(below, "the plate", c);
        }
        apart(Area(round->DecidingImage()), "the deciding plate", c);
    }
    {
        SCOPED_TRACE("series result");
        auto* result = Open<VersusResultScreen>(ZellCore::ScreenNames::VersusResult);
        ASSERT_NE(result, nullptr);
        const Cards c = cards(result->LeftPanel(), result->RightPanel());
        const Rectangle rematch = result->RematchButton().GetBounds(), leave = result->LeaveButton().GetBounds();
        EXPECT_GT(rematch.Width, 0);
        EXPECT_FALSE(Overlap(rematch, leave));
        for (const Rectangle& button : {rematch, leave}) {
            EXPECT_TRUE(Within(button, screen));
            apart(Area(button), "a button", c);
        }
        Screenshot(Shot("versus-result"));
    }
}
}

// The front-end's pictures where their screens draw them, on the phone, the tall phone and the tablet.
namespace {
using Corbel::Framework::Vector2;

// The area an asset covers drawn from `at` at its scale times the factor, in exact screen units.
Area AssetAt(const Quenby::Display::QBAsset& asset, Vector2 at, float factor) {
    Quenby::Display::QBAsset placed = asset;
    placed.Position = at;
    placed.Scale = asset.Scale * factor;
    return Area(placed);
}

// The area a text of the glyph font covers drawn from `at`, as the font lays it out: each glyph drawn with
// its centre as origin, a quarter of its width right of its place in the aligned line, the line's middle
// at `at`'s height.
Area GlyphTextAt(const std::string& text, Vector2 at, float scale, int alignment) {
    using Quenby::Display::GlyphFont;
    const Vector2 align = Quenby::Utilities::TextHelper::AlignOffset(GlyphFont::MeasureString(text, scale), alignment);
    Area area(Rectangle(0, 0, 0, 0));
    bool first = true;
    double x = 0.0;
    for (const char c : text) {
        const auto glyph = GlyphFont::Glyphs.find(c);
        if (glyph == GlyphFont::Glyphs.end()) {
            x += GlyphFont::SpaceAdvance * scale;
            continue;
        }
        const Vector2 origin = GlyphFont::Origins[c];
        const double gx = at.X + origin.X / 2.0 + x - align.X - origin.X * scale, gy = at.Y - origin.Y * scale;
        const double w = glyph->second->Width() * double(scale), h = glyph->second->Height() * double(scale);
        area.X0 = first ? gx : std::min(area.X0, gx);
        area.Y0 = first ? gy : std::min(area.Y0, gy);
        area.X1 = first ? gx + w : std::max(area.X1, gx + w);
        area.Y1 = first ? gy + h : std::max(area.Y1, gy + h);
        first = false;
        x += w;
    }
    return area;
}

// An area moved back by a scroll offset: where a scrolled panel shows it.
Area Shifted(Area a, Vector2 by) {
    a.X0 -= by.X, a.X1 -= by.X, a.Y0 -= by.Y, a.Y1 -= by.Y;
    return a;
}
::testing::AssertionResult Within(const Area& inner, const Area& outer) {
    if (inner.X0 >= outer.X0 && inner.Y0 >= outer.Y0 && inner.X1 <= outer.X1 && inner.Y1 <= outer.Y1) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << inner << " is not within " << outer;
}

#define EXPECT_APART(a, b) EXPECT_FALSE(Area(a).Overlaps(Area(b))) << #a << " " << Area(a) << " and " << #b << " " << Area(b)

// Every level button of a world with all its stars: the stars of one button stand apart, and none of them
// lies on another button (the next in the row, or the one of the row below).
TEST_P(WholeScreenTest, ALevelButtonsStarsStayApartAndOffTheOtherButtons) {
    using ZellCore::Screens::SecondaryScreen;
    for (int level = 1; level <= SecondaryScreen::LevelCount; ++level)
        Quenby::Storage::KeyValueStore::Set(ZellCore::ProgressKeys::LevelScore(1, level), ZellCore::PlayerProgress::ItemsPerLevel);
    auto* list = Open<SecondaryScreen>(ZellCore::ScreenNames::LevelSelect, std::string("1"));
    ASSERT_NE(list, nullptr);
    for (int level = 1; level <= SecondaryScreen::LevelCount; ++level) {
        SCOPED_TRACE(level);
        const ZellCore::UI::ButtonWidgetB& button = list->LevelButton(level);
        ASSERT_EQ(button.StarCount(), ZellCore::PlayerProgress::ItemsPerLevel);
        for (int star = 0; star < button.StarCount(); ++star) {
            const auto at = button.StarBounds(star);
            ASSERT_GT(at.Width, 0.0f);
            if (star > 0) { EXPECT_APART(button.StarBounds(star - 1), at) << " stars " << star - 1 << " and " << star; }
            for (int other = 1; other <= SecondaryScreen::LevelCount; ++other)
                if (other != level) { EXPECT_APART(at, list->LevelButton(other).GetBounds()) << " star " << star << " on level " << other; }
        }
    }
    Screenshot(Shot("level-stars"));
}

// Each world's page: its picture, as the screen draws it, leaves the leaderboard and next buttons free.
TEST_P(WholeScreenTest, TheWorldPictureLeavesTheLeaderboardAndTheNextArrowFree) {
    using ZellCore::Screens::WorldSelectScreen;
    for (int world = 1; world <= ZellCore::PlayerProgress::WorldCount; ++world) {
        SCOPED_TRACE(world);
        auto* screen = Open<WorldSelectScreen>(ZellCore::ScreenNames::WorldSelect, std::to_string(world));
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->Pages().GetCurrentIndex(), world - 1);
        const auto picture = screen->PictureBounds();
        ASSERT_GT(picture.Width, 0.0f);
        EXPECT_APART(picture, screen->LeaderboardButton().GetBounds());
        EXPECT_APART(picture, screen->NextButton().GetBounds());
    }
}

// A locked world's page: the shade drawn over its button lies within the button's frame and clear of the
// unlock button, where the page is shown.
TEST_P(WholeScreenTest, ALockedWorldsShadeStaysOnItsButton) {
    using ZellCore::Screens::WorldSelectScreen;
    int locked = 0;
    for (int world = 2; world <= ZellCore::PlayerProgress::WorldCount; ++world) {
        SCOPED_TRACE(world);
        auto* screen = Open<WorldSelectScreen>(ZellCore::ScreenNames::WorldSelect, std::to_string(world));
        ASSERT_NE(screen, nullptr);
        auto& button = dynamic_cast<ZellCore::UI::ButtonWidgetC&>(screen->WorldButton(world - 1));
        if (!button.IsDisabled()) continue;
        ++locked;
        const Vector2 page = screen->Pages().GetOffset();
        const Area shade = Shifted(Area(button.OverlayBounds()), page), frame = Shifted(Area(button.DecorationBounds()), page);
        ASSERT_GT(shade.X1, shade.X0);
        EXPECT_TRUE(Within(shade, frame));
        EXPECT_APART(shade, screen->UnlockButton().GetBounds());
        if (world == 2) Screenshot(Shot("locked-world"));
    }
    EXPECT_GT(locked, 0) << "no world was locked";
}

// Three of the glyph font's widest figure: the widest record a card shows.
std::string WidestFigures() {
    char widest = '0';
    for (char c = '0'; c <= '9'; ++c)
        if (Quenby::Display::GlyphFont::MeasureString(std::string(1, c), 1.0f).X >
            Quenby::Display::GlyphFont::MeasureString(std::string(1, widest), 1.0f).X)
            widest = c;
    return std::string(3, widest);
}

// The notice screen's two cards with the widest record of three figures, for each world's picture and the
// general one: the picture lies within the card and clear of the record's icons and figures and of the
// lower divider.
TEST_P(WholeScreenTest, ANoticeCardsWorldPictureLeavesItsRecordFree) {
    using ZellCore::UI::MainInfoPanel;
    using ZellCore::UI::VersusNoticePanel;
    auto* notice = Open<ZellCore::Screens::VersusNoticeScreen>(ZellCore::ScreenNames::VersusNotice);
    ASSERT_NE(notice, nullptr);
    const std::string figures = WidestFigures();
    for (const VersusNoticePanel* card : {&notice->LeftPanel(), &notice->RightPanel()}) {
        SCOPED_TRACE(card->IsLocal() ? "left" : "right");
        const Rectangle frame = card->FrameBounds();
        ASSERT_GT(frame.Width, 0);
        const auto icons = card->IconBounds();
        const auto offsets = MainInfoPanel::RecordOffsets();
        for (int world = 0; world <= ZellCore::PlayerProgress::WorldCount; ++world) {
            SCOPED_TRACE(world);
            const auto picture = card->PictureBounds(world);
            ASSERT_GT(picture.Width, 0.0f);
            EXPECT_TRUE(Within(Area(picture), Area(frame)));
            EXPECT_APART(picture, card->SecondBarBounds());
            for (size_t row = 0; row < icons.size(); ++row) {
                SCOPED_TRACE(row);
                ASSERT_GT(icons[row].Width, 0.0f);
                EXPECT_APART(picture, icons[row]);
                const Area number = GlyphTextAt(figures, card->Centre() + offsets[row], MainInfoPanel::RecordScale,
                                                MainInfoPanel::RecordAlignment);
                EXPECT_FALSE(Area(picture).Overlaps(number)) << "picture " << Area(picture) << " and figures " << number;
            }
        }
    }
}

// The players' names on the two-player cards of the menu, the notice, the between-rounds and the result
// screens: each on its card, and as large beside it on a tablet as on a phone, where a name's line is a tenth
// of the card's height.
TEST_P(WholeScreenTest, ACardsNameIsAsLargeBesideTheCardOnATabletAsOnAPhone) {
    using namespace ZellCore::Screens;
    auto check = [&](const ZellCore::UI::InfoPanel& card) {
        SCOPED_TRACE(card.ShownName());
        const Rectangle name = card.NameBounds(), frame = card.FrameBounds();
        ASSERT_GT(frame.Height, 0);
        EXPECT_TRUE(Within(name, frame));
        EXPECT_GT(double(name.Height) / frame.Height, 0.09) << Describe(name) << " on " << Describe(frame);
    };
    {
        SCOPED_TRACE("menu");
        auto* menu = Open<VersusMenuScreen>(ZellCore::ScreenNames::VersusMenu);
        ASSERT_TRUE(menu && menu->InfoCard());
        check(*menu->InfoCard());
    }
    // A match screen's two cards, and its picture.
    auto both = [&](auto* screen, const std::string& name) {
        SCOPED_TRACE(name);
        ASSERT_NE(screen, nullptr);
        check(screen->LeftPanel());
        check(screen->RightPanel());
        Screenshot(Shot(name));
    };
    both(Open<VersusNoticeScreen>(ZellCore::ScreenNames::VersusNotice), "versus-notice");
    both(Open<VersusRoundScreen>(ZellCore::ScreenNames::VersusRound), "versus-round");
    both(Open<VersusResultScreen>(ZellCore::ScreenNames::VersusResult), "versus-result");
}

// The dark box of a two-player card's frame as drawn: the longest run of dark texels down the picture's
// middle column, as wide as the dark run across the picture at that run's middle row.
Area RecordBox(const ZellCore::UI::InfoPanel& card) {
    const auto* picture = card.FramePicture();
    if (!picture) return Area(Rectangle(0, 0, 0, 0));
    std::vector<Corbel::Framework::Color> data;
    picture->GetData(data);
    const int w = picture->PixelWidth(), h = picture->PixelHeight();
    auto dark = [&](int x, int y) {
        const auto c = data[size_t(y) * size_t(w) + size_t(x)];
        return c.GetA() > 200 && c.GetR() + c.GetG() + c.GetB() < 400;
    };
    int top = 0, bottom = 0;
    for (int y = 0, start = 0; y <= h; ++y) {
        if (y < h && dark(w / 2, y)) continue;
        if (y - start > bottom - top) top = start, bottom = y;
        start = y + 1;
    }
    int left = w / 2, right = w / 2;
    while (left > 0 && dark(left - 1, (top + bottom) / 2)) --left;
    while (right < w && dark(right, (top + bottom) / 2)) ++right;
    const Rectangle frame = card.FrameBounds();
    const double kx = double(frame.Width) / w, ky = double(frame.Height) / h;
    Area box(frame);
    box.X0 = frame.X + left * kx, box.X1 = frame.X + right * kx, box.Y0 = frame.Y + top * ky, box.Y1 = frame.Y + bottom * ky;
    return box;
}

// The two-player menu's card and the notice's two cards: each record row (the rating, the wins, the losses),
// its icon and its figures (the widest three), lies inside the card's dark record box.
TEST_P(WholeScreenTest, ACardsRecordRowsLieInsideItsRecordBox) {
    using ZellCore::UI::MainInfoPanel;
    const std::string figures = WidestFigures();
    auto check = [&](const MainInfoPanel& card) {
        const Area box = RecordBox(card);
        ASSERT_GT(box.Y1 - box.Y0, 0.0);
        EXPECT_TRUE(Within(box, Area(card.FrameBounds())));
        const auto icons = card.IconBounds();
        const auto offsets = MainInfoPanel::RecordOffsets();
        const char* rows[] = {"rating", "wins", "losses"};
        for (size_t row = 0; row < icons.size(); ++row) {
            SCOPED_TRACE(rows[row]);
            ASSERT_GT(icons[row].Width, 0.0f);
            EXPECT_TRUE(Within(Area(icons[row]), box)) << "the icon";
            EXPECT_TRUE(Within(GlyphTextAt(figures, card.Centre() + offsets[row], MainInfoPanel::RecordScale,
                                           MainInfoPanel::RecordAlignment),
                               box))
                << "the figures";
        }
    };
    {
        SCOPED_TRACE("menu");
        auto* menu = Open<ZellCore::Screens::VersusMenuScreen>(ZellCore::ScreenNames::VersusMenu);
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(menu->InfoCard(), nullptr);
        check(*menu->InfoCard());
        Screenshot(Shot("versus-menu"));
    }
    {
        SCOPED_TRACE("notice");
        auto* notice = Open<ZellCore::Screens::VersusNoticeScreen>(ZellCore::ScreenNames::VersusNotice);
        ASSERT_NE(notice, nullptr);
        check(notice->LeftPanel());
        check(notice->RightPanel());
    }
}

// The series as the session keeps it, put back as it was when the test is done with it.
class SeriesFigures {
public:
    using RaceSession = ZellCore::Multiplayer::RaceSession;
    SeriesFigures() {
        std::copy(std::begin(RaceSession::LocalRoundWon), std::end(RaceSession::LocalRoundWon), localWon.begin());
        std::copy(std::begin(RaceSession::RemoteRoundWon), std::end(RaceSession::RemoteRoundWon), remoteWon.begin());
    }
    ~SeriesFigures() {
        RaceSession::RoundsPlayed = rounds;
        RaceSession::LocalRoundWins = localWins, RaceSession::RemoteRoundWins = remoteWins;
        std::copy(localWon.begin(), localWon.end(), RaceSession::LocalRoundWon);
        std::copy(remoteWon.begin(), remoteWon.end(), RaceSession::RemoteRoundWon);
        RaceSession::LocalTime = localTime, RaceSession::RemoteTime = remoteTime;
        RaceSession::ResultsApplied = settled;
    }
    // Rounds won by the opponent alone, the first `rounds` of them; the series settled or not.
    static void LostRounds(int rounds, bool settled) {
        for (int i = 0; i < 3; ++i) RaceSession::LocalRoundWon[i] = false, RaceSession::RemoteRoundWon[i] = i < rounds;
        RaceSession::RoundsPlayed = rounds;
        RaceSession::LocalRoundWins = 0, RaceSession::RemoteRoundWins = rounds;
        RaceSession::LocalTime = 88.88f, RaceSession::RemoteTime = 77.77f;
        RaceSession::ResultsApplied = settled;
    }

private:
    int32_t rounds = RaceSession::RoundsPlayed, localWins = RaceSession::LocalRoundWins,
            remoteWins = RaceSession::RemoteRoundWins;
    std::array<bool, 3> localWon{}, remoteWon{};
    float localTime = RaceSession::LocalTime, remoteTime = RaceSession::RemoteTime;
    bool settled = RaceSession::ResultsApplied;
};

// A colour's relative luminance (sRGB), and the contrast of two colours as the accessibility guidelines
// measure it: 1 (alike) to 21 (black on white); text reads well from 4.5.
double Luminance(const std::array<int, 3>& c) {
    double sum = 0.0;
    const double weight[3] = {0.2126, 0.7152, 0.0722};
    for (int i = 0; i < 3; ++i) {
        const double v = c[size_t(i)] / 255.0;
        sum += weight[i] * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    }
    return sum;
}
double Contrast(const std::array<int, 3>& a, const std::array<int, 3>& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The part of a picture drawn over `drawn` that shows: the bounds of its texels that are not wholly clear.
Area Shown(const Corbel::Framework::Graphics::Texture2D* picture, const Area& drawn) {
    if (!picture) return Area(Rectangle(0, 0, 0, 0));
    std::vector<Corbel::Framework::Color> data;
    picture->GetData(data);
    const int w = picture->PixelWidth(), h = picture->PixelHeight();
    int x0 = w, y0 = h, x1 = 0, y1 = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (data[size_t(y) * size_t(w) + size_t(x)].GetA() > 0)
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
    const double kx = (drawn.X1 - drawn.X0) / w, ky = (drawn.Y1 - drawn.Y0) / h;
    Area shown = drawn;
    shown.X0 = drawn.X0 + x0 * kx, shown.X1 = drawn.X0 + x1 * kx, shown.Y0 = drawn.Y0 + y0 * ky, shown.Y1 = drawn.Y0 + y1 * ky;
    return shown;
}

// The two-player round card and series card: the round's won and lost plates and the series' verdict plate lie
// inside the card's dark record box, and the round card's "Waiting ..." lies on that box in letters that read on
// it (as the screen shows them: the colour of the line's letters against the box's colour around them).
TEST_P(WholeScreenTest, TheRoundAndSeriesCardsPlatesLieInsideTheRecordBoxAndTheirWaitingLineReads) {
    using namespace ZellCore::Screens;
    using ZellCore::UI::VersusScorePanel;
    const SeriesFigures saved;
    SeriesFigures::LostRounds(1, false);
    auto* round = Open<VersusRoundScreen>(ZellCore::ScreenNames::VersusRound);
    ASSERT_NE(round, nullptr);
    ASSERT_FALSE(round->IsReady());  // no peer: the other's result never comes
    {
        SCOPED_TRACE("waiting");
        const auto pixels = Screenshot(Shot("versus-round-waiting"));
        ASSERT_FALSE(pixels.empty());
        const int k = PixelsPerPoint();
        for (const auto* card : {&round->LeftPanel(), &round->RightPanel()}) {
            SCOPED_TRACE(card->IsLocal() ? "left" : "right");
            const Area box = RecordBox(*card);
            const Rectangle line = card->WaitingBounds();
            ASSERT_GT(line.Width, 0);
            EXPECT_TRUE(Within(Area(line), box));
            // The box's colour is the one most of the box beside the line shows; the letters' the one of the line
            // that stands out from it most.
            std::map<std::array<int, 3>, int> beside;
            for (int y = line.Y * k; y < line.GetBottom() * k; ++y)
                for (int x = int(box.X0 + 10) * k; x < int(box.X1 - 10) * k; ++x)
                    if (x < line.X * k || x >= line.GetRight() * k) ++beside[Pixel(pixels, x, y)];
            ASSERT_FALSE(beside.empty());
            const auto boxColour = std::max_element(beside.begin(), beside.end(), [](const auto& a, const auto& b) {
                                       return a.second < b.second;
                                   })->first;
            double most = 1.0;
            for (int y = line.Y * k; y < line.GetBottom() * k; ++y)
                for (int x = line.X * k; x < line.GetRight() * k; ++x) most = std::max(most, Contrast(Pixel(pixels, x, y), boxColour));
            EXPECT_GE(most, 4.5) << "the letters on a box of " << boxColour[0] << ", " << boxColour[1] << ", " << boxColour[2];
        }
    }
    {
        SCOPED_TRACE("round lost");
        round->OnResultsReady();
        Fire(2);
        Screenshot(Shot("versus-round-lost"));
        for (const auto* card : {&round->LeftPanel(), &round->RightPanel()}) {
            SCOPED_TRACE(card->IsLocal() ? "left" : "right");
            const Area box = RecordBox(*card);
            for (const bool won : {false, true}) {
                ASSERT_GT(card->BadgeBounds(won).Width, 0.0f);
                EXPECT_TRUE(Within(Shown(card->BadgePicture(won), Area(card->BadgeBounds(won))), box))
                    << (won ? "the won plate" : "the lost plate");
            }
        }
    }
    {
        SCOPED_TRACE("series lost");
        SeriesFigures::LostRounds(2, true);
        auto* result = Open<VersusResultScreen>(ZellCore::ScreenNames::VersusResult);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->LeftPanel().ShownVerdict(), VersusScorePanel::Verdict::Lost);
        Screenshot(Shot("versus-result-lost"));
        for (const auto* card : {&result->LeftPanel(), &result->RightPanel()}) {
            SCOPED_TRACE(card->IsLocal() ? "left" : "right");
            const Area box = RecordBox(*card);
            for (const auto verdict : {VersusScorePanel::Verdict::Won, VersusScorePanel::Verdict::Tied, VersusScorePanel::Verdict::Lost,
                                       VersusScorePanel::Verdict::Left}) {
                const auto& plate = card->VerdictImage(verdict);
                ASSERT_GT(plate.Width(), 0);
                EXPECT_TRUE(Within(Shown(plate.Texture.get(), Area(plate)), box)) << "verdict " << int(verdict);
            }
        }
    }
}

// The four cheat icons, each drawn at its own scale: all show one size, on the cheats page's rows and in the
// race's cheat menu, where neighbours stand apart.
TEST_P(WholeScreenTest, TheCheatIconsShowOneSize) {
    using namespace ZellCore::Cheats;
    auto oneSize = [](const std::vector<Area>& icons) {
        ASSERT_EQ(icons.size(), 4u);
        const double first = icons[0].X1 - icons[0].X0;
        EXPECT_GT(first, 0.0);
        for (size_t i = 1; i < icons.size(); ++i) {
            EXPECT_NEAR(icons[i].X1 - icons[i].X0, first, first * 0.03) << "cheat " << i + 1;
            EXPECT_NEAR(icons[i].Y1 - icons[i].Y0, icons[0].Y1 - icons[0].Y0, first * 0.03) << "cheat " << i + 1;
        }
    };
    Quenby::Storage::KeyValueStore::Set(CheatManager::HelpShownKey, true);
    {
        SCOPED_TRACE("cheats page");
        auto* shop = Open<ZellCore::Shop::ListPage>(ZellCore::ScreenNames::CheatsShop);
        ASSERT_NE(shop, nullptr);
        std::vector<Area> icons;
        for (const auto& item : shop->List().Items())
            if (const auto* row = dynamic_cast<const CheatItem*>(item.get())) {
                const auto* icon = CheatManager::Icon(row->Sold());
                ASSERT_TRUE(icon && icon->Texture);
                icons.push_back(AssetAt(*icon, row->IconPosition(), CheatItem::IconFactor));
            }
        oneSize(icons);
    }
    {
        SCOPED_TRACE("cheat menu");
        auto* race = Open<ZellCore::Screens::GameplayScreen>(ZellCore::ScreenNames::Race, std::string("1 1"));
        ASSERT_NE(race, nullptr);
        Tap(race->CheatsButton().GetBounds());
        CheatTrigger& menu = race->CheatMenu();
        ASSERT_TRUE(menu.GetEnabled());
        std::vector<Area> icons;
        for (int n = 1; n <= 4; ++n) {
            const auto* icon = CheatManager::Icon(Cheat(n));
            ASSERT_TRUE(icon && icon->Texture);
            icons.push_back(AssetAt(*icon, menu.IconPosition(Cheat(n)), CheatTrigger::IconFactor));
            if (n > 1) { EXPECT_FALSE(icons[size_t(n - 2)].Overlaps(icons[size_t(n - 1)])) << icons[size_t(n - 2)] << " and " << icons[size_t(n - 1)]; }
        }
        oneSize(icons);
    }
}
}  // namespace

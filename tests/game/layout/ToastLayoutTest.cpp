// The game's toasts at their longest, fully shown on each device, with the game launched headless on the
// bundle: the title and every line of the text lie inside the banner's rim, clear of its icon, and the banner
// lies on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "content/ContentNames.h"
#include "engine/Display/Screen.h"
#include "engine/UI/ToastQueue.h"
#include "game/Multiplayer/RaceSession.h"
#include "game/Screens/GameplayScreen.h"
#include "game/Shop/OfferItems.h"
#include "services/GameKit/GCAchievements.h"
#include "services/Progress/AchievementTable.h"
#include "services/Progress/PlayerProgress.h"
#include "services/Store/Products.h"
#include "tests/game/HeadlessGameFixture.h"

namespace {

using Quenby::Utilities::RectangleF;
using ZellCore::PlayerProgress;

class ToastLayoutTest : public ZellCore::Testing::HeadlessGameTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        OpenHost(std::string("toast_layout_") + GetParam(), GetParam());
        Launch();
        Fire(2);
    }
    void TearDown() override { CloseHost(); }
};

std::string DescribeBounds(const RectangleF& r) {
    return "(" + std::to_string(r.X) + ", " + std::to_string(r.Y) + ", " + std::to_string(r.Width) + " x " +
           std::to_string(r.Height) + ")";
}

::testing::AssertionResult Inside(const RectangleF& inner, const RectangleF& outer) {
    if (inner.Left() >= outer.Left() && inner.Top() >= outer.Top() && inner.Right() <= outer.Right() &&
        inner.Bottom() <= outer.Bottom())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << DescribeBounds(inner) << " is not inside " << DescribeBounds(outer);
}

// Each kind of toast with its largest figures (a rating saturates at the 32-bit ends, a balance at the top),
// the rating toast the issue saw, and the longest achievement's name.
TEST_P(ToastLayoutTest, EveryToastsTextLiesInsideItsBannerAtItsLongest) {
    using ZellCore::Multiplayer::RaceSession;
    constexpr int32_t most = std::numeric_limits<int32_t>::max(), least = std::numeric_limits<int32_t>::min();
    using ZellCore::Progress::AchievementTable;
    AchievementTable::Load(AchievementTable::FileName, AchievementTable::IdPrefix);
    std::string achievement;
    for (const auto& [key, info] : AchievementTable::Records())
        if (info.Name.size() > achievement.size()) achievement = info.Name;
    ASSERT_FALSE(achievement.empty());
    const struct {
        std::string title, text, icon;
    } toasts[] = {
        {RaceSession::TieTitle, PlayerProgress::VersusRatingText(3, 3), ""},
        {RaceSession::WinTitle, PlayerProgress::VersusRatingText(10, least), ""},
        {RaceSession::TieTitle, PlayerProgress::VersusRatingText(5, most), ""},
        {RaceSession::CoinsTitle, PlayerProgress::RaceCoinsText(most, true, most), ZellCore::ContentNames::CoinIcon},
        {ZellCore::Screens::GameplayScreen::RaceCoinsToast, PlayerProgress::RaceCoinsText(most, false, most),
         ZellCore::ContentNames::CoinIcon},
        {ZellCore::Shop::UrlOfferItemA::RewardText, PlayerProgress::RewardCoinsText(most, most), ZellCore::ContentNames::CoinIcon},
        {ZellCore::Store::Products::CoinPackText, PlayerProgress::PurchasedCoinsText(most, most), ZellCore::ContentNames::CoinIcon},
        {Quenby::APIs::GameKit::GCAchievements::ToastTitle, achievement, ""},
    };
    const RectangleF screen(0.0f, 0.0f, float(Quenby::Display::Screen::Width), float(Quenby::Display::Screen::Height));
    for (const auto& t : toasts) {
        SCOPED_TRACE(t.title + " / " + t.text);
        const auto toast = std::make_shared<ZellCore::UI::AchievementToast>(t.title, t.text, 0.5f, t.icon);
        ZellCore::UI::ToastQueue::Show(toast);
        for (int i = 0; i < 400 && !toast->IsShown(); ++i) Fire();
        ASSERT_TRUE(toast->IsShown());
        const RectangleF plate = toast->PlateBounds();
        EXPECT_TRUE(Inside(plate, screen));
        // The rim: the banner's edge and outline, a twelfth of its height (8 of the picture's 96 rows).
        const float rim = plate.Height / 12.0f;
        const RectangleF inside(plate.X + rim, plate.Y + rim, plate.Width - 2 * rim, plate.Height - 2 * rim);
        const auto& icon = toast->GetIcon();
        const float iconRight = icon.Position.X + float(icon.Width()) * icon.Scale.X / 2.0f;
        const auto text = toast->TextBounds();
        ASSERT_EQ(text.size(), toast->GetLines().size() + 1);
        for (const RectangleF& line : text) {
            EXPECT_TRUE(Inside(line, inside));
            if (!t.icon.empty()) {
                EXPECT_GE(line.Left(), iconRight);
            }
        }
        for (int i = 0; i < 600 && ZellCore::UI::ToastQueue::Current(); ++i) Fire();
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, ToastLayoutTest, ::testing::Values("phone", "phone-tall", "tablet"));

}  // namespace

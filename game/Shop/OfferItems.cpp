/*
 * Builds the free-coin rows and turns a press on their buy button into a payout. The button made
 * by ShopItem calls the virtual OnBuyPressed: a cool-down row goes on to Share and then OnShared,
 * the video row hands two callbacks to the ad helper, and a link row pays at once. Coins go to
 * PlayerProgress through static calls, so a service's answer can pay without its row. HandleInput
 * also drives the badge and the video row's frame counters, so these stand still when it is not
 * called.
 */
#include "game/Shop/OfferItems.h"

#include "content/ContentNames.h"
#include "content/ShopNames.h"
#include "engine/Audio/AudioManager.h"
#include "engine/Content/ContentCache.h"
#include "engine/Input/InputState.h"
#include "engine/Storage/KeyValueStore.h"
#include "engine/Utilities/GameClock.h"
#include "engine/Utilities/TextHelper.h"
#include "framework/graphics/SpriteFont.h"
#include "services/Progress/PlayerProgress.h"
#include "game/Shop/RewardTimer.h"
#include "services/Alerts/QBAlert.h"
#include "platform/openurl/OpenUrl.h"
#include "services/Analytics.h"
#include "services/Progress/AchievementTable.h"
#include "services/Social/FBHelper.h"
#include "services/Social/ReelcastClipsHelper.h"
#include "services/Social/TwitterHelper.h"

namespace ZellCore::Shop {

namespace {
namespace S = ShopNames;
using Corbel::Framework::Vector2;
using Quenby::Audio::AudioManager;
using Quenby::Storage::KeyValueStore;
using Quenby::UI::Alerts::QBAlert;

std::string CoinsText(int32_t coins) { return "Get " + std::to_string(coins) + " coins for free."; }
}  // namespace

// The price offset is fixed at construction from the scale of that moment: (360, 76) becomes (180,
// 38) at scale 2.
OfferItem::OfferItem(Quenby::UI::WidgetCallback callback, float x, float y, std::string itemTitle,
                     std::string itemDescription, std::string iconName, std::string buyTexture)
    : ShopItem(std::move(callback), x, y, std::move(itemTitle), std::move(itemDescription), std::move(buyTexture)),
      iconTexture(std::move(iconName)),
      priceOffset(Vector2(360.0f, 76.0f) / RowLayout::Scale()) {}

void OfferItem::SetTexture(Quenby::Content::ContentCache& cache) {
    ShopItem::SetTexture(cache);
    icon.SetTexture(cache, iconTexture, Quenby::Content::CachePriority::Screen);
    if (badge) badge->LoadContent(cache);
}

// The icon's height depends on Selected and a click does not recompute it here, so the icon moves
// at the next SetPosition.
void OfferItem::SetPosition(Vector2 p) {
    icon.Position = RowLayout::IconPosition(p, Selected);
    ShopItem::SetPosition(p);
}

// Replaces ShopItem's handling instead of calling it, because that would pass the input to the buy
// button twice.
void OfferItem::HandleInput(const Quenby::Utilities::GameClock& clock, Quenby::Input::InputState& input, Point offset) {
    if (badge && Owned) badge->Update(clock.ElapsedSeconds(), Position, RowHeight());
    if (Selected && !Owned) buyButton->HandleInput(clock, input, offset);
    // A touch on the buy button of an open, unowned row stops here; passed on, it could also click
    // the row and close it. Once owned, the button's area belongs to the row again.
    if (!(Selected && !Bought && !Owned && TouchOver(*buyButton, input, offset))) Widget::HandleInput(clock, input, offset);
}

// ShopItem draws the background, the title and, on an open row, DrawDetails first, so the icon,
// price and badge lie on top.
void OfferItem::Draw(SpriteBatch& batch, SpriteEffects effects, float alpha) {
    ShopItem::Draw(batch, effects, alpha);
    icon.Draw(batch);
    if (!Owned && TitleFont)
        Quenby::Utilities::TextHelper::DrawString(batch, *TitleFont, PriceText(), TopOfRow() + priceOffset, TitleColour, 2,
                                                  1.0f);
    if (badge && Owned) badge->Draw(batch);
}

void OfferItem::DrawDetails(SpriteBatch& batch) {
    ShopItem::DrawDetails(batch);
    if (!Owned) buyButton->Draw(batch);
}

// Key, text and event are kept as bare pointers, and a pending post can carry them past the row's
// life, so callers must pass strings that last, as the constants of the derived rows do.
CooldownOffer::CooldownOffer(Quenby::UI::WidgetCallback callback, float x, float y, std::string itemTitle,
                             std::string itemDescription, std::string iconName, const char* stampKey, const char* text,
                             const char* eventName)
    : OfferItem(std::move(callback), x, y, std::move(itemTitle), std::move(itemDescription), std::move(iconName),
                S::OfferBuyButton),
      key(stampKey),
      rewardText(text),
      event(eventName) {}

std::string CooldownOffer::WaitMessage(const std::string& stampKey) {
    const Corbel::Framework::TimeSpan left = RewardTimer::GetRemaining(stampKey, 0, CooldownMinutes);
    // Whole minutes come from the ticks and the rest from Seconds(): a claim 1 minute 40 seconds
    // ago leaves 3:20, shown as 3 minutes and 20 seconds.
    const int64_t minutes = left.Ticks / Corbel::Framework::TimeSpan::TicksPerMinute;
    return std::string(WaitStart) + std::to_string(minutes) + WaitMiddle + std::to_string(left.Seconds()) + WaitEnd;
}

void CooldownOffer::OnBuyPressed() {
    if (!RewardTimer::IsReady(key, 0, CooldownMinutes)) {
        QBAlert::ShowSimple(nullptr, WaitTitle, WaitMessage(key), WaitButton);
        return;
    }
    // The credit does not need the row: a post that comes back after the page has gone still pays.
    Share([stampKey = key, text = rewardText, name = event](std::optional<int32_t> result) { OnShared(result, stampKey, text, name); });
    for (const char* achievement : SocialAchievements) Progress::AchievementTable::Add(achievement);
}

// The cool-down starts when the success arrives, not at the press, so a post that fails pays
// nothing and starts no wait.
void CooldownOffer::OnShared(const std::optional<int32_t>& result, const char* stampKey, const char* text, const char* eventName) {
    if (!ServiceSucceeded(result)) return;
    RewardTimer::StampIfReady(stampKey, 0, CooldownMinutes);
    PlayerProgress::AddRewardCoins(Reward, text);
    Analytics::LogEvent(eventName);
}

FacebookOfferItem::FacebookOfferItem(Quenby::UI::WidgetCallback callback, float x, float y)
    : CooldownOffer(std::move(callback), x, y, "Share on Facebook", "Tell your friends about Zell. " + CoinsText(Reward),
                    S::OfferIconFacebook, Key, RewardText, Event) {}

void FacebookOfferItem::Share(ServiceCallback done) {
    Quenby::APIs::Facebook::FBHelper::PostToFeed(std::move(done), PostName, PostCaption, PostDescription, PostLink,
                                                 PostPicture, PostActionName, PostLink);
}

TweetOfferItem::TweetOfferItem(Quenby::UI::WidgetCallback callback, float x, float y)
    : CooldownOffer(std::move(callback), x, y, "Tweet about Zell", "Tell your followers about Zell. " + CoinsText(Reward),
                    S::OfferIconTweet, Key, RewardText, Event) {}

void TweetOfferItem::Share(ServiceCallback done) { Social::TwitterHelper::Tweet(std::move(done), TweetText); }

VideoOfferItem::VideoOfferItem(Quenby::UI::WidgetCallback callback, float x, float y)
    : OfferItem(std::move(callback), x, y, "Watch a Video", "Watch a short video. " + CoinsText(Reward),
                S::OfferIconVideo, S::OfferBuyButton) {}

void VideoOfferItem::OnBuyPressed() {
    // Music is muted only if it was audible, and given back only then, so a player who had muted
    // it keeps it muted after the video. The flag is copied for the callback, which then needs no
    // row.
    musicWasPlaying = !AudioManager::IsMusicMuted();
    if (musicWasPlaying) AudioManager::MuteMusic();
    const bool unmute = musicWasPlaying;
    Quenby::APIs::Reelcast::ReelcastClipsHelper::ShowVideo(
        AdSpace, UserCookie, ImageName,
        [unmute] {
            if (unmute) AudioManager::UnmuteMusic();
        },
        [alive = weak_from_this(), this] {
            // The credit and the event come before the alive check, so a row destroyed during the
            // video still pays and only the thank-you alert is lost.
            PlayerProgress::AddRewardCoins(Reward, RewardText);
            Analytics::LogEvent(Event, {"coins", std::to_string(PlayerProgress::GetCoins()), "purchased",
                                        std::to_string(PlayerProgress::GetPurchasedCoins()), "spent",
                                        std::to_string(PlayerProgress::GetSpentCoins())});
            if (alive.lock()) {
                framesSinceReward = 0;
                rewardPending = true;
            }
        });
}

void VideoOfferItem::HandleInput(const Quenby::Utilities::GameClock& clock, Quenby::Input::InputState& input, Point offset) {
    if (rewardPending) {
        // The count is tested before it is raised, so 0 to 20 pass and the alert comes on the 22nd
        // call after the reward. Clearing the flag makes it show once.
        if (framesSinceReward > RewardFrames) {
            rewardPending = false;
            QBAlert::ShowWithButton(WhileAlive<int>([this](int b) { OnThanksResult(b); }), ThanksTitle, ThanksMessage,
                                    ThanksCancel, std::string(ThanksAgain));
        }
        framesSinceReward += 1;
    } else if (replayPending) {
        if (framesSinceReplay > ReplayFrames) {
            replayPending = false;
            OnBuyPressed();
        }
        framesSinceReplay += 1;
    }
    OfferItem::HandleInput(clock, input, offset);
}

void VideoOfferItem::OnThanksResult(int button) {
    // Button 1 is Watch again. The new video starts from HandleInput once the count passes 30, on
    // the 32nd call, and not inside the alert's own callback.
    if (button != 1) return;
    framesSinceReplay = 0;
    replayPending = true;
}

UrlOfferItem::UrlOfferItem(Quenby::UI::WidgetCallback callback, float x, float y, std::string itemTitle,
                           std::string itemDescription, std::string iconName, const char* key, const char* link,
                           const char* text, const char* eventName)
    : OfferItem(std::move(callback), x, y, std::move(itemTitle), std::move(itemDescription), std::move(iconName),
                S::OfferBuyButton),
      claimedKey(key),
      url(link),
      rewardText(text),
      event(eventName) {
    // The badge must exist before SetTexture, which loads it only if present. The mere presence of
    // the key, whatever its value, marks the link as claimed.
    badge = std::make_unique<OwnedBadge>();
    Owned = KeyValueStore::ContainsKey(claimedKey);
}

void UrlOfferItem::OnBuyPressed() {
    if (Owned) return;
    Owned = true;
    PlayerProgress::AddRewardCoins(Reward, rewardText);
    Analytics::LogEvent(event);
    // The claim is saved before the link opens, since that can take the player out of the app; the
    // constructor reads the key back when the row is next built.
    KeyValueStore::Set(claimedKey, true);
    KeyValueStore::SaveOrLog("a claimed link offer");
    ::Platform::OpenUrl::Open(url);
}

UrlOfferItemA::UrlOfferItemA(Quenby::UI::WidgetCallback callback, float x, float y)
    : UrlOfferItem(std::move(callback), x, y, "Follow Us", "Follow Zell Games. " + CoinsText(Reward), S::OfferIconTweet,
                   ClaimedKey, Url, RewardText, Event) {}

UrlOfferItemB::UrlOfferItemB(Quenby::UI::WidgetCallback callback, float x, float y)
    : UrlOfferItem(std::move(callback), x, y, "Like Us", "Like Zell Games. " + CoinsText(Reward), S::OfferIconFacebook,
                   ClaimedKey, Url, RewardText, Event) {}

}  // namespace ZellCore::Shop

#pragma once
// The coins page's free-coin offers, each a shop row whose button claims it: a video ad (100 coins, any
// number of times), a Facebook post and a tweet (250 coins each, at most once in every five minutes, the
// wait kept across launches by RewardTimer), and two links (1000 coins each, once ever). Coins come only
// from a service's success; the three social achievements advance at every claim made while ready.
// OfferItem is also the base of the in-app rows (InAppItems.h): an icon, a price text and, for the rows
// that can be owned, the owned badge.
#include <optional>
#include <memory>
#include <string>

#include "game/Shop/ShopItem.h"
#include "services/ServiceCallback.h"

namespace ZellCore::Shop {

class OfferItem : public ShopItem {
public:
    static constexpr const char* FreeText = "FREE";

    OfferItem(Quenby::UI::WidgetCallback callback, float x, float y, std::string title, std::string description,
              std::string iconTexture, std::string buyTexture);

    using Widget::Draw;
    void Draw(SpriteBatch& batch, SpriteEffects effects, float alpha) override;
    void HandleInput(const Quenby::Utilities::GameClock& clock, Quenby::Input::InputState& input, Point offset) override;
    void SetPosition(Vector2 p) override;
    void SetTexture(Quenby::Content::ContentCache& cache) override;
    void DrawDetails(SpriteBatch& batch) override;
    virtual std::string PriceText() const { return FreeText; }

    // The owned badge of the rows that can be owned; null for the others.
    const OwnedBadge* Badge() const { return badge.get(); }

protected:
    Quenby::Display::QBAsset icon{Vector2(0.0f, 0.0f), 0.0f, 0.9f};
    std::string iconTexture;
    Vector2 priceOffset;
    std::unique_ptr<OwnedBadge> badge;
};

// Cool-down offers: a claim while ready asks the service; otherwise the wait alert says how long is left.
class CooldownOffer : public OfferItem {
public:
    static constexpr int CooldownMinutes = 5;
    static constexpr int32_t Reward = 250;
    static constexpr const char* WaitTitle = "Not Yet";
    static constexpr const char* WaitStart = "You can do this again in ";
    static constexpr const char* WaitMiddle = " minutes and ";
    static constexpr const char* WaitEnd = " seconds.";
    static constexpr const char* WaitButton = "OK";
    static constexpr const char* SocialAchievements[3] = {"share1", "share10", "share50"};

    CooldownOffer(Quenby::UI::WidgetCallback callback, float x, float y, std::string title, std::string description,
                  std::string iconTexture, const char* key, const char* rewardText, const char* event);

    void OnBuyPressed() override;
    // The wait alert's message for what is left of the cool-down of a key.
    static std::string WaitMessage(const std::string& key);
    // A post or tweet's result: on success the stamp, the coins and the event.
    static void OnShared(const std::optional<int32_t>& result, const char* key, const char* rewardText, const char* event);

protected:
    // Asks the service; the completion goes to OnShared.
    virtual void Share(ServiceCallback done) = 0;

    const char* key;
    const char* rewardText;
    const char* event;
};

class FacebookOfferItem : public CooldownOffer {
public:
    static constexpr const char* Key = "OfferFacebookStamp";
    static constexpr const char* RewardText = "Thanks for sharing";
    static constexpr const char* Event = "OfferFacebook";
    static constexpr const char* PostName = "Zell";
    static constexpr const char* PostCaption = "A rocket wheel adventure";
    static constexpr const char* PostDescription = "I am racing over the hills in Zell. Can you beat my times?";
    static constexpr const char* PostLink = "https://www.zellgames.example/zell";
    static constexpr const char* PostPicture = "https://www.zellgames.example/zell/icon.png";
    static constexpr const char* PostActionName = "Play Zell";

    FacebookOfferItem(Quenby::UI::WidgetCallback callback, float x, float y);

protected:
    void Share(ServiceCallback done) override;
};

class TweetOfferItem : public CooldownOffer {
public:
    static constexpr const char* Key = "OfferTweetStamp";
    static constexpr const char* RewardText = "Thanks for tweeting";
    static constexpr const char* Event = "OfferTweet";
    static constexpr const char* TweetText = "Racing over the hills in Zell! https://www.zellgames.example/zell";

    TweetOfferItem(Quenby::UI::WidgetCallback callback, float x, float y);

protected:
    void Share(ServiceCallback done) override;
};

class VideoOfferItem : public OfferItem {
public:
    static constexpr int32_t Reward = 100;
    static constexpr const char* RewardText = "Thanks for watching";
    static constexpr const char* Event = "OfferVideo";
    static constexpr const char* AdSpace = "zell_coins";
    static constexpr const char* UserCookie = "zell_player";
    static constexpr const char* ImageName = "Shop/offer_video";
    static constexpr const char* ThanksTitle = "Thank You";
    static constexpr const char* ThanksMessage = "Your coins are in. Watch another video for more?";
    static constexpr const char* ThanksCancel = "Done";
    static constexpr const char* ThanksAgain = "Watch again";
    static constexpr int RewardFrames = 20;
    static constexpr int ReplayFrames = 30;

    VideoOfferItem(Quenby::UI::WidgetCallback callback, float x, float y);

    void HandleInput(const Quenby::Utilities::GameClock& clock, Quenby::Input::InputState& input, Point offset) override;
    void OnBuyPressed() override;
    void OnThanksResult(int button);

    bool MusicWasPlaying() const { return musicWasPlaying; }
    bool RewardPending() const { return rewardPending; }
    bool ReplayPending() const { return replayPending; }

private:
    bool musicWasPlaying = false;
    bool rewardPending = false;
    int framesSinceReward = 0;
    bool replayPending = false;
    int framesSinceReplay = 0;
};

// A link that pays once: owned from the first press, before the link opens.
class UrlOfferItem : public OfferItem {
public:
    static constexpr int32_t Reward = 1000;

    UrlOfferItem(Quenby::UI::WidgetCallback callback, float x, float y, std::string title, std::string description,
                 std::string iconTexture, const char* claimedKey, const char* url, const char* rewardText,
                 const char* event);

    void OnBuyPressed() override;

private:
    const char* claimedKey;
    const char* url;
    const char* rewardText;
    const char* event;
};

class UrlOfferItemA : public UrlOfferItem {
public:
    static constexpr const char* ClaimedKey = "OfferLinkAClaimed";
    static constexpr const char* Url = "https://twitter.example/zellgames";
    static constexpr const char* RewardText = "Thanks for following";
    static constexpr const char* Event = "OfferLinkA";

    UrlOfferItemA(Quenby::UI::WidgetCallback callback, float x, float y);
};

class UrlOfferItemB : public UrlOfferItem {
public:
    static constexpr const char* ClaimedKey = "OfferLinkBClaimed";
    static constexpr const char* Url = "https://facebook.example/zellgames";
    static constexpr const char* RewardText = "Thanks for the like";
    static constexpr const char* Event = "OfferLinkB";

    UrlOfferItemB(Quenby::UI::WidgetCallback callback, float x, float y);
};

}  // namespace ZellCore::Shop

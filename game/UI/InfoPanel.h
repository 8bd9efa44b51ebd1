#pragma once
// The two-player info cards: a frame with the player's name and a divider bar, and by kind the player's
// versus record (MainInfoPanel), the chosen level's world picture (VersusNoticePanel), the last round's
// result (VersusStatusPanel) or the series round by round (VersusScorePanel). A card takes no input; its
// screen places it by its centre, loads it and draws it inside its own sprite pass. The opponent's figures
// come from the two-player session through Figures. A level choice naming a world outside 0..4 (it comes
// from the other device) shows the general picture.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "content/VersusNames.h"
#include "engine/Display/QBAsset.h"
#include "engine/Utilities/RectangleF.h"
#include "framework/math/Point.h"
#include "framework/math/Rectangle.h"
#include "framework/math/Vector2.h"

namespace Corbel::Framework::Graphics {
class SpriteBatch;
class SpriteFont;
class Texture2D;
}  // namespace Corbel::Framework::Graphics
namespace Quenby::Content {
class ContentCache;
}

namespace ZellCore::UI {

// What the cards show of a two-player series; the two-player session keeps it up to date.
struct VersusFigures {
    std::string OpponentName = "Opponent";
    int OpponentRating = 0, OpponentWins = 0, OpponentLosses = 0;
    Corbel::Framework::Point LocalChoice{0, 0}, OpponentChoice{0, 0};  // (world, level)
    int RoundsPlayed = 0;
    std::array<bool, 3> LocalWon{}, OpponentWon{};
    int LocalRoundWins = 0, OpponentRoundWins = 0;
    float LocalTime = 0.0f, OpponentTime = 0.0f;
    // The series' end was settled (result and coins), and the coins it credited to the local player.
    bool SeriesSettled = false;
    int LocalCoinsCredited = 0;
    // The opponent left the series before it was decided.
    bool OpponentLeft = false;
};

class InfoPanel {
public:
    using SpriteBatch = Corbel::Framework::Graphics::SpriteBatch;
    using Texture2D = Corbel::Framework::Graphics::Texture2D;
    using Vector2 = Corbel::Framework::Vector2;

    static constexpr const char* FrameTexture = VersusNames::PanelFrame;
    static constexpr const char* BarTexture = VersusNames::Divider;
    // A font of each device's own folder, so that a name reads as large on a tablet's card as on a phone's.
    static constexpr const char* NameFont = "Fonts/card_name";
    static inline VersusFigures Figures;
    // The local player's name; the game service's display name once it is in.
    static inline std::function<std::string()> LocalName = [] { return std::string("You"); };

    InfoPanel(Vector2 centre, bool isLocal);
    InfoPanel(float x, float y, bool isLocal);
    virtual ~InfoPanel() = default;

    virtual void DrawOpponentText(SpriteBatch& batch);
    virtual void DrawLocalText(SpriteBatch& batch);
    virtual void DrawDecoration(SpriteBatch& batch);
    virtual void LoadContent(Quenby::Content::ContentCache& cache);
    // The frame, the player's texts, then the decoration.
    void Draw(SpriteBatch& batch);

    bool IsLocal() const { return isLocal; }
    Vector2 Centre() const { return centre; }
    // The card's frame as drawn; empty before the content is loaded.
    Corbel::Framework::Rectangle FrameBounds() const;
    // The frame's picture, drawn at FrameBounds; none before the content is loaded.
    const Texture2D* FramePicture() const { return frame.get(); }
    // The player's name and where it is drawn; empty before the content is loaded.
    std::string ShownName() const;
    Corbel::Framework::Rectangle NameBounds() const;

protected:
    // An offset that measures the same on every device: divided by the display scale.
    static Vector2 Scaled(float x, float y);
    static std::shared_ptr<Texture2D> LoadCentred(Quenby::Content::ContentCache& cache, const std::string& name, Vector2* origin);
    void DrawName(SpriteBatch& batch, const std::string& name);
    void DrawAt(SpriteBatch& batch, const std::shared_ptr<Texture2D>& texture, Vector2 at, Vector2 origin, float scale = 1.0f);

    std::shared_ptr<Corbel::Framework::Graphics::SpriteFont> font;
    std::shared_ptr<Texture2D> frame;
    std::shared_ptr<Texture2D> bar;
    bool isLocal;
    Vector2 centre;
    Vector2 namePosition;
    Vector2 frameOrigin{0.0f, 0.0f};
    Vector2 barPosition;
    Vector2 barOrigin{0.0f, 0.0f};
};

class MainInfoPanel : public InfoPanel {
public:
    static constexpr const char* RatingIcon = VersusNames::RatingIcon;
    static constexpr const char* WinsIcon = VersusNames::WinsIcon;
    static constexpr const char* LossesIcon = VersusNames::LossesIcon;

    MainInfoPanel(Vector2 centre, bool isLocal);
    void DrawOpponentText(SpriteBatch& batch) override;
    void DrawLocalText(SpriteBatch& batch) override;
    void DrawDecoration(SpriteBatch& batch) override;
    void LoadContent(Quenby::Content::ContentCache& cache) override;
    static constexpr float RecordScale = 0.75f;
    static constexpr int RecordAlignment = 2;
    // Where the rating, wins and losses are drawn, from the centre.
    static std::array<Vector2, 3> RecordOffsets();
    // The rating, wins and losses icons as drawn; empty before the content is loaded.
    std::array<Quenby::Utilities::RectangleF, 3> IconBounds() const;

private:
    void DrawRecord(SpriteBatch& batch, int rating, int wins, int losses);

    std::shared_ptr<Texture2D> ratingIcon, winsIcon, lossesIcon;
    Vector2 ratingIconPosition, winsIconPosition, lossesIconPosition;
};

class VersusNoticePanel : public MainInfoPanel {
public:
    static constexpr const char* GeneralPicture = VersusNames::AnyWorldPicture;

    VersusNoticePanel(Vector2 centre, bool isLocal);
    void DrawOpponentText(SpriteBatch& batch) override;
    void DrawLocalText(SpriteBatch& batch) override;
    void DrawDecoration(SpriteBatch& batch) override;
    void LoadContent(Quenby::Content::ContentCache& cache) override;
    // The picture shown for a chosen world: 1..4 the world's, anything else the general one (0).
    static int PictureIndex(int world) { return world >= 0 && world <= 4 ? world : 0; }
    static constexpr float PictureScale = 0.75f;
    // The picture of a chosen world and the lower divider as drawn; empty before the content is loaded.
    Quenby::Utilities::RectangleF PictureBounds(int world) const;
    Quenby::Utilities::RectangleF SecondBarBounds() const;

private:
    void DrawChoice(SpriteBatch& batch, int world);

    std::array<std::shared_ptr<Texture2D>, 5> worldPictures;
    std::array<Vector2, 5> worldPictureOrigins{};
    Vector2 secondBarOffset, picturePosition;
};

class VersusStatusPanel : public InfoPanel {
public:
    static constexpr const char* TimeIcon = "HUD/clock";
    static constexpr const char* WinBadge = VersusNames::RoundWinBadge;
    static constexpr const char* LoseBadge = VersusNames::RoundLoseBadge;
    static constexpr const char* PrizeCoin = "UI/coin_icon";
    static constexpr const char* WaitingText = "Waiting ...";
    static constexpr int RoundPrize = 10;

    VersusStatusPanel(Vector2 centre, bool isLocal);
    void DrawOpponentText(SpriteBatch& batch) override;
    void DrawLocalText(SpriteBatch& batch) override;
    void DrawDecoration(SpriteBatch& batch) override;
    void LoadContent(Quenby::Content::ContentCache& cache) override;

    bool IsReady() const { return ready; }
    void SetReady(bool value) { ready = value; }
    void SetReady() { ready = true; }
    // The round's won or lost plate: its picture and where it is drawn, and the waiting line's place, drawn
    // where the plate comes; empty (none) before the content is loaded.
    const Texture2D* BadgePicture(bool won) const { return won ? winBadge.get() : loseBadge.get(); }
    Quenby::Utilities::RectangleF BadgeBounds(bool won) const;
    Corbel::Framework::Rectangle WaitingBounds() const;

private:
    void DrawRound(SpriteBatch& batch, bool won, float time);

    std::shared_ptr<Texture2D> timeIcon, winBadge, loseBadge;
    Quenby::Display::QBAsset coinIcon;
    Vector2 secondBarPosition, timeIconPosition, badgePosition, winBadgeOrigin{0, 0}, loseBadgeOrigin{0, 0};
    bool ready = false;
};

class VersusScorePanel : public InfoPanel {
public:
    static constexpr const char* RoundLabelPrefix = VersusNames::RoundLabelPrefix;  // + 1 .. 3
    static constexpr const char* RoundLost = VersusNames::RoundLostMark;
    static constexpr const char* RoundWon = VersusNames::RoundWonMark;
    static constexpr const char* WinnerImage = VersusNames::WinnerImage;
    static constexpr const char* LoserImage = VersusNames::LoserImage;
    static constexpr const char* DrawImage = VersusNames::DrawImage;
    static constexpr const char* LeftImage = VersusNames::LeftImage;

    enum class Verdict { None, Won, Tied, Lost, Left };
    static constexpr float VerdictScale = 0.9f;

    VersusScorePanel(Vector2 centre, bool isLocal);
    // What the card shows below the rounds: the verdict once the series was settled (a match that ended
    // between rounds settles nothing), and the coin line with what the series credited, when it credited
    // anything (only the local player's is known). An opponent that left the series undecided has left; the
    // player then has what was counted: a win or a tie, no loss.
    Verdict ShownVerdict() const;
    int ShownCoins() const;
    // The picture drawn for a verdict (None: the loser's, which is never drawn).
    const Quenby::Display::QBAsset& VerdictImage(Verdict verdict) const;
    void DrawOpponentText(SpriteBatch& batch) override;
    void DrawLocalText(SpriteBatch& batch) override;
    void DrawDecoration(SpriteBatch& batch) override;
    void LoadContent(Quenby::Content::ContentCache& cache) override;

private:
    void DrawSeries(SpriteBatch& batch, const std::array<bool, 3>& won);

    std::array<std::shared_ptr<Texture2D>, 3> roundLabels;
    std::array<std::shared_ptr<Texture2D>, 2> roundMarks;
    Quenby::Display::QBAsset winnerImage, loserImage, drawImage, leftImage, coinIcon;
    Vector2 secondBarPosition, rowsOrigin, rowStep, imagePosition, coinPosition;
};

}  // namespace ZellCore::UI

#pragma once
// The two-player screens' own pictures, texts and achievement keys, shared by the game and the art tool:
// the menu's buttons and boxes, the titles and badges of the notice, between-rounds and series-result
// screens. The panels' frames and icons are the shared ones of ContentNames.h.
namespace ZellCore::VersusNames {

// Titles: the notice screen's title is the between-rounds screen's next-race picture, and the
// between-rounds screen's title is the series-result screen's.
inline constexpr const char* MenuTitle = "Versus/title_menu";
inline constexpr const char* NextRaceImage = "Versus/next_race";
inline constexpr const char* ResultTitle = "Versus/title_result";
inline constexpr const char* FinalImage = "Versus/series_over";
inline constexpr const char* DecidingImage = "Versus/deciding_race";
inline constexpr const char* CentreBadge = "Versus/vs_badge";

// The menu.
inline constexpr const char* QuickMatchButton = "Versus/button_quick";
inline constexpr const char* MatchmakerButton = "Versus/button_invite";
inline constexpr const char* FacebookButton = "Versus/button_facebook";
inline constexpr const char* TwitterButton = "Versus/button_twitter";
inline constexpr const char* CancelButton = "Versus/button_cancel";
inline constexpr const char* SearchingBox = "Versus/searching";
inline constexpr const char* WaitingBox = "Versus/waiting";
// The series-result screen.
inline constexpr const char* RematchButton = "Versus/button_rematch";
inline constexpr const char* LeaveButton = "Versus/button_leave";
// The info panels: frame, record icons, the picture for no chosen world, round rows and results.
inline constexpr const char* PanelFrame = "Versus/panel";
inline constexpr const char* Divider = "Versus/divider";
inline constexpr const char* RatingIcon = "Versus/icon_rating";
inline constexpr const char* WinsIcon = "Versus/icon_wins";
inline constexpr const char* LossesIcon = "Versus/icon_losses";
inline constexpr const char* AnyWorldPicture = "Versus/any_world";
inline constexpr const char* RoundWinBadge = "Versus/round_won_badge";
inline constexpr const char* RoundLoseBadge = "Versus/round_lost_badge";
inline constexpr const char* RoundLabelPrefix = "Versus/round_";  // + 1 .. 3
inline constexpr const char* RoundWonMark = "Versus/mark_won";
inline constexpr const char* RoundLostMark = "Versus/mark_lost";
inline constexpr const char* WinnerImage = "Versus/winner";
inline constexpr const char* LoserImage = "Versus/loser";
inline constexpr const char* DrawImage = "Versus/draw";
inline constexpr const char* LeftImage = "Versus/left";
// The race session's connecting overlay.
inline constexpr const char* ConnectingPicture = "Versus/connecting";

// Alerts.
inline constexpr const char* Button = "Close";
inline constexpr const char* OfflineTitle = "No network!";
inline constexpr const char* OfflineMessage = "Connect to the internet to race a friend, then retry.";
inline constexpr const char* SignInMessage = "Sign in to Game Center to race another player live.";
inline constexpr const char* SearchTimeoutTitle = "No racer found yet..";
inline constexpr const char* SearchTimeoutMessage = "Try again soon!";
inline constexpr const char* ConnectTimeoutTitle = "The connection failed";
inline constexpr const char* ConnectTimeoutMessage = "Your opponent did not answer in time. Please try once more.";
inline constexpr const char* RematchTitle = "Rematch";
inline constexpr const char* RematchMessage = " wants a rematch. Race once more?";
inline constexpr const char* RematchCancel = "Decline";
inline constexpr const char* RematchAccept = "Accept";
// The activity line: start, the count, end.
inline constexpr const char* ActivityStart = "Right now ";
inline constexpr const char* ActivityEnd = " racers online.";

// Sounds.
inline constexpr const char* RefuseSound = "refuse";
inline constexpr const char* TickSound = "countdown";

// Analytics.
inline constexpr const char* AutoMatchEvent = "VersusQuickGo";
inline constexpr const char* MatchmakerEvent = "VersusInvites";
inline constexpr const char* MatchFoundEvent = "VersusFound";
inline constexpr const char* ShopSource = "versus_menu_shop_";

// Posts: the text is Start, the player's name, End.
inline constexpr const char* PostName = "Zell: two-player races";
inline constexpr const char* PostCaption = "Race a friend live!";
inline constexpr const char* PostStart = "Race news: ";
inline constexpr const char* PostEnd = " is racing friends live in Zell. Come and race!";
inline constexpr const char* PostLink = "https://www.zellgames.example/zell";
inline constexpr const char* PostPicture = "https://www.zellgames.example/zell/icon.png";
inline constexpr const char* PostActionName = "Play Zell";

// Achievements (keys of the achievement table).
inline constexpr const char* SeriesPlayed[3] = {"versusplay1", "versusplay10", "versusplay50"};
inline constexpr const char* SeriesWon[3] = {"versus1", "versus10", "versus25"};
inline constexpr const char* Rematch = "rematch";
inline constexpr const char* RematchWonTwice = "doublewin";   // the series before was won too
inline constexpr const char* RematchRevenge = "revenge";      // the series before was lost
inline constexpr const char* WonStraight = "flawless";        // rounds 1 and 2 won
inline constexpr const char* WonDecider = "decider";          // round 3 won
inline constexpr const char* Social[3] = {"social1", "social5", "social10"};

}  // namespace ZellCore::VersusNames

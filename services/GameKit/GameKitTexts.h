/*
 * Fixes the wording of the alerts shown when a game-service action lacks a network or a sign-in,
 * as inline constants that many source files can include without clashing definitions.
 */
#pragma once
// The alert texts the game-service views and match making share.
namespace Quenby::APIs::GameKit::Texts {

inline constexpr const char* OfflineTitle = "No network found!";
inline constexpr const char* SignInTitle = "Game Center";
inline constexpr const char* Button = "Close";
inline constexpr const char* LeaderboardsOffline = "Connect to the internet to see the leaderboards. Try again!";
inline constexpr const char* AchievementsOffline = "Connect to the internet to see the achievements. Try again!";
inline constexpr const char* LeaderboardsSignIn = "Sign in to Game Center to see the leaderboards right now.";
inline constexpr const char* AchievementsSignIn = "Sign in to Game Center to see the achievements right now.";
// Match making has its own sign-in message here but no offline message.
inline constexpr const char* MatchSignIn = "Sign in to Game Center first to race your friends!!";

}  // namespace Quenby::APIs::GameKit::Texts

#pragma once
// The two-player menu's Facebook post and tweet: the same text, with the local player's name in it. Kept
// apart from the menu because the social helpers' callbacks are of another kind than the game service's.
#include <string>

namespace ZellCore::Screens::VersusPosts {

std::string Text(const std::string& playerName);
// Neither waits for its result.
void PostToFeed(const std::string& playerName);
void Tweet(const std::string& playerName);

}  // namespace ZellCore::Screens::VersusPosts

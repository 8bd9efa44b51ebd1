/*
 * Puts the player's name into one fixed sentence and hands it to the Facebook and Twitter helpers.
 */
#include "game/Screens/Versus/VersusPosts.h"

#include <any>

#include "content/VersusNames.h"
#include "services/Social/FBHelper.h"
#include "services/Social/TwitterHelper.h"

namespace ZellCore::Screens::VersusPosts {

namespace V = VersusNames;

std::string Text(const std::string& playerName) { return std::string(V::PostStart) + playerName + V::PostEnd; }

void PostToFeed(const std::string& playerName) {
    // The empty callback drops the result, so callers cannot tell whether the post went out. The
    // link is passed twice, the second time beside the action name.
    Quenby::APIs::Facebook::FBHelper::PostToFeed([](std::any) {}, V::PostName, V::PostCaption, Text(playerName),
                                                 V::PostLink, V::PostPicture, V::PostActionName, V::PostLink);
}

void Tweet(const std::string& playerName) { Social::TwitterHelper::Tweet([](std::any) {}, Text(playerName)); }

}  // namespace ZellCore::Screens::VersusPosts

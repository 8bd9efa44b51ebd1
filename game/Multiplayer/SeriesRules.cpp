/*
 * Settles a two-player series from the numbers passed in, keeping no state.
 */
#include "game/Multiplayer/SeriesRules.h"

#include <algorithm>
#include <cmath>

namespace ZellCore::Multiplayer::SeriesRules {

bool IsSeriesTied(int32_t localRoundWins, int32_t remoteRoundWins) {
    return localRoundWins >= 1 && localRoundWins == remoteRoundWins;
}

int32_t RatingChange(int32_t localRating, int32_t opponentRating) {
    const double r = std::max(localRating, 0);
    const double o = std::max(opponentRating, 0);
    // Equal ratings give 5.5, which rounds to the even 6; ten times the opponent's R + 1 gives
    // -14.5, held to 1.
    const float x = static_cast<float>(5.5 - 20.0 * std::log10((r + 1.0) / (o + 1.0)));
    return static_cast<int32_t>(std::nearbyint(std::clamp(x, 1.0f, 10.0f)));
}

}  // namespace ZellCore::Multiplayer::SeriesRules

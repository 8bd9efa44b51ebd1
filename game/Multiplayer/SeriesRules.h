#pragma once
// The rules a two-player series is settled by: a tie (both sides won the same number of rounds, at least
// one each) and the rating change, from the two ratings, at the series end.
#include <cstdint>

namespace ZellCore::Multiplayer::SeriesRules {

// Equal round wins of at least one; after two rounds a tie leads to a deciding third round.
bool IsSeriesTied(int32_t localRoundWins, int32_t remoteRoundWins);
// The same rule as IsSeriesTied, by its other name.
inline bool IsSeriesComplete(int32_t localRoundWins, int32_t remoteRoundWins) {
    return IsSeriesTied(localRoundWins, remoteRoundWins);
}
// 5.5 - 20 log10((R + 1) / (O + 1)), held to 1 .. 10 and rounded half to even. Ratings below 0 (a damaged
// or hostile leaderboard value) count as 0, so the logarithm always has a positive argument.
int32_t RatingChange(int32_t localRating, int32_t opponentRating);

}  // namespace ZellCore::Multiplayer::SeriesRules

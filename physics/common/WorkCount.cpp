/*
 * Keeps one running total per Work kind in a single array, which adding and taking share.
 */
#include "physics/common/WorkCount.h"

#ifdef GIRDER_TEST_SWITCHES

#include <array>
#include <utility>

namespace GirderPhysics::Common {

namespace {

// Sized from ListPlaces as the last enumerator; a kind added after it would index past the end.
std::array<long long, size_t(Work::ListPlaces) + 1>& Tallies() {
    static std::array<long long, size_t(Work::ListPlaces) + 1> tallies{};
    return tallies;
}

}  // namespace

void CountWork(Work kind, long long amount) { Tallies()[size_t(kind)] += amount; }

long long TakeWorkCount(Work kind) { return std::exchange(Tallies()[size_t(kind)], 0); }

}  // namespace GirderPhysics::Common

#endif

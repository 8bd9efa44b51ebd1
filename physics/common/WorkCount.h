#pragma once
// The test build's tallies of the work some of the library's calls do (GIRDER_TEST_SWITCHES, which only the test
// build defines), so that a test can hold that work to the size of what the call is given by a count rather than
// by a clock. The shipped library tallies nothing: CountWork is empty there.
namespace GirderPhysics::Common {

enum class Work {
    // Shapes and fixtures compared by value while a world is written.
    ValueComparisons,
    // Places of the world's body and joint lists passed over while bodies and joints leave them.
    ListPlaces,
};

#ifdef GIRDER_TEST_SWITCHES
void CountWork(Work kind, long long amount);
// The tally since the last call for that kind, which starts it afresh.
long long TakeWorkCount(Work kind);
#else
inline void CountWork(Work, long long) {}
#endif

}  // namespace GirderPhysics::Common

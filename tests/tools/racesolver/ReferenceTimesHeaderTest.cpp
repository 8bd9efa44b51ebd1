// The table racesolver --times writes is the level maker's header: the checked-in one, which compiles, comes back
// byte for byte from its own times.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tools/levelmaker/ReferenceTimes.h"
#include "tools/racesolver/RaceSolver.h"

namespace {

TEST(ReferenceTimesHeaderTest, TheLevelMakersTableComesBackFromItsTimes) {
    std::vector<std::vector<double>> times;
    for (const auto& world : LevelMaker::ReferenceTimes) times.emplace_back(std::begin(world), std::end(world));
    std::ifstream in(std::string(ZELL_SOURCE_DIR) + "/tools/levelmaker/ReferenceTimes.h");
    std::stringstream header;
    header << in.rdbuf();
    ASSERT_FALSE(header.str().empty());
    EXPECT_EQ(RaceSolver::ReferenceTimesHeader(times), header.str());
}

TEST(ReferenceTimesHeaderTest, RowsMustBeWholeAndOfOneLength) {
    for (const std::vector<std::vector<double>>& times : std::vector<std::vector<std::vector<double>>>{
             {}, {{}}, {{17.35, 18.25}, {19.0}}, {{17.35}, {}}}) {
        SCOPED_TRACE(times.size());
        EXPECT_THROW(RaceSolver::ReferenceTimesHeader(times), std::invalid_argument);
    }
}

}  // namespace

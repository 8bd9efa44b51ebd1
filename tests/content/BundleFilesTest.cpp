/*
 * Checks the built bundle on disk and the planned levels against each other, with no graphics
 * device and no scene. File tests walk the bundle or build paths from the shared content names.
 * Table tests read the achievement and catalogue XML and weigh targets and prices against what
 * LevelMaker::PlanLevel puts in the levels, so they judge the plan and not the level files in the
 * bundle. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "content/ContentNames.h"
#include "tests/content/BundleScene.h"
#include "engine/Utilities/Parser.h"
#include "game/Shop/ItemScrollList.h"
#include "game/Objects/ObjectNames.h"
#include "platform/image/ImageDecoder.h"
#include "tools/levelmaker/LevelMaker.h"

namespace fs = std::filesystem;
namespace N = ZellCore::ContentNames;
using Quenby::Utilities::Parser;

using ContentTest::Bundle;

namespace {

// A failed load is recorded without stopping the test, and the caller gets a document with no
// matching nodes. Callers therefore assert on the number of rows or targets before they rely on
// them.
pugi::xml_document Open(const std::string& name) {
    pugi::xml_document doc;
    const auto result = doc.load_file((Bundle() + "/" + name).c_str());
    EXPECT_TRUE(result) << name << ": " << result.description();
    return doc;
}

// Holds copies of the attributes, because pugixml's strings belong to the document, which is gone
// once Catalogue returns.
struct Row {
    int Id;
    std::string Title;
    int Price;
};

std::vector<Row> Catalogue(const std::string& name) {
    std::vector<Row> rows;
    const pugi::xml_document doc = Open(name);
    // The query finds the elements at any depth. A missing title attribute reads as an empty
    // string, which the catalogue test then rejects for the two look tables.
    for (const auto& item : doc.select_nodes((std::string("//") + N::CatalogueItemElement).c_str()))
        rows.push_back({Parser::ParseInt(item.node().attribute("id").value()), item.node().attribute("title").value(),
                        Parser::ParseInt(item.node().attribute("price").value())});
    return rows;
}

// The coins of one race of every level with every coin collected, at rating multiplier 1: one coin per
// spinner, the pickups' values as their kinds give them.
int CoinsOfOnePlaythrough() {
    // A kind missing from this table earns nothing, so a new pickup has to be entered here to
    // count. A level with 100 spinning and 3 sparkle pickups gives 100 + 3 * 25 = 175.
    const std::map<std::string, int> worth = {{N::KindSpinningPickup, 1}, {N::KindSparklePickup, 25}, {N::KindPickupA, 3},
                                              {N::KindPickupB, 3},        {N::KindPickupC, 5},         {N::KindPickupD, 5},
                                              {N::KindPickupE, 5},        {N::KindDirectionPickup, 5}};
    int coins = 0;
    for (int w = 1; w <= N::WorldCount; ++w)
        for (int l = 1; l <= N::LevelsPerWorld; ++l)
            for (const auto& object : LevelMaker::PlanLevel(w, l).Objects)
                if (auto it = worth.find(object.Kind); it != worth.end()) coins += it->second;
    return coins;
}

}  // namespace

TEST(BundleFilesTest, NoFileIsOverOneMegabyteAndEveryPictureHasItsThreeSizes) {
    size_t files = 0, pictures = 0;
    for (const auto& entry : fs::recursive_directory_iterator(Bundle())) {
        if (!entry.is_regular_file()) continue;
        ++files;
        // The limit is 1,048,576 bytes, and a file of exactly that size passes.
        EXPECT_LE(entry.file_size(), 1u << 20) << entry.path();
        const std::string path = entry.path().string();
        // Only pictures under the shared folder come in sizes; other files are held to the size
        // limit alone.
        if (path.find("/Content/Shared/") == std::string::npos || entry.path().extension() != ".png") continue;
        const std::string stem = path.substr(0, path.size() - 4);
        // The larger sizes are variants themselves, so they must not be asked for variants of
        // their own. Font pages are exempt.
        if (stem.find('@') != std::string::npos || stem.find('~') != std::string::npos || stem.find("_fontpage") != std::string::npos)
            continue;
        ++pictures;
        EXPECT_TRUE(fs::exists(stem + "@2x.png")) << path;
        EXPECT_TRUE(fs::exists(stem + "~hd.png")) << path;
    }
    // These floors keep the test from passing on a nearly empty bundle, where the loop would have
    // little to check.
    EXPECT_GT(files, 1000u);
    EXPECT_GT(pictures, 200u);
}

// The names are listed by hand, so a new sound is covered only once it is added here.
TEST(BundleFilesTest, EverySoundAndSongIsThere) {
    for (const char* sound : {N::SoundCrash, N::SoundFinish, N::SoundFall, N::SoundClick, N::SoundMenu, N::SoundCoin, N::SoundGem,
                              N::SoundFuel, N::SoundPower, N::SoundStar, N::SoundBoost, N::SoundForceField, N::SoundSmash,
                              N::SoundBump, N::SoundVent, N::SoundSwing, N::SoundCarrierArrive, N::SoundCarrierHover,
                              N::SoundCarrierHoverEnd, N::SoundTime, N::SoundBuy, N::SoundEquip, N::SoundRefuse, N::SoundBack})
        EXPECT_TRUE(fs::exists(Bundle() + "/Content/Shared/Sfx/" + sound + ".wav")) << sound;
    EXPECT_TRUE(fs::exists(Bundle() + "/Content/Shared/Music/" + N::SongTitle + ".wav"));
    for (int w = 1; w <= N::WorldCount; ++w)
        EXPECT_TRUE(fs::exists(Bundle() + "/Content/Shared/Music/" + N::SongWorldPrefix + std::to_string(w) + ".wav")) << w;
}

TEST(BundleFilesTest, AchievementsHaveUniqueKeysAndReachableTargets) {
    const pugi::xml_document doc = Open(N::AchievementTableFile);
    std::map<std::string, int> targets;
    for (const auto& a : doc.select_nodes((std::string("//") + N::AchievementElement).c_str())) {
        const pugi::xml_node node = a.node();
        const std::string key = node.attribute(N::AchievementKeyAttribute).value();
        EXPECT_FALSE(std::string(node.attribute(N::AchievementNameAttribute).value()).empty()) << key;
        EXPECT_FALSE(std::string(node.attribute(N::AchievementDescriptionAttribute).value()).empty()) << key;
        const int target = Parser::ParseInt(node.attribute(N::AchievementTargetAttribute).value());
        EXPECT_GT(target, 0) << key;
        // emplace refuses a key already in the map and keeps the first target, so a duplicate
        // fails here and cannot change the later checks.
        EXPECT_TRUE(targets.emplace(key, target).second) << "twice: " << key;
    }
    ASSERT_GT(targets.size(), 30u);
    // Counters of objects met in races: one race of every level meets enough of them.
    const std::map<std::string, std::vector<std::string>> objectCounters = {
        {"arrows", {N::KindDirectionPickup}}, {"fields", {N::KindForceField}}, {"smash", {N::KindSmashBlock}},
        {"bumpers", {N::KindBumperA, N::KindBumperB}}, {"floaters", {N::KindFloatingBlock}}, {"vents", {N::KindAirVent}}};
    std::map<std::string, int> met;
    int stars = 0;
    for (int w = 1; w <= N::WorldCount; ++w)
        for (int l = 1; l <= N::LevelsPerWorld; ++l)
            for (const auto& object : LevelMaker::PlanLevel(w, l).Objects) {
                ++met[object.Kind];
                if (object.Kind == N::KindSparklePickup) ++stars;
            }
    for (const auto& [key, kinds] : objectCounters) {
        // This must come before targets[key], which would insert a missing key with target 0 and
        // let the comparison pass.
        ASSERT_TRUE(targets.count(key)) << key;
        int count = 0;
        // Kinds of one counter are added up: 12 of one bumper and 9 of the other allow a target of
        // up to 21. A kind that no level holds adds 0.
        for (const std::string& kind : kinds) count += met[kind];
        EXPECT_LE(targets[key], count) << key;
    }
    // Gems: three a level, so a world's and the game's star counters can be filled.
    EXPECT_EQ(stars, 3 * N::WorldCount * N::LevelsPerWorld);
    for (int w = 1; w <= N::WorldCount; ++w) EXPECT_LE(targets["w" + std::to_string(w) + "score"], 3 * N::LevelsPerWorld);
    // A world's gold counter takes one step a level.
    for (int w = 1; w <= N::WorldCount; ++w) EXPECT_EQ(targets["world" + std::to_string(w)], N::LevelsPerWorld);
    // The stars were counted over one pass through all levels, so the overall counter can be
    // filled without replaying.
    EXPECT_LE(targets["totalscore2"], stars);
}

TEST(BundleFilesTest, CataloguesStartFreeAndTheirPricesCanBeEarned) {
    const int coins = CoinsOfOnePlaythrough();
    int total = 0;
    for (const char* file : {N::WheelCatalogueFile, N::ThrustCatalogueFile}) {
        SCOPED_TRACE(file);
        const std::vector<Row> rows = Catalogue(file);
        // Fatal, because front() and back() below need at least one row.
        ASSERT_EQ(rows.size(), size_t(N::LookCount));
        for (size_t i = 0; i < rows.size(); ++i) {
            // Ids must equal the row's position, counted from 0.
            EXPECT_EQ(rows[i].Id, int(i));
            EXPECT_FALSE(rows[i].Title.empty());
            if (i > 0) {
                // Prices rise strictly, so the last row is the dearest, which the check on back()
                // relies on.
                EXPECT_GT(rows[i].Price, rows[i - 1].Price);
            }
            // The sum runs on over both look catalogues and then the cheats.
            total += rows[i].Price;
        }
        EXPECT_EQ(rows.front().Price, 0) << "the first look is the one every racer has";
        EXPECT_LE(rows.back().Price, coins) << "the dearest look within one playthrough";
    }
    const std::vector<Row> cheats = Catalogue(N::CheatCatalogueFile);
    ASSERT_EQ(cheats.size(), 4u);
    for (size_t i = 0; i < cheats.size(); ++i) {
        EXPECT_EQ(cheats[i].Id, int(i));
        EXPECT_NE(cheats[i].Title, N::CheatPlaceholderTitle);
        total += cheats[i].Price;
    }
    // Everything in the shop within three playthroughs with the best rating's triple coins... and well
    // above one, so the shop stays a goal.
    EXPECT_LE(total, 3 * 3 * coins);
    // With 1,000 coins in a playthrough, the total must lie from 1,001 to 9,000.
    EXPECT_GT(total, coins);
    // The first world alone pays for the in-race unlock of a level.
    int worldOne = 0;
    // Only spinning pickups are added, one coin each, so the other pickups of the world come on
    // top of this sum.
    for (int l = 1; l <= N::LevelsPerWorld; ++l)
        for (const auto& o : LevelMaker::PlanLevel(1, l).Objects) worldOne += o.Kind == N::KindSpinningPickup;
    EXPECT_GT(worldOne, N::UnlockPrice);
}

// A wheel whose shop description counts its spokes shows that many in its picture (the row's icon, and the
// racer's wheel): round the hub, half way out to the rim, as many dark runs as spokes, on both sizes.
TEST(BundleFilesTest, AWheelsDescriptionCountsTheSpokesItsPictureShows) {
    const std::pair<const char*, int> words[] = {{"three", 3}, {"four", 4}, {"five", 5}, {"six", 6}};
    int counted = 0;
    // Uses the shop's own reader, since Row has no description.
    for (const auto& wheel : ZellCore::Shop::ReadCatalogue(Bundle() + "/" + N::WheelCatalogueFile, N::CatalogueItemElement)) {
        std::string text = wheel.Description;
        // The cast to unsigned char matters because tolower is undefined for negative char values.
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
        if (text.find("spoke") == std::string::npos) continue;
        int said = 0;
        // If several number words occur, the later entry in the table wins. If none occurs, said
        // stays 0 and the assertion below fails before a picture is decoded.
        for (const auto& [word, n] : words)
            if (text.find(word) != std::string::npos) said = n;
        SCOPED_TRACE(wheel.Title + ": " + wheel.Description);
        ASSERT_GT(said, 0);
        for (const char* size : {".png", "~hd.png"}) {
            Platform::DecodedImage picture;
            std::string error;
            const std::string file = Bundle() + "/Content/Shared/" + N::RacerWheelPrefix + std::to_string(wheel.Id) + size;
            ASSERT_TRUE(Platform::ImageDecoder::DecodeFile(file, picture, &error)) << error;
            // Brightness along the circle; a spoke is far darker than the rim's colour between spokes.
            const double c = picture.PixelWidth / 2.0, r = picture.PixelWidth * 0.45 * 0.45;
            std::vector<double> light;
            // 720 samples half a degree apart make one full turn, so the last sample is a
            // neighbour of the first.
            for (int i = 0; i < 720; ++i) {
                const double a = i * 3.14159265358979 / 360;
                // The same centre serves rows and columns, so the picture is taken to be square,
                // with four bytes a pixel. At width 100 the centre is 50 and the radius 20.25, so
                // sample 0 is row 50, column 70, at byte (50 * 100 + 70) * 4 = 20280.
                const size_t at = (size_t(c + r * std::sin(a)) * size_t(picture.PixelWidth) + size_t(c + r * std::cos(a))) * 4;
                light.push_back(0.3 * picture.Rgba[at] + 0.59 * picture.Rgba[at + 1] + 0.11 * picture.Rgba[at + 2]);
            }
            // Sorts a copy, because the run count below needs the samples in their order round the
            // circle.
            std::vector<double> sorted = light;
            std::sort(sorted.begin(), sorted.end());
            // Entry 540 of 720, the upper quartile, stands for the bright gaps. It holds while
            // spokes darken clearly less than three quarters of the circle.
            const double rim = sorted[sorted.size() * 3 / 4];
            int spokes = 0;
            // Counts a spoke where brightness falls below half the rim's, so a wide spoke still
            // counts once. Sample 0 is compared with sample 719, which keeps a spoke lying across
            // the starting angle from being missed or counted twice. Adding the size before
            // subtracting 1 avoids unsigned wraparound.
            for (size_t i = 0; i < light.size(); ++i)
                if (light[i] < rim / 2 && light[(i + light.size() - 1) % light.size()] >= rim / 2) ++spokes;
            EXPECT_EQ(spokes, said) << size;
        }
        ++counted;
    }
    // Guards against reworded descriptions leaving the loop with nothing to compare.
    EXPECT_GE(counted, 3);
}

TEST(BundleFilesTest, LevelObjectsSetOnlyTheirKindsProperties) {
    namespace O = ZellCore::Objects::ObjectNames;
    // A kind not listed may carry no property at all. Listed properties are optional: an object
    // without them passes.
    const std::map<std::string, std::set<std::string>> allowed = {
        {N::KindDirectionPickup, {O::AngleProperty}}, {N::KindForceField, {O::StrengthProperty}},
        {N::KindSmashBlock, {O::UprightProperty}},    {N::KindFloatingBlock, {O::ScaleProperty}},
        {N::KindAirVent, {O::StrengthProperty}},      {N::KindCountedObject, {O::PhaseProperty, O::SpeedProperty}},
        {N::KindGapGate, {O::GapProperty}}};
    for (int w = 1; w <= N::WorldCount; ++w)
        for (int l = 1; l <= N::LevelsPerWorld; ++l)
            for (const auto& object : LevelMaker::PlanLevel(w, l).Objects)
                for (const auto& [key, value] : object.Properties) {
                    const auto it = allowed.find(object.Kind);
                    // The end() test comes first, so an unlisted kind fails without its missing
                    // entry being read.
                    EXPECT_TRUE(it != allowed.end() && it->second.count(key)) << object.Kind << " " << key;
                }
}

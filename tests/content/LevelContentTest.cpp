/*
 * Loads every level and menu scene through the real layers and compares what they built with the
 * files they came from. Each scene is a fresh LevelScene, while one BundleDevice, with its content
 * cache, serves the whole suite. Race settings are checked against the terrain bodies of the
 * loaded level, and step lists against the pictures the cache can load.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <fstream>
#include <sstream>

#include "engine/Physics/UnitConverter.h"
#include "engine/Utilities/Parser.h"
#include "scene/LayerSystem/RecordText.h"
#include "tests/content/BundleScene.h"

using namespace ContentTest;
using Quenby::Utilities::Parser;

namespace {

// A file that cannot be opened gives an empty string, so the caller's check for emptiness covers
// both a missing and an empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The records of a layer file that name an object kind (the first word of every record line).
size_t ObjectRecordCount(const std::string& path) {
    pugi::xml_document doc;
    // A file that does not load counts as no records, which agrees only with a scene whose object
    // layer made nothing.
    if (!doc.load_file(path.c_str())) return 0;
    size_t count = 0;
    for (const auto& depth : doc.child("level").children("depth")) {
        std::istringstream lines(depth.text().get());
        // Blank lines, such as those next to the depth tags, are not records: two records with an
        // empty line between them count as 2.
        for (std::string line; std::getline(lines, line);)
            if (line.find_first_not_of(" \t") != std::string::npos) ++count;
    }
    return count;
}

class LevelContentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { device = std::make_unique<BundleDevice>(); }
    // Frees the device when the suite ends instead of leaving it to static destruction at exit.
    static void TearDownTestSuite() { device.reset(); }
    static inline std::unique_ptr<BundleDevice> device;
};

// Every level and menu scene loads through every layer: no content error, no skipped record, every
// object record makes an object, and the terrain has bodies.
TEST_F(LevelContentTest, EveryLevelLoadsWithoutErrorsOrSkippedRecords) {
    for (const std::string& path : AllLevelPaths()) {
        SCOPED_TRACE(path);
        // The count runs on across loads, so only its change over this one is compared.
        const int skippedBefore = Quenby::LayerSystem::RecordLog::SkippedCount();
        testing::internal::CaptureStderr();
        std::unique_ptr<LevelScene> scene;
        // The macro catches an exception, so the stderr capture begun above is still closed and
        // the remaining paths are still tried.
        EXPECT_NO_THROW(scene = std::make_unique<LevelScene>(device->cache.get(), path));
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Quenby::LayerSystem::RecordLog::SkippedCount(), skippedBefore) << log;
        EXPECT_EQ(log, "");
        // The failed construction is already recorded, and the checks below need a scene.
        if (!scene) continue;
        EXPECT_GT(scene->terrain->Pieces().size(), 3u);
        for (const auto& piece : scene->terrain->Pieces()) EXPECT_FALSE(piece->Bodies.empty());
        EXPECT_EQ(scene->objects->Objects().size(), ObjectRecordCount(Bundle() + "/" + path + "/items.xml"));
        // Fatal because the tree is dereferenced next; a failure here ends the test for the
        // remaining paths too.
        ASSERT_NE(scene->assets->TreeAt(1.0f), nullptr);
        if (path == std::string(N::LevelPathPrefix) + N::BackdropScene) {
            // The start-up scene's art: the logo at depth 1 and the art its burst clears.
            EXPECT_EQ(scene->assets->TreeAt(1.0f)->Count(), 1);
            for (float depth : {5.0f, 4.0f, 3.0f, 2.0f, 1.5f}) EXPECT_NE(scene->assets->TreeAt(depth), nullptr) << depth;
            continue;
        }
        EXPECT_GT(scene->assets->TreeAt(1.0f)->Count(), 50);
        for (float depth : {3.0f, 7.0f, 25.0f}) EXPECT_NE(scene->assets->TreeAt(depth), nullptr) << depth;
    }
}

// A race level's settings put the racer just above solid ground and the finish ahead of it, with a
// reference time that fits the distance; a level's sky gradient sits beside its folder.
TEST_F(LevelContentTest, SettingsStartOnGroundAndFinishAhead) {
    for (int world = 1; world <= N::WorldCount; ++world) {
        for (int level = 1; level <= N::LevelsPerWorld; ++level) {
            const std::string path = Bundle() + "/" + N::LevelPath(world, level);
            SCOPED_TRACE(path);
            pugi::xml_document doc;
            ASSERT_TRUE(doc.load_file((path + N::SettingsSuffix).c_str()));
            const pugi::xml_node settings = doc.child(N::SettingsElement);
            // The offset is taken off the start alone, so the distance below is measured from the
            // shifted point.
            const Vector2 start = Parser::ParseVector2(settings.child_value(N::SettingsStartElement)) - Vector2(N::SettingsStartOffsetX, 0.0f);
            const Vector2 finish = Parser::ParseVector2(settings.child_value(N::SettingsFinishElement));
            const float time = Parser::ParseFloat(settings.child_value(N::SettingsTimeElement));
            EXPECT_GT(finish.X - start.X, 4000.0f);
            EXPECT_GT(time, 5.0f);
            EXPECT_LT(time, 120.0f);

            LevelScene scene(device->cache.get(), N::LevelPath(world, level));
            // Settings are in display units while bodies live in simulation units, so the point is
            // converted before each piece is asked.
            auto solidAt = [&](Vector2 display) {
                const Vector2 sim = Quenby::Physics::UnitConverter::ToSimUnits(display);
                for (const auto& piece : scene.terrain->Pieces())
                    if (piece->BodyAt(sim)) return true;
                return false;
            };
            EXPECT_FALSE(solidAt(start)) << "the racer starts inside the ground";
            // Y grows downwards. A start at (1000, 500) must itself be free, while the single
            // point (1000, 760) must lie in a body; nothing between them is probed.
            EXPECT_TRUE(solidAt(start + Vector2(0.0f, 260.0f))) << "no ground under the start";
            EXPECT_TRUE(solidAt(Vector2(finish.X, finish.Y + 40.0f))) << "no ground at the finish";
            EXPECT_FALSE(ReadFile(path + "_background.xml").empty());
        }
    }
}

// The step lists name pictures the bundle has.
TEST_F(LevelContentTest, StepListsNameExistingPictures) {
    int lists = 0;
    for (int world = 1; world <= N::WorldCount; ++world)
        for (int level = 1; level <= N::LevelsPerWorld; ++level) {
            pugi::xml_document doc;
            // A level may have no step list. The count at the end requires as many lists as there
            // are worlds, though not one in each world.
            if (!doc.load_file((Bundle() + "/" + N::LevelPath(world, level) + N::StepsSuffix).c_str())) continue;
            ++lists;
            int steps = 0;
            for (const auto& step : doc.first_child().children(N::StepElement)) {
                ++steps;
                // Loading through the cache proves that the picture decodes as a texture, beyond
                // its file being present.
                EXPECT_NO_THROW(device->cache->Load<Corbel::Framework::Graphics::Texture2D>(N::StepPicturePrefix + std::string(step.text().get())))
                    << step.text().get();
            }
            // A list that exists but names no step fails, since the loop above would check
            // nothing.
            EXPECT_GT(steps, 0);
        }
    EXPECT_GE(lists, N::WorldCount);
}

}  // namespace

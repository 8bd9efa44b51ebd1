/*
 * Checks how the layer manager keeps its sorted depths, hides some of them, counts revisions and
 * feeds level files to its layers. Most tests register RecordingLayer objects, load a fixture
 * folder and then read back the calls and records those layers noted. The manager asks for a file
 * by the name a layer returns, so the file names given to the layers select the fixtures. Errors
 * come in two kinds here: a bad depth element is logged and skipped, while unreadable XML ends the
 * load with an exception.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/Display/Camera.h"
#include "framework/core/Exceptions.h"
#include "scene/LayerSystem/LayerIndex.h"
#include "scene/LayerSystem/LayerManager.h"
#include "scene/LayerSystem/LevelFile.h"
#include "tests/scene/layers/SceneTestSupport.h"

using Quenby::LayerSystem::LayerIndex;
using Quenby::LayerSystem::LayerManager;
using Quenby::LayerSystem::LevelFile;
using Quenby::LayerSystem::RecordList;
using SceneTest::LevelDir;
using SceneTest::RecordingLayer;

TEST(LayerManagerTest, DepthsRunFarthestFirstAndTrackDepthOne) {
    LayerManager manager(nullptr);
    // 1.0 is added twice but kept once, so five calls leave four depths and depth one sits at
    // index 2.
    for (float d : {0.5f, 1.0f, 3.0f, 35.0f, 1.0f}) manager.AddDepth(d);
    EXPECT_EQ(manager.GetDepths(), (std::vector<float>{35.0f, 3.0f, 1.0f, 0.5f}));
    EXPECT_EQ(manager.GetIndexOfDepthOne(), 2);
    EXPECT_EQ(manager.FirstDepth(), 35.0f);
    EXPECT_EQ(manager.LastDepth(), 0.5f);

    LayerManager noPlane(nullptr);
    noPlane.AddDepth(2.0f);
    // -1 stands for "no such depth"; callers can't use the result as an index unchecked.
    EXPECT_EQ(noPlane.GetIndexOfDepthOne(), -1);
}

TEST(LayerManagerTest, SlowDeviceRangesHideTheirBoundsAndNothingOutside) {
    LayerManager manager(nullptr);
    manager.HideDepth(35.0f);
    manager.HideDepthRange(0.01f, 0.98f);
    // Both ends of the range count as hidden. NaN fails every ordered comparison and so falls
    // outside any range.
    const std::pair<float, bool> cases[] = {{0.01f, true},  {0.98f, true},  {0.5f, true},   {35.0f, true},
                                            {0.005f, false}, {0.99f, false}, {35.5f, false}, {NAN, false}};
    for (auto [depth, hidden] : cases) EXPECT_EQ(manager.IsDepthHidden(depth), hidden) << depth;
}

TEST(LayerManagerTest, LayersAreUniqueAndCommitCountsOnlyModifiedOnes) {
    LayerManager manager(nullptr);
    auto a = std::make_shared<RecordingLayer>("a.xml");
    auto b = std::make_shared<RecordingLayer>("b.xml");
    auto c = std::make_shared<RecordingLayer>("c.xml");
    manager.AddLayer(a);
    manager.AddLayer(b);
    manager.AddLayer(c);
    // The refused duplicate must also leave the list untouched, hence the size check after it.
    EXPECT_THROW(manager.AddLayer(a), Corbel::Framework::ArgumentException);
    EXPECT_EQ(manager.Layers().size(), 3u);

    // With nothing modified, a commit leaves the revisions at 0.
    manager.CommitRevisions();
    EXPECT_EQ(manager.GetRevision(a.get()), 0);
    // Writing the fields directly, not through SetModified, marks the layers without adding
    // entries to their call lists.
    a->modified = c->modified = true;
    EXPECT_TRUE(manager.AnyLayerModified());
    EXPECT_TRUE(manager.IsLayerModified(2));
    // Three layers have indices 0 to 2, so 3 is the first one out of range.
    EXPECT_THROW(manager.IsLayerModified(3), Corbel::Framework::ArgumentOutOfRangeException);
    manager.CommitRevisions();
    EXPECT_EQ(manager.GetRevision(a.get()), 1);
    EXPECT_EQ(manager.GetRevision(b.get()), 0);
    EXPECT_EQ(manager.GetRevision(c.get()), 1);
    EXPECT_FALSE(a->modified);
    EXPECT_FALSE(c->modified);
}

TEST(LayerManagerTest, LoadLevelHandsEveryLayerItsRecordsDepthByDepth) {
    LayerManager manager(nullptr);
    // Hiding must be set up before the load, since hidden depths are dropped while the records are
    // handed out.
    manager.HideDepthRange(0.01f, 0.98f);
    auto near = std::make_shared<RecordingLayer>("near.xml");
    auto far = std::make_shared<RecordingLayer>("far.xml");
    auto absent = std::make_shared<RecordingLayer>("absent.xml");
    manager.AddLayer(near);
    manager.AddLayer(absent);
    manager.AddLayer(far);
    manager.LoadLevel(nullptr, LevelDir("records"));

    ASSERT_EQ(near->loads.size(), 3u);  // the hidden 0.5 never arrives
    EXPECT_EQ(near->loads[0].first, 1.0f);
    // The empty record is passed on as it stands; dropping blanks is left to the layers.
    EXPECT_EQ(near->loads[0].second, (RecordList{"first record", "ab", "", "second"}));
    EXPECT_EQ(near->loads[1].first, 1.0f);  // a second element of the same depth, nested deeper
    EXPECT_EQ(near->loads[1].second, (RecordList{"third one"}));
    EXPECT_EQ(near->loads[2].second, (RecordList{"far away"}));
    // Depths are registered after the last Load, and the modified flag is cleared at the end, so a
    // fresh level doesn't count as edited.
    EXPECT_EQ(near->calls, (std::vector<std::string>{"Load", "Load", "Load", "RegisterDepths", "SetModified(false)"}));
    // A layer without data in this level isn't told about the load at all, not even through
    // RegisterDepths.
    EXPECT_TRUE(absent->calls.empty());
    EXPECT_EQ(manager.GetRevision(near.get()), 12);
    EXPECT_EQ(manager.GetRevision(far.get()), 0);
    EXPECT_EQ(manager.GetDepths(), (std::vector<float>{35.0f, 3.0f, 2.0f, 1.0f}));
    EXPECT_EQ(manager.GetIndexOfDepthOne(), 3);
    EXPECT_EQ(manager.GetLevelName(), LevelDir("records"));
}

TEST(LayerManagerTest, RecordLinesAreCountedFromTheFile) {
    std::vector<int> lines;
    LevelFile::Visitor visitor;
    visitor.Depth = [&](LevelFile::DepthBlock& block) {
        // Keeps the first block and ignores later ones. Its four lines belong to the four records
        // the load test above expects first from near.xml.
        if (lines.empty()) lines = block.Lines;
    };
    LevelFile::Read(LevelDir("records") + "/near.xml", visitor);
    // The jump from 4 to 6 shows that these are lines of the file, not a running count of records.
    EXPECT_EQ(lines, (std::vector<int>{4, 6, 7, 8}));
}

TEST(LayerManagerTest, MalformedXmlNamesTheFile) {
    LayerManager manager(nullptr);
    manager.AddLayer(std::make_shared<RecordingLayer>("bad.xml"));
    try {
        manager.LoadLevel(nullptr, LevelDir("broken"));
        // Reached when nothing was thrown. The try block replaces EXPECT_THROW because the message
        // itself has to be examined.
        FAIL() << "no error";
    } catch (const Corbel::Framework::Content::ContentLoadException& e) {
        EXPECT_NE(std::string(e.what()).find("broken/bad.xml"), std::string::npos) << e.what();
    }
}

TEST(LayerManagerTest, AFailedLoadLeavesItsDepthsSortedAndKnownToTheCamera) {
    Quenby::Display::Camera camera(1.0f);
    LayerManager manager(&camera);
    manager.AddLayer(std::make_shared<RecordingLayer>("a.xml"));
    manager.AddLayer(std::make_shared<RecordingLayer>("b.xml"));
    EXPECT_THROW(manager.LoadLevel(nullptr, LevelDir("halfloaded")), Corbel::Framework::Content::ContentLoadException);
    // The exception must not skip the final sorting and the hand-over to the camera: depths
    // already added stay usable, farthest first.
    EXPECT_EQ(manager.GetDepths(), (std::vector<float>{3.0f, 2.0f, 1.0f}));
    EXPECT_EQ(manager.GetIndexOfDepthOne(), 2);
    EXPECT_EQ(camera.GetDepths().size(), 3u);
}

TEST(LayerManagerTest, DepthsMustBePositiveAndFinite) {
    LayerManager manager(nullptr);
    for (float bad : {NAN, INFINITY, -INFINITY, 0.0f, -1.0f})
        EXPECT_THROW(manager.AddDepth(bad), Corbel::Framework::ArgumentOutOfRangeException) << bad;
    EXPECT_TRUE(manager.GetDepths().empty());

    // In a level file such a depth element is logged and skipped.
    auto layer = std::make_shared<RecordingLayer>("items.xml");
    manager.AddLayer(layer);
    // Capture has to start before the load, or the messages would go to the real stderr and the
    // log would be empty.
    testing::internal::CaptureStderr();
    manager.LoadLevel(nullptr, LevelDir("hostile"));
    const std::string log = testing::internal::GetCapturedStderr();
    for (const char* line : {"items.xml:2: skipped depth element", "items.xml:3: skipped depth element",
                             "items.xml:11: skipped depth element"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(manager.GetDepths(), (std::vector<float>{1.0f}));
    // One Load means that the skipped elements' records did not reach the layer under some other
    // depth.
    ASSERT_EQ(layer->loads.size(), 1u);
}

TEST(LayerManagerTest, LayerIndexTextForm) {
    EXPECT_EQ(LayerIndex("Layer 3").Index, 3);
    // Parsing keeps the number while printing adds one, so text that is parsed and printed again
    // doesn't come back the same.
    EXPECT_EQ(LayerIndex("Layer 3").ToString(), "Layer 4");
    EXPECT_EQ(LayerIndex(static_cast<const char*>(nullptr)).Index, 0);
    EXPECT_THROW(LayerIndex("Layer"), Corbel::Framework::ArgumentOutOfRangeException);
}

/*
 * Checks the text form of a recorded race run and the character that keeps and replays the best
 * one, then the loader for a level's step list. Text passes through RunFile, which turns lines of
 * relative steps into samples with absolute time, position and angle, and back again. The
 * character gets its best samples from a run recorded live, from a loaded file or by direct
 * assignment, and answers position queries from them. Tests that need files write them to a
 * temporary directory and remove it at the end.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "framework/core/Exceptions.h"
#include "game/Characters/CharacterVariantB.h"
#include "game/Characters/RunFile.h"
#include "game/Overlays/XmlLayoutLoader.h"

namespace {

namespace fs = std::filesystem;
using Corbel::Framework::FormatException;
using Corbel::Framework::Vector2;
using ZellCore::Characters::CharacterVariantB;
using ZellCore::Characters::PartSpec;
using ZellCore::Characters::RunFile;

std::string RunText(const std::string& lines, const std::string& best = "12.5") {
    return "<run best=\"" + best + "\" name=\"ann\" number=\"4\">\n" + lines + "</run>\n";
}

// A step line holds elapsed time in units of 0.0001 s, a position change, an angle in hundredths
// and a grounded flag. Here 167 becomes 0.0167 s, (100,200) plus (5,-1) gives (105,199), and 3
// becomes 0.03. The start line is itself a sample, on the ground.
TEST(RunFileTest, StepsAccumulateFromTheStartLine) {
    const RunFile file = RunFile::Read(RunText("start (100,200)\n167 (5,-1) 3 true\n"), "a.xml");
    EXPECT_EQ(file.Best, 12.5f);
    EXPECT_EQ(file.Name, "ann");
    EXPECT_EQ(file.Number, 4);
    ASSERT_EQ(file.Samples.size(), 2u);
    EXPECT_EQ(file.Samples[0].Position, Vector2(100, 200));
    EXPECT_TRUE(file.Samples[0].Grounded);
    EXPECT_NEAR(file.Samples[1].Time, 0.0167f, 1e-6f);
    EXPECT_EQ(file.Samples[1].Position, Vector2(105, 199));
    EXPECT_NEAR(file.Samples[1].Angle, 0.03f, 1e-6f);
    // Read accepts a run with nothing after its start line; NotRecorded below is stricter and asks
    // for a further sample.
    EXPECT_EQ(RunFile::Read(RunText("start (1,2)\n"), "b.xml").Samples.size(), 1u);
}

TEST(RunFileTest, BadInputIsAnErrorNamingFileAndLine) {
    struct Case {
        std::string data;
        std::string where;
    };
    for (const Case& c : {Case{RunText("start (1,2)\n167 (5,-1) 3\n"), "run.xml:3"},
                          Case{RunText("start (1,2)\n167 (5,-1) x 1\n"), "run.xml:3"},
                          Case{RunText("start (1,2)\n1 (5,-1) 3 1\n\n2 (1,1) 1 1\n"), "run.xml:4"},
                          Case{RunText("start\n"), "run.xml:2"},
                          Case{RunText("start (1e39,2)\n"), "run.xml"},
                          Case{RunText("start (1,2)\n", "soon"), "run.xml"},
                          Case{RunText("start (1,2)\n", "-1"), "run.xml"},
                          Case{"<other/>", "run.xml"},
                          Case{"<run", "run.xml"}}) {
        try {
            RunFile::Read(c.data, "run.xml");
            ADD_FAILURE() << "accepted: " << c.data;
        } catch (const FormatException& e) {
            EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos) << e.what();
        }
    }
}

// A frame of 1/60 s is 166.67 file units. Rounding every step to 167 on its own would add about
// 0.02 s over 599 steps, far past the 0.0001 s allowed here, so rounding errors must not add up
// from step to step.
TEST(RunFileTest, AWrittenRunReadsBackWithoutDrift) {
    std::vector<PartSpec> samples{{0.0f, {100, 200}, 0.0f, true}};
    for (int i = 1; i < 600; ++i)
        samples.emplace_back(i / 60.0f, Vector2(100 + i * 3.3f, 200 - i * 0.71f), i * 0.013f, i % 7 != 0);
    const RunFile back = RunFile::Read(RunFile::Write(9.9833f, "ann", 2, samples), "w.xml");
    ASSERT_EQ(back.Samples.size(), samples.size());
    EXPECT_NEAR(back.Best, 9.9833f, 1e-4f);
    for (size_t i = 0; i < samples.size(); ++i) {
        EXPECT_NEAR(back.Samples[i].Time, samples[i].Time, 1e-4f);
        EXPECT_NEAR(back.Samples[i].Position.X, samples[i].Position.X, 0.05f);
        EXPECT_NEAR(back.Samples[i].Angle, samples[i].Angle, 0.006f);
        EXPECT_EQ(back.Samples[i].Grounded, samples[i].Grounded);
    }
    // With no samples there is no run to write, and the result is empty text.
    EXPECT_EQ(RunFile::Write(1.0f, "x", 0, {}), "");
}

// A run a race records is told from a file that only reads as one: the race's best run, written as a race writes
// it, is one; a file in a run's outward shape that lacks what every recorded run holds (a root run element, the
// start line, a sample after it, a best time that is its last sample's, a run number from 1) is not, and says why.
TEST(RunFileTest, OnlyARunAsARaceRecordsItIsTakenAsOne) {
    std::vector<PartSpec> samples{{0.0f, {100, 200}, 0.0f, true}};
    for (int i = 1; i <= 600; ++i) samples.emplace_back(i / 60.0f, Vector2(100 + i * 3.3f, 200), 0.0f, true);
    // An empty result means the text counts as a recorded run; otherwise it holds the reason. The
    // 600 frames end at 10 s, matching the best time written.
    EXPECT_EQ(RunFile::NotRecorded(RunFile::Write(10.0f, "you", 1, samples), "w.xml"), "");
    // 125000 units are 12.5 s, the best time RunText puts in the tag by default. The cases below
    // keep that step where another rule is on trial, so that the time check is not what rejects
    // them.
    EXPECT_EQ(RunFile::NotRecorded(RunText("start (1,2)\n125000 (5,-1) 3 1\n"), "r.xml"), "");
    struct Case {
        std::string Data;
        const char* Why;
    };
    // The second case ends at 10 s against a best of 12.5 s. The fourth steps back by 0.1 s after
    // reaching 12.5 s. In the last, a line that cannot be parsed gives a reason naming file and
    // line, not an exception.
    for (const Case& c : {Case{"<run best=\"31.5\" name=\"Tuesday hill\" number=\"7\">\nstart 5.2\n</run>\n", "no sample"},
                          Case{RunText("start (1,2)\n100000 (5,-1) 3 1\n"), "not the time of its last sample"},
                          Case{RunText("warmup (1,2)\n125000 (5,-1) 3 1\n"), "first line"},
                          Case{RunText("start (1,2)\n125000 (5,-1) 3 1\n-1000 (1,1) 0 1\n"), "back in time"},
                          Case{"<runs>" + RunText("start (1,2)\n125000 (5,-1) 3 1\n") + "</runs>", "root element"},
                          Case{"<run best=\"12.5\" name=\"a\" number=\"0\">\nstart (1,2)\n125000 (5,-1) 3 1\n</run>", "run number"},
                          Case{RunText("start (1,2)\n167 (5,-1) x 1\n"), "run.xml:3"}}) {
        SCOPED_TRACE(c.Data);
        EXPECT_NE(RunFile::NotRecorded(c.Data, "run.xml").find(c.Why), std::string::npos) << RunFile::NotRecorded(c.Data, "run.xml");
    }
}

TEST(RecordedRunTest, TheFasterRunIsKeptWithItsTime) {
    CharacterVariantB ghost(nullptr, 1.0f);
    // Infinity stands for no best time, so a plain less-than comparison lets the first finished
    // run win.
    EXPECT_TRUE(std::isinf(ghost.GetBestTime()));
    EXPECT_EQ(ghost.GetLastSampleTime(), 0.0f);  // no samples: guarded
    EXPECT_EQ(ghost.GetPositionAt(3.0f), ghost.DisplayPosition);
    ghost.EndRun();  // not active: nothing happens
    // Records a whole run with one sample at its end time. The end position is 100 times that
    // time, so the kept samples show which run they came from.
    auto race = [&](float end) {
        ghost.StartRun(Vector2(0, 0));
        ghost.AddSample(end, Vector2(end * 100, 0), 0.0f, true);
        ghost.EndRun();
    };
    race(20.0f);  // any run beats no run
    EXPECT_EQ(ghost.GetBestTime(), 20.0f);
    race(20.0f);  // equal is not faster
    race(25.0f);
    EXPECT_EQ(ghost.GetBestTime(), 20.0f);
    // 2000 is 20 s times 100; had the 25 s run replaced the samples, this would be 2500.
    EXPECT_EQ(ghost.BestSamples.back().Position.X, 2000.0f);
    race(18.0f);
    EXPECT_EQ(ghost.GetBestTime(), 18.0f);
    EXPECT_FALSE(ghost.GetActive());
}

// Between two samples the position is a linear blend: 0.5 s lies halfway from (0,0) to (100,50),
// giving (50,25). Past the last sample, at 2 s, its position stays.
TEST(RecordedRunTest, PlaybackInterpolatesAndHoldsTheLastPosition) {
    CharacterVariantB ghost(nullptr, 1.0f);
    ghost.BestSamples = {{0.0f, {0, 0}, 0, true}, {1.0f, {100, 50}, 0, false}, {2.0f, {300, 50}, 0, true}};
    EXPECT_EQ(ghost.GetPositionAt(0.0f), Vector2(0, 0));
    EXPECT_EQ(ghost.GetPositionAt(0.5f), Vector2(50, 25));
    EXPECT_EQ(ghost.GetPositionAt(1.0f), Vector2(100, 50));
    EXPECT_EQ(ghost.GetPositionAt(9.0f), Vector2(300, 50));
    // The label follows the best time, not the samples: samples were assigned directly, so there
    // is still no best to show.
    EXPECT_EQ(ghost.BestLabelText(), CharacterVariantB::NoBestText);
    ghost.SetBestTime(12.3456f);
    // The time is rounded to three decimals; the name and run number are the defaults, as only the
    // time was set.
    EXPECT_EQ(ghost.BestLabelText(), "Best 12.346 s by you, run 0.");
}

TEST(RecordedRunTest, LoadingAFileAppendsItsRunOrKeepsNothing) {
    // The process id keeps test processes running at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("zell-run-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "good.xml") << RunText("start (1,2)\n100 (1,0) 0 1\n");
    std::ofstream(dir / "bad.xml") << RunText("start (1,2)\n100 (1,0)\n");
    CharacterVariantB ghost(nullptr, 1.0f);
    // The path is given without its extension; the loader finds good.xml from it.
    ghost.LoadRun((dir / "good").string());
    EXPECT_EQ(ghost.BestSamples.size(), 2u);
    // The best time comes from the file's tag, not from its samples, which end at 0.01 s.
    EXPECT_EQ(ghost.GetBestTime(), 12.5f);
    EXPECT_EQ(ghost.GetRunNumber(), 4);
    EXPECT_THROW(ghost.LoadRun((dir / "bad").string()), FormatException);
    // The failed load leaves the two samples from the good file untouched, without adding the
    // start line that bad.xml does hold.
    EXPECT_EQ(ghost.BestSamples.size(), 2u);
    EXPECT_THROW(ghost.LoadRun((dir / "missing").string()), Corbel::Framework::Content::ContentLoadException);
    fs::remove_all(dir);
}

// A missing list and an empty one differ: without steps.xml there is no layout and nothing to
// show, while a list whose only child is a note has a layout with zero steps and counts as
// complete from the start.
TEST(StepOverlayTest, ALevelWithoutAListHasNoOverlayAndAnEmptyListCompletesAtOnce) {
    const fs::path dir = fs::temp_directory_path() / ("zell-steps-" + std::to_string(::getpid()));
    fs::create_directories(dir / "empty");
    std::ofstream(dir / "empty/steps.xml") << "<steps><note>nothing</note></steps>";
    ZellCore::Content::XmlLayoutLoader none((dir / "none").string());
    EXPECT_FALSE(none.GetHasLayout());
    EXPECT_FALSE(none.ShouldShow());
    ZellCore::Content::XmlLayoutLoader empty((dir / "empty").string());
    EXPECT_TRUE(empty.GetHasLayout());
    EXPECT_EQ(empty.StepCount(), 0);
    EXPECT_TRUE(empty.IsComplete());
    fs::remove_all(dir);
}

}  // namespace

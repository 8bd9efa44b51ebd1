/*
 * Writes short scripts to the test directory, loads them with InputScript::Load, and checks either
 * the events filed under each frame or the text of the std::runtime_error thrown. A script has one
 * event to a line, beginning with its frame number. Errors start with the quoted path, followed by
 * the line number when a line is at fault. An optional function passed to Load decides which key
 * names are known; without one, the names used here are taken as they stand.
 */
#include "platform/host/InputScript.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

namespace {

using Platform::InputScript;
using Kind = Platform::ScriptEvent::Kind;

// The stream is a temporary that closes at the end of its statement, so the text is in the file
// before a caller loads it. A name used again overwrites the earlier script.
std::string WriteScript(const std::string& name, const std::string& text) {
    const std::string path = (std::filesystem::path(testing::TempDir()) / name).string();
    std::ofstream(path) << text;
    return path;
}

TEST(InputScriptTest, ReadsEveryKindByFrameInFileOrder) {
    // Frames need not be in order: the last line belongs to frame 3 again. Blank lines, a comment
    // after an event, leading spaces and a CRLF ending must all be accepted.
    const std::string path = WriteScript("input_script.txt", "# a tap and a key\n"
                           "\n"
                           "3 touch down 0 10.5 20\n"
                           "3 key down Left   # held for two frames\n"
                           "4 touch move 0 11 21\n"
                           "5 touch up 0 11 21\n"
                           "5 key up Left\n"
                           "  9 touch cancel 1 0 0\r\n"
                           "12 alert 1\n"
                           "3 touch down 1 30 40\n");
    const InputScript script = InputScript::Load(path);

    const auto& three = script.EventsForFrame(3);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[0].Type, Kind::TouchDown);
    EXPECT_EQ(three[0].Finger, 0);
    EXPECT_EQ(three[0].X, 10.5f);
    EXPECT_EQ(three[0].Y, 20.0f);
    // File order holds within a frame: finger 1 comes third, although lines for later frames stand
    // between it and the key.
    EXPECT_EQ(three[1].Type, Kind::KeyDown);
    EXPECT_EQ(three[1].Key, "Left");
    EXPECT_EQ(three[2].Finger, 1);
    EXPECT_EQ(script.EventsForFrame(4)[0].Type, Kind::TouchMove);
    EXPECT_EQ(script.EventsForFrame(5)[0].Type, Kind::TouchUp);
    EXPECT_EQ(script.EventsForFrame(5)[1].Type, Kind::KeyUp);
    EXPECT_EQ(script.EventsForFrame(9)[0].Type, Kind::TouchCancel);
    EXPECT_EQ(script.EventsForFrame(12)[0].Type, Kind::AlertAnswer);
    EXPECT_EQ(script.EventsForFrame(12)[0].Answer, 1);
    EXPECT_EQ(script.EventsForFrame(12)[0].Frame, 12);
    // A frame without events gives an empty list, not an error.
    EXPECT_TRUE(script.EventsForFrame(6).empty());
}

TEST(InputScriptTest, BadLinesNameTheFileAndLine) {
    using namespace std::string_literals;
    // The last three need the s suffix, since a plain literal would be cut at its first NUL when
    // made into a string. The frame 99999999999 is past the 32-bit range, and nan is refused
    // although number parsers commonly accept it.
    const std::string bad[] = {
        "x touch down 0 1 1", "-1 alert 0",          "3 touch press 0 1 1", "3 touch down 0 1",
        "3 touch down 0 1 y", "3 touch down 0 1 nan", "3 key down",          "3 key hold A",
        "3 alert",            "3 alert first",       "3 jump",              "99999999999 alert 0",
        // A NUL byte anywhere in the line, even where the rest reads as an event.
        "\0 alert 0"s,       "3\0 alert 0"s,       "3 alert 0 # \0"s,
    };
    const std::string path = WriteScript("moves.txt", "");
    for (const std::string& line : bad) {
        WriteScript("moves.txt", std::string("# ok\n1 alert 0\n") + line + "\n");
        try {
            InputScript::Load(path);
            ADD_FAILURE() << "accepted: " << line;
        } catch (const std::runtime_error& error) {
            // Searching backwards from position 0 can match just at the very start, so this tests
            // for a prefix.
            EXPECT_EQ(std::string(error.what()).rfind("'" + path + "':3:", 0), 0u) << error.what();
        }
    }
    try {
        InputScript::Load("/nonexistent/script.txt");
        ADD_FAILURE();
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("/nonexistent/script.txt"), std::string::npos);
    }
}

// A UTF-8 byte-order mark, which some editors write first, is taken as the mark it is; only there.
TEST(InputScriptTest, AByteOrderMarkAtTheStartIsSkipped) {
    const std::string mark = "\xEF\xBB\xBF";
    // In the second script the mark stands right before the #, which must still be seen as
    // starting a comment.
    for (const std::string first : {"3 key down Left\n", "# a comment\n3 key down Left\n"}) {
        const InputScript script = InputScript::Load(WriteScript("marked.txt", mark + first), [](const std::string& name) { return name == "Left"; });
        ASSERT_EQ(script.EventsForFrame(3).size(), 1u) << first;
        EXPECT_EQ(script.EventsForFrame(3)[0].Key, "Left");
    }
    const std::string path = WriteScript("marked.txt", "1 alert 0\n" + mark + "3 key down Left\n");
    try {
        InputScript::Load(path);
        ADD_FAILURE() << "a mark past the start was taken";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()).rfind("'" + path + "':2:", 0), 0u) << error.what();
    }
}

}  // namespace

namespace {

// Only a regular file is a script: a folder, a FIFO (which would be waited on) or a device (read without end) is
// refused at once with the reason, and so is a file over the limit.
TEST(InputScriptChecks, OnlyARegularFileIsAnInputScript) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(testing::TempDir()) / "input_script_kinds";
    // Clears what an interrupted run may have left, as mkfifo and create_symlink both fail on a
    // name that exists.
    fs::remove_all(dir);
    fs::create_directories(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    // Loading must look through the link to what it points at, and so report a character device.
    fs::create_symlink("/dev/zero", dir / "zero");
    std::ofstream(dir / "large") << "1 alert 0\n";
    // One byte past the limit. The file still starts with a valid event, so the message has to
    // name the size.
    fs::resize_file(dir / "large", InputScript::MaxFileBytes + 1);
    const std::vector<std::pair<fs::path, std::string>> cases = {
        {dir / "folder", "is a folder, not a regular file"},
        {dir / "fifo", "is a FIFO, not a regular file"},
        {dir / "zero", "is a character device, not a regular file"},
        {"/dev/urandom", "is a character device, not a regular file"},
        {dir / "large", "over its limit"},
    };
    for (const auto& [path, said] : cases) {
        try {
            InputScript::Load(path.string());
            ADD_FAILURE() << path << " loaded as a script";
        } catch (const std::runtime_error& e) {
            // Position 0 means the message opens with the quoted path. A space follows instead of
            // a line number, because the file as a whole is refused.
            EXPECT_EQ(std::string(e.what()).find("'" + path.string() + "' "), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find(said), std::string::npos) << e.what();
        }
    }
    fs::remove_all(dir);
}

TEST(InputScriptChecks, AnUnknownKeyNameStopsTheLoadWithItsLine) {
    // Lefty begins with a known name, so names must be compared whole, and the key up line is
    // checked as well as key down.
    const std::string path = WriteScript("input_script_keys.txt", "1 key down Left\n2 key up Lefty\n");
    auto known = [](const std::string& name) { return name == "Left"; };
    try {
        InputScript::Load(path, known);
        FAIL() << "an unknown key name was taken";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(":2: unknown key name 'Lefty'"), std::string::npos) << e.what();
    }
    // The same check lets a known name through, so the failure above comes from the name and not
    // from passing a function.
    EXPECT_NO_THROW(InputScript::Load(WriteScript("input_script_keys_ok.txt", "1 key down Left\n"), known));
}

}  // namespace

// Every program of the build keeps one rule: --help prints the usage to standard output and succeeds; an unknown
// option or a bad value is named, status 2; a file it cannot read or write is named, status 1. None aborts, and a
// refusal leaves nothing behind in the folder it was run in.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/RunProgram.h"

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> Programs() {
    std::map<std::string, std::string> programs;
    const std::string list = ZELL_PROGRAMS;
    for (size_t at = 0, end; (end = list.find('|', at)) != std::string::npos; at = end + 1) {
        const std::string entry = list.substr(at, end - at);
        programs[entry.substr(0, entry.find('='))] = entry.substr(entry.find('=') + 1);
    }
    return programs;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

struct Case {
    std::string program;
    std::vector<std::string> arguments;
    int status;
    std::string says;  // on standard error
    std::string shell = "";  // run first in the program's shell
};

class ProgramsTest : public ::testing::Test {
public:
    void SetUp() override { ASSERT_FALSE(folder.empty()); }

    // Runs each case in an empty folder, which it must leave empty.
    void Check(const std::vector<Case>& cases) {
        for (const auto& c : cases) {
            std::string line = c.program;
            for (const auto& a : c.arguments) line += " " + a;
            SCOPED_TRACE(line);
            ASSERT_EQ(programs.count(c.program), 1u);
            const ProgramRun run = RunProgram(programs[c.program], c.arguments, folder, "", c.shell);
            EXPECT_EQ(run.status, c.status) << run.err;
            EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
            EXPECT_TRUE(fs::is_empty(folder)) << "left " << fs::directory_iterator(folder)->path();
            fs::remove_all(folder);
            fs::create_directory(folder);
        }
    }

    ScratchFolder scratch;
    const fs::path folder = scratch.path;
    std::map<std::string, std::string> programs = Programs();
};

TEST_F(ProgramsTest, HelpPrintsTheUsageToStandardOutputAndSucceeds) {
    ASSERT_EQ(programs.size(), 11u);
    for (const auto& [name, path] : programs) {
        SCOPED_TRACE(name);
        const ProgramRun run = RunProgram(path, {"--help"}, folder);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(Lower(run.out).find("usage: " + name), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(fs::is_empty(folder)) << "left " << fs::directory_iterator(folder)->path();
    }
}

TEST_F(ProgramsTest, AFailedWriteToStandardOutputIsNamed) {
    for (const auto& [name, path] : programs) {
        SCOPED_TRACE(name);
        const ProgramRun run = RunProgram(path, {"--help"}, folder, "/dev/full");
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.err, name + ": cannot write standard output: No space left on device\n");
    }
}

TEST_F(ProgramsTest, TheServerWhoseAddressWasLostStops) {
    const ProgramRun run = RunProgram(programs["sdkserver"], {"--port", "0"}, folder, "/dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "sdkserver: cannot write standard output: No space left on device\n");
}

TEST_F(ProgramsTest, AnUnknownOptionIsNamedAndRefused) {
    std::vector<Case> cases;
    for (const auto& [name, path] : programs) cases.push_back({name, {"--bogus"}, 2, "--bogus"});
    Check(cases);
}

TEST_F(ProgramsTest, AMissingArgumentOrABadValueIsNamedAndRefused) {
    Check({
        {"artmaker", {"shared"}, 2, "STAMP_FILE is required"},
        {"displaycontent", {}, 2, "OUTPUT_DIR is required"},
        {"fontmaker", {"--font", ZELL_TRUETYPE_FONT, "--size", "0", "--image", "a.png", "--data", "a.bfont"}, 2, "--size"},
        {"fontmaker", {"--font", ZELL_TRUETYPE_FONT, "--size", "12", "--image", "a.png", "--data", "a.bfont", "--hires-image",
                       "b.png"},
         2, "--hires-image requires --hires-data"},
        {"levelmaker", {"--course", "5", "1", "3000", "3", "root"}, 2, "--course"},
        {"levelmaker", {"--course"}, 2, "--course needs 5 values"},
        {"levelmaker", {"--course", "1", "1", "3000"}, 2, "--course: At least 5 required"},
        {"levelmaker", {"root"}, 2, "STAMP_FILE is required"},
        {"levelmaker", {"--ends-in-a-pit", "root", "stamp"}, 2, "--ends-in-a-pit requires --course"},
        {"pulltabart", {}, 2, "FOLDER is required"},
        {"racesolver", {}, 2, "BUNDLE is required"},
        {"racesolver", {".", "--level", "x", "y"}, 2, "--level"},
        {"racesolver", {".", "--level", "9", "99"}, 2, "--level: Value 9 not in range"},
        {"racesolver", {".", "--level", "1", "99"}, 2, "--level: Value 99 not in range"},
        // The table is of every level.
        {"racesolver", {".", "--level", "1", "1", "--times", "times.h"}, 2, "--times excludes --level"},
        {"sdkserver", {"--port", "99999"}, 2, "--port: Value 99999 not in range"},
        {"sdkserver", {"--port", "abc"}, 2, "abc"},
        {"sdkserver", {"--port"}, 2, "--port needs a value"},
        {"sdkserver", {"stray"}, 2, "not expected: stray"},
        {"sdkserver_makecert", {"cert.pem"}, 2, "KEY is required"},
        {"soundmaker", {"beep", "beep.wav"}, 2, "beep"},
        {"thememaker", {"theme", "classic"}, 2, "OUT is required"},
        // A root the game's theme reader would not find the files under: nothing is written.
        {"thememaker", {".", "", "theme.zip"}, 2, "ROOT: '' is not a root the game's theme reader takes"},
        {"thememaker", {".", "../evil", "theme.zip"}, 2, "ROOT: '../evil' is not a root"},
        {"thememaker", {".", "/abs", "theme.zip"}, 2, "ROOT: '/abs' is not a root"},
        {"thememaker", {".", "a\\b", "theme.zip"}, 2, "ROOT: 'a\\b' is not a root"},
        {"thememaker", {".", "classic/", "theme.zip"}, 2, "ROOT: 'classic/' is not a root"},
        {"zell", {"--frames", "zero"}, 2, "--frames: takes a positive whole number, not 'zero'"},
        {"zell", {"--frames", "010"}, 2, "--frames: '010' is not a number in decimal digits"},
        {"zell", {"--location", "0x10,5"}, 2, "--location: '0x10' is not a number in decimal digits"},
    });
}

// Every value that names where a program writes: empty, it would write into the folder the program was run in, or
// below the root; it is refused like any bad value, before anything is written. A path that names a folder by its
// form where a file is written is refused too, not taken for the file beside it.
TEST_F(ProgramsTest, AnEmptyOutputPathIsRefusedBeforeAnythingIsWritten) {
    const std::string empty = "an empty path names no place to write", font = ZELL_TRUETYPE_FONT;
    const std::string bundle = ZELL_GENERATED_CONTENT, sans = bundle + "/Fonts/Sans16";
    auto fontmaker = [&](std::vector<std::string> more) {
        std::vector<std::string> arguments = {"--font", font, "--size", "12"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    };
    Check({
        {"artmaker", {"", "stamp"}, 2, "SHARED_DIR: " + empty},
        {"artmaker", {"shared", ""}, 2, "STAMP_FILE: " + empty},
        {"displaycontent", {"", sans}, 2, "OUTPUT_DIR: " + empty},
        {"fontmaker", fontmaker({"--image", "", "--data", "a.bfont"}), 2, "--image: " + empty},
        {"fontmaker", fontmaker({"--image", "a.png", "--data", ""}), 2, "--data: " + empty},
        {"fontmaker", fontmaker({"--image", "a.png", "--data", "a.bfont", "--hires-image", "", "--hires-data", "b.bfont"}), 2,
         "--hires-image: " + empty},
        {"fontmaker", fontmaker({"--image", "a.png", "--data", "a.bfont", "--hires-image", "b.png", "--hires-data", ""}), 2,
         "--hires-data: " + empty},
        {"levelmaker", {"", "stamp"}, 2, "BUNDLE_ROOT: " + empty},
        {"levelmaker", {"root", ""}, 2, "STAMP_FILE: " + empty},
        {"levelmaker", {"--course", "1", "1", "3000", "3", ""}, 2, "--course: an empty ROOT names no place to write"},
        {"pulltabart", {""}, 2, "FOLDER: " + empty},
        {"racesolver", {bundle, "--times", ""}, 2, "--times: " + empty},
        {"racesolver", {bundle, "--level", "1", "1", "--documents", ""}, 2, "--documents: " + empty},
        {"sdkserver", {"--port", "0", "--record", ""}, 2, "--record: " + empty},
        {"sdkserver_makecert", {"", "key.pem"}, 2, "CERT: " + empty},
        {"sdkserver_makecert", {"cert.pem", ""}, 2, "KEY: " + empty},
        {"soundmaker", {"click", ""}, 2, "TARGET: " + empty},
        {"soundmaker", {"game", ""}, 2, "TARGET: " + empty},
        {"thememaker", {".", "classic", ""}, 2, "OUT: " + empty},
        {"zell", {"--headless", "--frames", "1", "--screenshot", ""}, 2, "--screenshot: needs a value"},
        {"zell", {"--headless", "--frames", "1", "--screenshot", "x.png/"}, 2, "--screenshot: 'x.png/' names a folder, not a file"},
        {"zell", {"--headless", "--frames", "1", "--screenshot-at", "1:x.png/"}, 2, "--screenshot-at: takes FRAME:FILE.png"},
    });
}

TEST_F(ProgramsTest, ANumberIsReadInDecimalDigitsWithinItsRange) {
    const std::string font = ZELL_TRUETYPE_FONT;
    auto fontmaker = [&](const std::string& option, const std::string& value) {
        return std::vector<std::string>{"--font", font, "--size", "12", "--image", "a.png", "--data", "a.bfont", option, value};
    };
    auto course = [](const std::string& world, const std::string& level, const std::string& run, const std::string& time) {
        return std::vector<std::string>{"--course", world, level, run, time, "root"};
    };
    const std::string notDecimal = "' is not a number in decimal digits";
    Check({
        {"sdkserver", {"--port", "010"}, 2, "--port: '010" + notDecimal},
        {"sdkserver", {"--port", "0x4000"}, 2, "--port: '0x4000" + notDecimal},
        {"sdkserver", {"--port", " 80"}, 2, "--port: ' 80" + notDecimal},
        {"fontmaker", fontmaker("--size", "010"), 2, "--size: '010" + notDecimal},
        {"fontmaker", fontmaker("--spacing", "0x10"), 2, "--spacing: '0x10" + notDecimal},
        {"fontmaker", fontmaker("--spacing", "2147483647"), 2, "--spacing: Value 2147483647 not in range -256 to 256"},
        {"fontmaker", fontmaker("--spacing", "-257"), 2, "--spacing: Value -257 not in range -256 to 256"},
        {"racesolver", {".", "--level", "01", "1"}, 2, "--level: '01" + notDecimal},
        {"racesolver", {".", "--level", "1", "0x1"}, 2, "--level: '0x1" + notDecimal},
        {"levelmaker", course("0x1", "1", "3000", "3"), 2, "--course: '0x1" + notDecimal},
        {"levelmaker", course("1", "010", "3000", "3"), 2, "--course: '010" + notDecimal},
        {"levelmaker", course("1", "1", "nan", "3"), 2, "--course: 'nan" + notDecimal},
        {"levelmaker", course("1", "1", "3000", "inf"), 2, "--course: 'inf" + notDecimal},
        {"levelmaker", course("1", "1", "1e9", "3"), 2, "--course: RUN must be from 100 to 100000 display units, not 1e9\n"},
        {"levelmaker", course("1", "1", "1e400", "3"), 2, "--course: RUN must be from 100 to 100000 display units, not 1e400\n"},
        {"levelmaker", course("1", "1", "-1", "3"), 2, "--course: RUN must be from 100 to 100000 display units, not -1\n"},
        {"levelmaker", course("1", "1", "3000", "0"), 2, "--course: REFERENCE_TIME must be from 0.1 to 3600 s, not 0\n"},
    });
}

TEST_F(ProgramsTest, AFileThatCannotBeReadOrWrittenIsNamed) {
    // /dev/null is not a folder: nothing can be made below it.
    Check({
        {"artmaker", {"/dev/null/shared", "stamp"}, 1, "cannot write /dev/null/shared: Not a directory"},
        {"displaycontent", {"out", "/nonexistent/Sans16"}, 1, "cannot read /nonexistent/Sans16_fontpage.png"},
        {"fontmaker", {"--font", "/nonexistent/font.ttf", "--size", "12", "--image", "a.png", "--data", "a.bfont"}, 1,
         "cannot read /nonexistent/font.ttf: No such file or directory"},
        {"fontmaker", {"--font", ZELL_TRUETYPE_FONT, "--size", "12", "--image", "/dev/null/a.png", "--data", "a.bfont"}, 1,
         "cannot write /dev/null/a.png"},
        {"levelmaker", {"/dev/null/root", "stamp"}, 1, "cannot write /dev/null/root: Not a directory"},
        {"levelmaker", {"--course", "1", "1", "3000", "3", "/dev/null/root"}, 1, "/dev/null/root"},
        {"pulltabart", {"/dev/null/theme"}, 1, "cannot write /dev/null/theme/images: Not a directory"},
        {"racesolver", {"/nonexistent/bundle"}, 1, "cannot read /nonexistent/bundle: no such folder"},
        {"racesolver", {"."}, 1, "cannot read .: no levels in it"},
        {"racesolver", {".", "--times", "/nonexistent/times.h"}, 1, "cannot write /nonexistent/times.h"},
        {"sdkserver", {"--port", "0", "--fixtures", "/nonexistent/fixtures"}, 1, "cannot read /nonexistent/fixtures: no such folder"},
        {"sdkserver", {"--fixtures", "/nonexistent/fixtures", "--port", "0"}, 1, "cannot read /nonexistent/fixtures: no such folder"},
        {"sdkserver", {"--fixtures", "/dev/null", "--port", "0"}, 1, "cannot read /dev/null: not a folder"},
        {"sdkserver_makecert", {"cert.pem", "/dev/null/key.pem"}, 1, "cannot write /dev/null/key.pem: Not a directory"},
        {"sdkserver_makecert", {"/dev/null/cert.pem", "key.pem"}, 1, "cannot write /dev/null/cert.pem: Not a directory"},
        {"soundmaker", {"click", "/dev/null/click.wav"}, 1, "cannot write /dev/null/click.wav"},
        {"soundmaker", {"game", "/dev/null/shared"}, 1, "/dev/null/shared"},
        {"thememaker", {"/nonexistent/theme", "classic", "theme.zip"}, 1, "cannot read /nonexistent/theme: no such folder"},
        {"thememaker", {".", "classic", "/dev/null/theme.zip"}, 1, "cannot write /dev/null/theme.zip"},
        // The game says its options' faults with status 2, files too, as its own tests ask; a folder it is to use
        // that is not there is said as --content says it.
        {"zell", {"--headless", "--frames", "1", "--input", "/nonexistent/script.txt"}, 2, "/nonexistent/script.txt"},
        {"zell", {"--headless", "--frames", "1", "--content", "nocontent"}, 2, "/nocontent' is not a folder"},
        {"zell", {"--headless", "--frames", "1", "--content", "no\ncontent"}, 2, "/no\\ncontent' is not a folder"},
        {"zell", {"--headless", "--frames", "1", "--cloud", "nocloud"}, 2, "--cloud: 'nocloud' is not a folder"},
        {"zell", {"--headless", "--frames", "1", "--pictures", "nopictures"}, 2, "--pictures: 'nopictures' is not a folder"},
    });
}

// A path holding a newline or an escape byte is said quoted in every message of the game's that names it, so that
// the message stays one line and the terminal takes no escape from it.
TEST_F(ProgramsTest, TheGameQuotesEveryPathItNames) {
    ScratchFolder files;
    const std::string odd = "x\n\x1b[31m", shown = "x\\n\\x1b[31m";
    const std::string at = files.path.string() + "/", file = at + odd;
    std::ofstream(file) << "1 not an event\n";
    const std::vector<Case> cases = {
        {"zell", {"--documents", file}, 2, "--documents: '" + at + shown + "' is not a folder"},
        {"zell", {"--cloud", file}, 2, "--cloud: '" + at + shown + "' is not a folder"},
        {"zell", {"--pictures", at + "no" + odd}, 2, "--pictures: '" + at + "no" + shown + "' is not a folder"},
        {"zell", {"--frames", "1", "--screenshot", file + "/"}, 2, "--screenshot: '" + at + shown + "/' names a folder"},
        {"zell", {"--frames", "1", "--screenshot-at", "1:" + file + "/"}, 2, "not '1:" + at + shown + "/'"},
        {"zell", {"--headless", "--frames", "1", "--input", at + "no" + odd}, 2, "'" + at + "no" + shown + "': cannot read the input script"},
        {"zell", {"--headless", "--frames", "1", "--input", file}, 2, "'" + at + shown + "':1: not an input event: '1 not an event'"},
        {"zell", {"--headless", "--frames", "1", "--screenshot", at + "no" + odd + "/shot.png"}, 1,
         "cannot write '" + at + "no" + shown + "/shot.png': "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        const ProgramRun run = RunProgram(programs[c.program], c.arguments, folder);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
    }
}

TEST_F(ProgramsTest, ASoundIsWrittenWholeOrNotAtAll) {
    // Files of at most 16 KB (the shell's blocks are 512 bytes): a disk that fills during the song; of 512 bytes,
    // room for the message only: a disk that is full.
    const std::string nearlyFull = "ulimit -f 32; trap '' XFSZ", full = "ulimit -f 1; trap '' XFSZ";
    Check({
        {"soundmaker", {"song", "song.wav"}, 1, "cannot write song.wav: File too large", nearlyFull},
        {"soundmaker", {"song", "song.ogg"}, 1, "cannot write song.ogg: File too large", full},
        {"soundmaker", {"click", "click.wav"}, 1, "cannot write click.wav: File too large", full},
    });
    // The game's sounds: those written before the disk filled are whole, the one that did not fit is not there.
    const ProgramRun run = RunProgram(programs["soundmaker"], {"game", "shared"}, folder, "", "ulimit -f 100; trap '' XFSZ");
    EXPECT_EQ(run.status, 1);
    const size_t named = run.err.find("cannot write shared/");
    ASSERT_NE(named, std::string::npos) << run.err;
    const std::string missing = run.err.substr(named + 19, run.err.find(':', named + 19) - named - 19);
    EXPECT_FALSE(fs::exists(folder / missing)) << missing;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) {
            SCOPED_TRACE(entry.path().string());
            EXPECT_EQ(entry.path().extension(), ".wav");
            const ProgramRun check = RunProgram("/bin/sh", {"-c", "od -A n -t u4 -j 4 -N 4 " + ShellQuoted(entry.path().string())}, folder);
            EXPECT_EQ(std::stoul(check.out) + 8, fs::file_size(entry.path()));  // the RIFF header's length is the file's
        }
}

// What a folder holds: each entry's name with the start of its contents ("/" for a folder).
std::map<std::string, std::string> Holding(const fs::path& folder) {
    std::map<std::string, std::string> held;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path());
        std::stringstream text;
        if (!entry.is_directory()) text << in.rdbuf();
        held[entry.path().filename().string()] = entry.is_directory() ? "/" : text.str().substr(0, 40);
    }
    return held;
}

TEST_F(ProgramsTest, TheCertificateMakerWritesBothFilesOrChangesNeither) {
    struct Setting {
        std::string cert, key;
        std::vector<std::string> folders;  // made before the run, beside an old c.pem and k.pem
        std::string says;
    };
    const std::vector<Setting> refused = {
        {"certdir", "k.pem", {"certdir"}, "cannot write certdir: Is a directory"},
        {"c.pem", "keydir", {"keydir"}, "cannot write keydir: Is a directory"},
        {"c.pem", "missing/k.pem", {}, "cannot write missing/k.pem: No such file or directory"},
        {"missing/c.pem", "k.pem", {}, "cannot write missing/c.pem: No such file or directory"},
    };
    for (const auto& s : refused) {
        SCOPED_TRACE(s.cert + " " + s.key);
        fs::remove_all(folder);
        fs::create_directory(folder);
        std::ofstream(folder / "c.pem") << "old certificate";
        std::ofstream(folder / "k.pem") << "old key";
        for (const auto& f : s.folders) fs::create_directory(folder / f);
        const auto before = Holding(folder);
        const ProgramRun run = RunProgram(programs["sdkserver_makecert"], {s.cert, s.key}, folder);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(s.says), std::string::npos) << run.err;
        EXPECT_EQ(Holding(folder), before);
    }
    // Made over the old ones, nothing else left.
    const ProgramRun run = RunProgram(programs["sdkserver_makecert"], {"c.pem", "k.pem"}, folder);
    EXPECT_EQ(run.status, 0) << run.err;
    const auto after = Holding(folder);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_TRUE(after.at("c.pem").starts_with("-----BEGIN CERTIFICATE-----")) << after.at("c.pem");
    EXPECT_TRUE(after.at("k.pem").starts_with("-----BEGIN PRIVATE KEY-----")) << after.at("k.pem");
    EXPECT_EQ(fs::status(folder / "k.pem").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(ProgramsTest, TheRaceSolverKeepsTheGamesSavesInAFolderOfItsOwn) {
    const std::string racesolver = programs["racesolver"], bundle = ZELL_GENERATED_CONTENT;
    // Its own folder in the temporary folder, gone at the end; another run's folder there is left alone.
    const fs::path temp = folder / "temp";
    fs::create_directories(temp / "racesolver-documents");
    std::ofstream(temp / "racesolver-documents" / "keys.data") << "another run's";
    ProgramRun run = RunProgram(racesolver, {bundle, "--level", "1", "1"}, folder, "", "TMPDIR=" + temp.string() + "; export TMPDIR");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("w1-1: finished")) << run.out;
    EXPECT_EQ(Holding(temp), (std::map<std::string, std::string>{{"racesolver-documents", "/"}}));
    EXPECT_EQ(Holding(temp / "racesolver-documents"), (std::map<std::string, std::string>{{"keys.data", "another run's"}}));
    // No temporary folder to make it in, no race.
    std::ofstream(folder / "notafolder") << "";
    run = RunProgram(racesolver, {bundle, "--level", "1", "1"}, folder, "",
                     "TMPDIR=" + (folder / "notafolder").string() + "; export TMPDIR");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot write " + (folder / "notafolder").string() + ": Not a directory"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    // One it is given, kept; one that holds anything is refused and left as it was.
    run = RunProgram(racesolver, {bundle, "--level", "1", "1", "--documents", "saves"}, folder);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(fs::is_empty(folder / "saves"));
    run = RunProgram(racesolver, {bundle, "--level", "1", "1", "--documents", "temp"}, folder);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot write " + temp.string() + ": not a new or empty folder"), std::string::npos) << run.err;
    EXPECT_EQ(Holding(temp / "racesolver-documents"), (std::map<std::string, std::string>{{"keys.data", "another run's"}}));
    // A result that standard output lost is a failure.
    run = RunProgram(racesolver, {bundle, "--level", "1", "1"}, folder, "/dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("racesolver: cannot write standard output: No space left on device"), std::string::npos) << run.err;
}

// What stands at a program's input or output in place of a regular file: a FIFO that no one opens at its other end,
// a device (copies of /dev/zero, /dev/urandom, /dev/null and /dev/full made in the run's folder, so that a fault
// replaces only these), a folder, or a file over the input's limit (sparse).
enum class Stand { Fifo, Zero, Random, Null, Full, Folder, OverLimit };

const char* NameOf(Stand stand) {
    switch (stand) {
        case Stand::Fifo: return "a FIFO";
        case Stand::Zero: return "a copy of /dev/zero";
        case Stand::Random: return "a copy of /dev/urandom";
        case Stand::Null: return "a copy of /dev/null";
        case Stand::Full: return "a copy of /dev/full";
        case Stand::Folder: return "a folder";
        case Stand::OverLimit: return "a file over its limit";
    }
    return "";
}

bool Make(const fs::path& path, Stand stand, std::uint64_t limit) {
    fs::create_directories(path.parent_path());
    auto device = [&](unsigned minor) { return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0; };
    switch (stand) {
        case Stand::Fifo: return ::mkfifo(path.c_str(), 0644) == 0;
        case Stand::Zero: return device(5);
        case Stand::Random: return device(9);
        case Stand::Null: return device(3);
        case Stand::Full: return device(7);
        case Stand::Folder: return fs::create_directory(path);
        case Stand::OverLimit: {
            std::ofstream(path) << "";
            fs::resize_file(path, limit + 1);
            return true;
        }
    }
    return false;
}

struct stat StatusOf(const fs::path& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
}

// A program's input or output, what is made first in the run's folder, and where the stand goes.
struct Io {
    std::string program;
    std::vector<std::string> arguments;
    std::string path;  // relative to the run's folder
    std::uint64_t limit = 0;
    std::function<void(const fs::path&)> before = nullptr;
};

// Each input or output made each stand, the program run as from a shell: the status and what it says on standard
// error, the stand still what it was (its kind, inode and device), and no file of its own left beside anything.
void CheckStands(ProgramsTest& test, const std::vector<Io>& ios,
                 const std::vector<std::pair<Stand, std::pair<int, std::string>>>& expected) {
    for (const Io& io : ios)
        for (const auto& [stand, outcome] : expected) {
            std::string line = io.program;
            for (const auto& a : io.arguments) line += " " + a;
            SCOPED_TRACE(line + ", " + io.path + " " + NameOf(stand));
            fs::remove_all(test.folder);
            fs::create_directory(test.folder);
            if (io.before) io.before(test.folder);
            if (!Make(test.folder / io.path, stand, io.limit)) {
                // Making a device node needs the right to (root has it); without it those rows are not run.
                const bool device = stand == Stand::Zero || stand == Stand::Random || stand == Stand::Null || stand == Stand::Full;
                if (device) std::printf("not run: cannot make %s here\n", NameOf(stand));
                else ADD_FAILURE() << "cannot make " << NameOf(stand);
                continue;
            }
            const struct stat made = StatusOf(test.folder / io.path);
            const ProgramRun run = RunProgram(test.programs[io.program], io.arguments, test.folder);
            EXPECT_EQ(run.status, outcome.first) << run.err;
            EXPECT_NE(run.err.find(outcome.second), std::string::npos) << run.err;
            const struct stat after = StatusOf(test.folder / io.path);
            EXPECT_EQ(after.st_mode, made.st_mode) << "replaced";
            EXPECT_EQ(after.st_ino, made.st_ino) << "replaced";
            EXPECT_EQ(after.st_rdev, made.st_rdev) << "replaced";
            for (const auto& entry : fs::recursive_directory_iterator(test.folder))
                EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos) << "left " << entry.path();
        }
}

// A theme folder of one file.
void ThemeFolder(const fs::path& folder) {
    fs::create_directories(folder / "theme");
    std::ofstream(folder / "theme" / "a.ctd") << "{}";
}

TEST_F(ProgramsTest, AnInputThatIsNotARegularFileWithinItsLimitIsRefusedByName) {
    const std::vector<Io> ios = {
        {"sdkserver", {"--port", "0", "--keys", "keys.env"}, "keys.env", 64 * 1024},
        {"sdkserver", {"--port", "0", "--cert", "cert.pem"}, "cert.pem", 1u << 20},
        {"sdkserver", {"--port", "0", "--key", "key.pem"}, "key.pem", 1u << 20},
        {"fontmaker", {"--font", "font.ttf", "--size", "12", "--image", "a.png", "--data", "a.bfont"}, "font.ttf", 64u << 20},
        {"displaycontent", {"out", "Sans16"}, "Sans16_fontpage.png", 16u << 20},
    };
    const std::vector<std::pair<Stand, std::pair<int, std::string>>> refused = {
        {Stand::Fifo, {1, "' is a FIFO, not a regular file"}},
        {Stand::Zero, {1, "' is a character device, not a regular file"}},
        {Stand::Random, {1, "' is a character device, not a regular file"}},
        {Stand::Folder, {1, "' is a folder, not a regular file"}},
        {Stand::OverLimit, {1, " bytes, over its limit of "}}};
    CheckStands(*this, ios, refused);
    // A folder in a theme folder is packed as one.
    CheckStands(*this, {{"thememaker", {"theme", "classic", "theme.zip"}, "theme/b.png", 16u << 20, ThemeFolder}},
                {refused.begin(), refused.begin() + 3});
    CheckStands(*this, {{"thememaker", {"theme", "classic", "theme.zip"}, "theme/b.png", 16u << 20, ThemeFolder}},
                {refused.back()});
}

TEST_F(ProgramsTest, AnOutputThatIsNotARegularFileIsWrittenInPlaceOrRefusedNeverReplaced) {
    const std::string font = ZELL_TRUETYPE_FONT;
    auto fontmaker = [&](const std::string& image, const std::string& data) {
        return std::vector<std::string>{"--font", font, "--size", "12", "--image", image, "--data", data};
    };
    const std::vector<Io> ios = {
        {"fontmaker", fontmaker("out.png", "a.bfont"), "out.png"},
        {"fontmaker", fontmaker("a.png", "out.bfont"), "out.bfont"},
        {"sdkserver_makecert", {"cert.pem", "key.pem"}, "cert.pem"},
        {"sdkserver_makecert", {"cert.pem", "key.pem"}, "key.pem"},
        {"thememaker", {"theme", "classic", "out.zip"}, "out.zip", 0, ThemeFolder},
        {"zell", {"--headless", "--frames", "1", "--documents", "docs", "--screenshot", "shot.png"}, "shot.png"},
        {"soundmaker", {"click", "click.wav"}, "click.wav"},
        {"artmaker", {"shared", "stamp"}, "stamp"},
        {"levelmaker", {"--course", "1", "1", "3000", "3", "root"}, "root/Levels/w1-1/assets.xml"},
        {"displaycontent", {"out", std::string(ZELL_GENERATED_CONTENT) + "/Fonts/Sans16"}, "out/demo_background.xml"},
        {"pulltabart", {"theme"}, "theme/images/row.png"},
    };
    CheckStands(*this, ios,
                {{Stand::Fifo, {1, ": a FIFO that no one reads"}},
                 {Stand::Null, {0, ""}},
                 {Stand::Full, {1, ": No space left on device"}},
                 {Stand::Folder, {1, ": Is a directory"}}});
    // A sound's type is its extension's; a folder in its place is said to be one, whatever its name.
    CheckStands(*this, {{"soundmaker", {"click", "afolder"}, "afolder"}}, {{Stand::Folder, {1, "cannot write afolder: Is a directory"}}});
    // The server's record is appended to for as long as it serves: only a regular file is taken.
    CheckStands(*this, {{"sdkserver", {"--port", "0", "--record", "record.jsonl"}, "record.jsonl"}},
                {{Stand::Fifo, {1, "'record.jsonl' is a FIFO, not a regular file"}},
                 {Stand::Null, {1, "'record.jsonl' is a character device, not a regular file"}},
                 {Stand::Folder, {1, "'record.jsonl' is a folder, not a regular file"}}});
}

// Everything under a folder, as it stands: each entry's kind and contents (a link's target, a file's bytes).
std::map<std::string, std::string> Everything(const fs::path& folder) {
    std::map<std::string, std::string> held;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_symlink()) held[name] = "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_directory()) held[name] = "/";
        else {
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            held[name] = bytes.str();
        }
    }
    return held;
}

void CopyFile(const fs::path& from, const fs::path& to) {
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

// A program told to write where it reads, or twice to one path, in any of a path's forms (a link, "./", "..", a hard
// link), is refused as a misuse before it writes anything: every file in its folder stays as it was.
TEST_F(ProgramsTest, AnOutputThatIsAnInputOrSharesAPathIsRefusedBeforeAnythingIsWritten) {
    const std::string font = ZELL_TRUETYPE_FONT, sans = std::string(ZELL_GENERATED_CONTENT) + "/Fonts/Sans16";
    auto setUp = [&] {
        fs::remove_all(folder);
        fs::create_directory(folder);
        CopyFile(font, folder / "font.ttf");
        fs::create_symlink("font.ttf", folder / "link.ttf");
        fs::create_hard_link(folder / "font.ttf", folder / "hard.ttf");
        std::ofstream(folder / "old.png") << "an old picture";
        fs::create_symlink("old.png", folder / "old-link.png");
        fs::create_directories(folder / "theme" / "images");
        std::ofstream(folder / "theme" / "a.txt") << "a person's notes";
        std::ofstream(folder / "theme" / "images" / "b.png") << "a picture";
        fs::create_directory_symlink("theme", folder / "theme-link");
        fs::create_directories(folder / "bundle" / "Levels" / "w1-1");
        std::ofstream(folder / "bundle" / "Levels" / "w1-1" / "terrain.xml") << "<level/>";
        fs::create_directories(folder / "fixtures");
        std::ofstream(folder / "fixtures" / "page.json") << "{}";
        std::ofstream(folder / "keys.env") << "not the keys";
        std::ofstream(folder / "cert.pem") << "an old certificate";
        for (const char* suffix : {"_fontpage.png", "_fontmetrics.bfont"})
            CopyFile(sans + suffix, folder / "out" / "Shared" / "Fonts" / (std::string("debug") + suffix));
        fs::create_directory(folder / "sub");
    };
    auto fontmaker = [&](std::vector<std::string> outputs) {
        std::vector<std::string> arguments = {"--font", "font.ttf", "--size", "12"};
        arguments.insert(arguments.end(), outputs.begin(), outputs.end());
        return arguments;
    };
    const std::string isRead = "is the file --font reads ('font.ttf'): an output is never an input";
    const std::string inTheme = "lies in the folder FOLDER reads ('theme'): an output is never in an input folder";
    const std::vector<Case> cases = {
        {"fontmaker", fontmaker({"--image", "font.ttf", "--data", "a.bfont"}), 2, "--image: 'font.ttf' " + isRead},
        {"fontmaker", fontmaker({"--image", "a.png", "--data", "font.ttf"}), 2, "--data: 'font.ttf' " + isRead},
        {"fontmaker", fontmaker({"--image", "./font.ttf", "--data", "a.bfont"}), 2, "--image: './font.ttf' " + isRead},
        {"fontmaker", fontmaker({"--image", "sub/../font.ttf", "--data", "a.bfont"}), 2, "--image: 'sub/../font.ttf' " + isRead},
        {"fontmaker", fontmaker({"--image", "link.ttf", "--data", "a.bfont"}), 2, "--image: 'link.ttf' " + isRead},
        {"fontmaker", fontmaker({"--image", "a.png", "--data", "hard.ttf"}), 2, "--data: 'hard.ttf' " + isRead},
        {"fontmaker", fontmaker({"--image", "a.png", "--data", "a.bfont", "--hires-image", "b.png", "--hires-data", "font.ttf"}), 2,
         "--hires-data: 'font.ttf' " + isRead},
        {"fontmaker", fontmaker({"--image", "X", "--data", "X"}), 2, "--data: 'X' is --image's path too: two outputs never share one"},
        {"fontmaker", fontmaker({"--image", "old.png", "--data", "old-link.png"}), 2, "--data: 'old-link.png' is --image's path too"},
        {"fontmaker", fontmaker({"--image", "a.png", "--data", "a.bfont", "--hires-image", "./a.png", "--hires-data", "b.bfont"}), 2,
         "--hires-image: './a.png' is --image's path too"},
        {"fontmaker", fontmaker({"--image", "a.png", "--data", "a.bfont", "--hires-image", "b.png", "--hires-data", "sub/../b.png"}),
         2, "--hires-data: 'sub/../b.png' is --hires-image's path too"},
        {"thememaker", {"theme", "classic", "theme/a.txt"}, 2, "OUT: 'theme/a.txt' " + inTheme},
        {"thememaker", {"theme", "classic", "theme/images/new.zip"}, 2, "OUT: 'theme/images/new.zip' " + inTheme},
        {"thememaker", {"theme", "classic", "theme-link/a.txt"}, 2, "OUT: 'theme-link/a.txt' " + inTheme},
        {"thememaker", {"theme-link/", "classic", "theme/a.txt"}, 2, "OUT: 'theme/a.txt' lies in the folder FOLDER reads"},
        {"thememaker", {"theme", "classic", "./theme"}, 2, "OUT: './theme' is the folder FOLDER reads ('theme')"},
        {"sdkserver_makecert", {"X", "X"}, 2, "KEY: 'X' is CERT's path too: two outputs never share one"},
        {"sdkserver_makecert", {"cert.pem", "./cert.pem"}, 2, "KEY: './cert.pem' is CERT's path too"},
        {"sdkserver_makecert", {"new.pem", "sub/../new.pem"}, 2, "KEY: 'sub/../new.pem' is CERT's path too"},
        {"sdkserver_makecert", {"a\nb.pem", "a\nb.pem"}, 2, "KEY: 'a\\nb.pem' is CERT's path too"},
        {"displaycontent", {"out", "out/Shared/Fonts/debug"}, 2,
         "OUTPUT_DIR: the folder 'out' holds the file FONT_BASE reads ('out/Shared/Fonts/debug_fontpage.png')"},
        {"racesolver", {"bundle", "--times", "bundle/times.h"}, 2,
         "--times: 'bundle/times.h' lies in the folder BUNDLE reads ('bundle')"},
        {"racesolver", {"bundle", "--level", "1", "1", "--documents", "bundle/saves"}, 2,
         "--documents: 'bundle/saves' lies in the folder BUNDLE reads ('bundle')"},
        {"racesolver", {"bundle", "--level", "1", "1", "--documents", "bundle/Levels/.."}, 2,
         "--documents: 'bundle/Levels/..' is the folder BUNDLE reads ('bundle')"},
        {"racesolver", {"bundle", "--documents", "saves", "--times", "saves/times.h"}, 2,
         "--times: 'saves/times.h' lies in the folder --documents writes into ('saves')"},
        {"levelmaker", {"root", "root"}, 2, "STAMP_FILE: 'root' is BUNDLE_ROOT's path too"},
        {"levelmaker", {"root", "root/levels.stamp"}, 2, "STAMP_FILE: 'root/levels.stamp' lies in the folder BUNDLE_ROOT writes into"},
        {"artmaker", {"shared", "./shared/"}, 2, "STAMP_FILE: './shared/' is SHARED_DIR's path too"},
        {"sdkserver", {"--port", "0", "--keys", "keys.env", "--record", "./keys.env"}, 2,
         "--record: './keys.env' is the file --keys reads ('keys.env')"},
        {"sdkserver", {"--port", "0", "--keys", "keys.env", "--fixtures", "fixtures", "--record", "fixtures/record.jsonl"}, 2,
         "--record: 'fixtures/record.jsonl' lies in the folder --fixtures reads ('fixtures')"},
    };
    for (const Case& c : cases) {
        std::string line = c.program;
        for (const auto& a : c.arguments) line += " " + a;
        SCOPED_TRACE(line);
        setUp();
        const auto before = Everything(folder);
        const ProgramRun run = RunProgram(programs[c.program], c.arguments, folder);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.program + ": " + c.says), std::string::npos) << run.err;
        EXPECT_EQ(Everything(folder), before);
    }
}

// A level the race solver cannot load whole is no race it finished, and a font the demo's content tool cannot load
// is not copied: each is named, status 1.
TEST_F(ProgramsTest, ALevelOrAFontThatDoesNotLoadIsAFailure) {
    const fs::path bundle = folder / "bundle", level = bundle / "Levels" / "w1-1";
    fs::copy(ZELL_GENERATED_CONTENT, bundle, fs::copy_options::recursive);
    struct Damage {
        std::string file, bytes, says;  // bytes empty: the file is removed
    };
    const std::vector<Damage> damages = {
        {"terrain.xml", "<level><info version=\"1\"/><depth", "terrain.xml"},
        {"terrain.xml", "", "Level file 'Levels/w1-1/terrain.xml' is missing"},
        {"assets.xml", "<level><info version=\"1\"/><depth value=", "assets.xml"},
        {"settings.xml", "not xml", "its settings cannot be read"},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.file + " " + (d.bytes.empty() ? "removed" : d.bytes));
        const fs::path file = level / d.file, kept = folder / "kept";
        fs::copy_file(file, kept);
        if (d.bytes.empty()) fs::remove(file);
        else std::ofstream(file, std::ios::trunc) << d.bytes;
        const ProgramRun run = RunProgram(programs["racesolver"], {"bundle", "--level", "1", "1"}, folder);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.out, "w1-1: not loaded\n");
        EXPECT_NE(run.err.find("racesolver: cannot read bundle/Levels/w1-1: "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(d.says), std::string::npos) << run.err;
        fs::rename(kept, file);
    }
    fs::remove_all(bundle);

    const std::string sans = std::string(ZELL_GENERATED_CONTENT) + "/Fonts/Sans16";
    std::ifstream in(sans + "_fontmetrics.bfont", std::ios::binary);
    std::stringstream metrics;
    metrics << in.rdbuf();
    struct Pair {
        std::string image, data, says;  // empty: the generated font's own
    };
    const std::vector<Pair> pairs = {
        {"garbage", "garbage", "cannot read font_fontpage.png: "},
        {"", "garbage", "cannot read font_fontmetrics.bfont: font_fontmetrics.bfont is not a bitmap font file"},
        {"", metrics.str().substr(0, 40), "cannot read font_fontmetrics.bfont: Unexpected end of the font file"},
        {"\x89PNG\r\n\x1a\n", "", "cannot read font_fontpage.png: "},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.says);
        fs::remove_all(folder);
        fs::create_directory(folder);
        for (const auto& [suffix, bytes] : {std::pair{"_fontpage.png", p.image}, std::pair{"_fontmetrics.bfont", p.data}}) {
            if (bytes.empty()) CopyFile(sans + suffix, folder / (std::string("font") + suffix));
            else std::ofstream(folder / (std::string("font") + suffix), std::ios::binary) << bytes;
        }
        const ProgramRun run = RunProgram(programs["displaycontent"], {"out", "font"}, folder);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("displaycontent: " + p.says), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(folder / "out"));
    }
}

}  // namespace

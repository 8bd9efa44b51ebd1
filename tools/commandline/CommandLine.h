#pragma once
// The command line of the build's programs, one rule for all: --help prints the usage to standard output, status 0;
// an unknown option, a missing argument or a bad value is named on standard error, status 2; a file that cannot be
// read or written is named with the reason, status 1. No exception leaves a program: one that reaches the top is
// reported the same way, status 1. An output that would write over an input or another output is refused, status 2,
// before anything is written (RefuseOverlaps). Numbers are written in decimal digits only. A write to standard output that was
// lost is named at the end, status 1, whatever the program did.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CommandLine {

inline constexpr int Succeeded = 0, Failed = 1, Misused = 2;

// Checks for numeric options, put before any range check: a value the parser would read as octal or hex (010, 0x10),
// with a sign, blanks or digit separators, or a word such as nan or inf, is refused.
// WholeNumber: -?[1-9][0-9]* or 0. RealNumber: the same, then an optional .digits and e[+-]digits.
extern const CLI::Validator WholeNumber, RealNumber;

// The check of every value that names where a program writes, a file or a folder: an empty one, which would write
// into the working folder or below the root, is refused ("an empty NAME names no place to write").
CLI::Validator OutputPath(const std::string& name = "path");

// What a program reads and what it writes, each named by the option or argument that gives it.
struct Place {
    enum class Kind { ReadsFile, ReadsFolder, WritesFile, WritesFolder };
    Kind kind;
    std::string name, path;
    bool Written() const { return kind == Kind::WritesFile || kind == Kind::WritesFolder; }
    bool Folder() const { return kind == Kind::ReadsFolder || kind == Kind::WritesFolder; }
};
// The rule every program keeps before it writes anything: an output is never one of its inputs, nor in a folder it
// reads; an input never lies in a folder it writes into; two outputs never share a path, nor does one lie in a
// folder the other writes into. Paths are compared by the file they name where it exists (links, "./" and ".."
// forms, hard links alike), by their normal form with the links of their folders resolved where it does not. A
// place that breaks the rule throws a CLI::ValidationError naming both (a misuse under Run, status 2).
void RefuseOverlaps(const std::vector<Place>& places);

// Parses the command line into app, then runs body and returns its status. A CLI::ParseError that body throws (a
// check of several options together) is a misuse like one of the parser's. Standard output is flushed and checked
// before it returns.
int Run(CLI::App& app, int argc, char** argv, const std::function<int()>& body);

// Flushes standard output: false when anything written to it was lost, which is said once, "cannot write standard
// output: reason". Run asks it last; a program asks it first where a lost line matters at once.
bool OutputFlushed();

// "PROGRAM: message" on standard error (the program named by the App that Run parsed with).
void Report(const std::string& message);
// Report "cannot read FILE: reason" (or write) and return Failed.
int CannotRead(const std::string& file, const std::string& reason);
int CannotWrite(const std::string& file, const std::string& reason);
// An input file read whole the one way the game and its programs read files (a regular file of at most limit bytes,
// opened without blocking, or one of the other kinds takes names: Platform::RegularFile); nothing once it was named
// on standard error with the reason.
std::optional<std::string> ReadInput(const std::string& file, std::uint64_t limit, unsigned takes = 0);
// An output file written the one way every output is (Platform::OutputFile: a regular file replaced crash-safely, a
// device or a read FIFO written in place, anything else refused); false once it was named with the reason.
bool WriteOutput(const std::string& file, std::string_view bytes, unsigned mode = 0644);
// The text of an errno value.
std::string Reason(int error);

}  // namespace CommandLine

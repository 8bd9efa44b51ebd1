// The programs' numbers are decimal digits only: what the parser alone would read as octal, hex, or a word such as
// nan, is refused as a misuse and leaves the option as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/commandline/CommandLine.h"

namespace {

struct Reading {
    std::string value;
    bool accepted;
};

// Runs "test --n VALUE" for each reading, the option checked by number, then by range: an accepted value is read
// as the standard library reads it, a refused one is a misuse that leaves n as it was.
template <typename T>
void Check(const CLI::Validator& number, const std::vector<Reading>& readings) {
    for (const auto& r : readings) {
        SCOPED_TRACE("'" + r.value + "'");
        CLI::App app{"", "test"};
        T n = T(-7);
        app.add_option("--n", n)->check(number)->check(CLI::Range(T(-100000), T(100000)));
        std::vector<std::string> words{"test", "--n", r.value};
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        const int status = CommandLine::Run(app, int(argv.size()), argv.data(), [] { return CommandLine::Succeeded; });
        EXPECT_EQ(status, r.accepted ? CommandLine::Succeeded : CommandLine::Misused);
        EXPECT_EQ(n, r.accepted ? T(std::stod(r.value)) : T(-7));
    }
}

TEST(CommandLineTest, AWholeNumberIsReadInDecimalDigitsOnly) {
    const std::vector<Reading> readings = {
        {"0", true},    {"7", true},     {"65535", true}, {"-3", true},   {"010", false}, {"08", false},
        {"0x10", false}, {"0X1", false}, {"0b1", false},  {" 80", false}, {"80 ", false}, {"+5", false},
        {"1e3", false}, {"1.0", false},  {"-", false},    {"--1", false}, {"1'000", false}, {"-010", false},
    };
    Check<int>(CommandLine::WholeNumber, readings);
}

TEST(CommandLineTest, ARealNumberIsReadInDecimalDigitsOnly) {
    const std::vector<Reading> readings = {
        {"0", true},     {"3", true},      {"2.25", true},  {"-1.5", true},  {"1e3", true},    {"2.5E-1", true},
        {"nan", false},  {"NaN", false},   {"inf", false},  {"-inf", false}, {"0x1p3", false}, {"010", false},
        {"00.5", false}, {".5", false},    {"5.", false},   {" 1", false},   {"1,5", false},   {"1e", false},
    };
    Check<double>(CommandLine::RealNumber, readings);
}

}  // namespace

#include "tools/commandline/CommandLine.h"

#include "platform/foundation/RegularFile.h"
#include "platform/host/OutputFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <regex>
#include <vector>

namespace CommandLine {
namespace {

std::string program = "program";

int Misuse(const CLI::App& app, const CLI::ParseError& error) {
    std::string text = error.what();
    // The parser says "--port: 1 required N missing" of an option given last without its value.
    const size_t colon = text.find(": ");
    if (error.get_name() == "ArgumentMismatch" && colon != std::string::npos && text.ends_with(" missing")) {
        const std::string name = text.substr(0, colon);
        const CLI::Option* option = app.get_option_no_throw(name);
        const int count = option ? std::max(1, option->get_items_expected_min()) : 1;
        text = name + (count == 1 ? " needs a value" : " needs " + std::to_string(count) + " values");
    }
    Report(text);
    std::fprintf(stderr, "run %s --help for the usage\n", program.c_str());
    return Misused;
}

bool outputLost = false;

CLI::Validator Digits(const std::string& pattern) {
    const std::regex shape(pattern);
    return CLI::Validator(
        [shape](const std::string& value) {
            return std::regex_match(value, shape) ? std::string() : "'" + value + "' is not a number in decimal digits";
        },
        "");
}

int Parsed(CLI::App& app, int argc, char** argv, const std::function<int()>& body) {
    program = app.get_name();
    // The parser asks for what is required before it looks for what it does not know: here an unknown option is
    // named first.
    std::vector<CLI::Option*> required;
    for (CLI::Option* option : app.get_options())
        if (option->get_required()) required.push_back(option->required(false));
    try {
        app.parse(argc, argv);
        for (const CLI::Option* option : required)
            if (option->count() == 0) throw CLI::RequiredError(option->get_name());
    } catch (const CLI::CallForHelp&) {
        for (CLI::Option* option : required) option->required();
        std::cout << app.help();
        return Succeeded;
    } catch (const CLI::ParseError& error) {
        return Misuse(app, error);
    }
    try {
        return body();
    } catch (const CLI::ParseError& error) {
        return Misuse(app, error);
    } catch (const std::filesystem::filesystem_error& error) {
        const std::string file = error.path1().empty() ? std::string() : error.path1().string() + ": ";
        Report(file + error.code().message());
    } catch (const std::exception& error) {
        Report(error.what());
    } catch (...) {
        Report("stopped by an unknown exception");
    }
    return Failed;
}

}  // namespace

const CLI::Validator WholeNumber = Digits("-?[1-9][0-9]*|0"),
                     RealNumber = Digits("-?([1-9][0-9]*|0)(\\.[0-9]+)?([eE][-+]?[0-9]+)?");

CLI::Validator OutputPath(const std::string& name) {
    return CLI::Validator(
        [name](const std::string& value) { return value.empty() ? "an empty " + name + " names no place to write" : std::string(); },
        "");
}

int Run(CLI::App& app, int argc, char** argv, const std::function<int()>& body) {
    const int status = Parsed(app, argc, argv, body);
    return OutputFlushed() || status != Succeeded ? status : Failed;
}

bool OutputFlushed() {
    errno = 0;
    std::cout.flush();
    const bool flushed = std::fflush(stdout) == 0;
    const int error = errno;
    if (flushed && !std::ferror(stdout) && std::cout.good()) return true;
    if (!outputLost) Report("cannot write standard output: " + (error ? Reason(error) : std::string("write error")));
    outputLost = true;
    return false;
}

void Report(const std::string& message) { std::fprintf(stderr, "%s: %s\n", program.c_str(), message.c_str()); }

int CannotRead(const std::string& file, const std::string& reason) {
    Report("cannot read " + file + ": " + reason);
    return Failed;
}

int CannotWrite(const std::string& file, const std::string& reason) {
    Report("cannot write " + file + ": " + reason);
    return Failed;
}

std::optional<std::string> ReadInput(const std::string& file, std::uint64_t limit, unsigned takes) {
    Platform::RegularFile::Result read = Platform::RegularFile::Read(file, limit, takes);
    if (read) return std::move(read.bytes);
    if (read.status == Platform::RegularFile::Status::Absent) CannotRead(file, Reason(ENOENT));
    else Report(read.why);
    return std::nullopt;
}

bool WriteOutput(const std::string& file, std::string_view bytes, unsigned mode) {
    std::string why;
    if (Platform::OutputFile::Write(file, bytes, &why, mode)) return true;
    CannotWrite(file, why);
    return false;
}

std::string Reason(int error) { return error ? std::strerror(error) : "unknown error"; }

}  // namespace CommandLine

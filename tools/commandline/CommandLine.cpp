/*
 * Run hands the arguments to Parsed, which parses them, calls the program's body and turns each
 * exception into a message and a status; Run then flushes standard output and may turn a success
 * into a failure. Bodies call RefuseOverlaps before they write, and use ReadInput and WriteOutput,
 * which name a failed file through Report. The program's name and the note that lost output was
 * already reported are shared by the whole process, so Parsed has to set the name before a message
 * can carry it.
 */
#include "tools/commandline/CommandLine.h"

#include "platform/foundation/RegularFile.h"
#include "platform/host/OutputFile.h"

#include <sys/stat.h>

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

// Stands in for the name in messages until Parsed takes the real one from the app.
std::string program = "program";

int Misuse(const CLI::App& app, const CLI::ParseError& error) {
    std::string text = error.what();
    // The parser says "--port: 1 required N missing" of an option given last without its value.
    const size_t colon = text.find(": ");
    // All three conditions must hold, so other parser messages pass through unchanged. With them
    // "--port: 1 required N missing" becomes "--port needs a value", and an option that expects
    // two values gives "needs 2 values".
    if (error.get_name() == "ArgumentMismatch" && colon != std::string::npos && text.ends_with(" missing")) {
        const std::string name = text.substr(0, colon);
        const CLI::Option* option = app.get_option_no_throw(name);
        // An option that cannot be found, or whose minimum is 0, counts as needing one value.
        const int count = option ? std::max(1, option->get_items_expected_min()) : 1;
        text = name + (count == 1 ? " needs a value" : " needs " + std::to_string(count) + " values");
    }
    Report(text);
    std::fprintf(stderr, "run %s --help for the usage\n", program.c_str());
    return Misused;
}

// Keeps OutputFlushed from repeating its message when a program calls it before Run does.
bool outputLost = false;

CLI::Validator Digits(const std::string& pattern) {
    const std::regex shape(pattern);
    // An empty string from a validator means the value is accepted. The regex is captured by value
    // because the lambda outlives this call.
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
    // The required marks are taken off here and remembered in declaration order, so parse itself
    // no longer complains about a missing argument.
    for (CLI::Option* option : app.get_options())
        if (option->get_required()) required.push_back(option->required(false));
    try {
        app.parse(argc, argv);
        // Checked by hand after the parse; the first missing option in declaration order is the
        // one named.
        for (const CLI::Option* option : required)
            if (option->count() == 0) throw CLI::RequiredError(option->get_name());
    } catch (const CLI::CallForHelp&) {
        // Help leaves parse by exception, so the marks are put back first; otherwise the usage
        // would show required arguments as optional.
        for (CLI::Option* option : required) option->required();
        std::cout << app.help();
        return Succeeded;
    } catch (const CLI::ParseError& error) {
        return Misuse(app, error);
    }
    // A separate try, because the body's own ParseError must also end as a misuse. The filesystem
    // handler stands before the general one, since filesystem_error derives from std::exception
    // and would be caught there without its path.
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

// The whole text must match: "-12" passes, while "+5", "007" and "-0" do not. RealNumber takes
// "-0" and "1.50e-3", but not ".5" or "5.", because digits are needed on both sides of the point.
const CLI::Validator WholeNumber = Digits("-?[1-9][0-9]*|0"),
                     RealNumber = Digits("-?([1-9][0-9]*|0)(\\.[0-9]+)?([eE][-+]?[0-9]+)?");

CLI::Validator OutputPath(const std::string& name) {
    return CLI::Validator(
        [name](const std::string& value) { return value.empty() ? "an empty " + name + " names no place to write" : std::string(); },
        "");
}

namespace {

// Where a path leads: the file it names, where there is one, and its normal form with its folders' links resolved.
struct Whereabouts {
    std::filesystem::path path;
    bool exists = false;
    // device and inode mean something only while exists is true; together they identify one file
    // whatever path led to it.
    dev_t device = 0;
    ino_t inode = 0;
};

Whereabouts Locate(const std::filesystem::path& given) {
    namespace fs = std::filesystem;
    Whereabouts w;
    std::error_code error;
    fs::path path = fs::absolute(given, error);
    if (error) path = given;
    fs::path resolved = fs::weakly_canonical(path, error);
    // Works for a path whose last parts do not exist yet: the existing front is resolved and the
    // rest normalised as text. If resolving fails, the whole path is normalised as text.
    w.path = error ? path.lexically_normal() : resolved;
    // "dir/" is the folder dir.
    while (w.path.has_relative_path() && w.path.filename().empty()) w.path = w.path.parent_path();
    struct stat st {};
    // stat follows links, so a link and its target yield the same pair. A failure of any kind
    // leaves exists false, and the comparison falls back to the path.
    if (::stat(given.c_str(), &st) == 0) {
        w.exists = true;
        w.device = st.st_dev;
        w.inode = st.st_ino;
    }
    return w;
}

bool Same(const Whereabouts& a, const Whereabouts& b) {
    // The identity is used only when both exist, which is what makes two hard links with different
    // names count as the same file.
    if (a.exists && b.exists) return a.device == b.device && a.inode == b.inode;
    return a.path == b.path;
}

// Whether inner lies below folder (not the folder itself).
bool Below(const Whereabouts& inner, const Whereabouts& folder) {
    // Climbs one parent at a time, /a/b/c giving /a/b, /a and then /, and stops once the root has
    // been compared. Each parent is located afresh so that it is matched by identity, not just by
    // spelling.
    for (std::filesystem::path up = inner.path; up.has_relative_path();) {
        up = up.parent_path();
        if (Same(Locate(up), folder)) return true;
    }
    return false;
}

std::string Quoted(const std::string& path) { return Platform::RegularFile::Quoted(path); }

}  // namespace

void RefuseOverlaps(const std::vector<Place>& places) {
    std::vector<Whereabouts> where;
    // where[i] belongs to places[i]; the loops below index both with the same number.
    for (const Place& p : places) where.push_back(Locate(p.path));
    for (size_t o = 0; o < places.size(); ++o) {
        const Place& out = places[o];
        // Each pair is judged from the side of an output, so two inputs may overlap freely.
        if (!out.Written()) continue;
        for (size_t i = 0; i < places.size(); ++i) {
            if (i == o) continue;
            const Place& other = places[i];
            const std::string its =
                "the " + std::string(other.Folder() ? "folder " : "file ") + other.name + " reads (" + Quoted(other.path) + ")";
            if (!other.Written()) {
                if (Same(where[o], where[i]))
                    throw CLI::ValidationError(out.name, Quoted(out.path) + " is " + its + ": an output is never an input");
                if (other.Folder() && Below(where[o], where[i]))
                    throw CLI::ValidationError(out.name, Quoted(out.path) + " lies in " + its +
                                                             ": an output is never in an input folder");
                if (out.Folder() && Below(where[i], where[o]))
                    throw CLI::ValidationError(out.name, "the folder " + Quoted(out.path) + " holds " + its +
                                                             ": an output folder never holds an input");
            } else if (i > o && Same(where[o], where[i])) {
                // The later place is the one blamed. For i below o the pair was already compared
                // when the outer loop stood at i.
                throw CLI::ValidationError(other.name, Quoted(other.path) + " is " + out.name + "'s path too: two outputs "
                                                                                               "never share one");
            } else if (out.Folder() && Below(where[i], where[o])) {
                // This test has no i > o, because lying inside is one-sided: the first place may
                // lie in the second or the second in the first.
                throw CLI::ValidationError(other.name, Quoted(other.path) + " lies in the folder " + out.name +
                                                           " writes into (" + Quoted(out.path) + ")");
            }
        }
    }
}

int Run(CLI::App& app, int argc, char** argv, const std::function<int()>& body) {
    const int status = Parsed(app, argc, argv, body);
    // OutputFlushed stands first so that it runs whatever the status. Lost output turns only a
    // success into Failed; a Misused status stays 2.
    return OutputFlushed() || status != Succeeded ? status : Failed;
}

bool OutputFlushed() {
    // Cleared so that the reason comes from these flushes and not from an older, unrelated error.
    errno = 0;
    std::cout.flush();
    const bool flushed = std::fflush(stdout) == 0;
    const int error = errno;
    // The stream flags also catch a write that failed earlier, when this flush itself has nothing
    // left to do. errno may then still be 0, and the message says "write error".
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
    // An absent file gets the system's own wording here; for the other failures the reader's text
    // is reported as it stands.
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

// Zero is kept from strerror, whose text for it would read like a success.
std::string Reason(int error) { return error ? std::strerror(error) : "unknown error"; }

}  // namespace CommandLine

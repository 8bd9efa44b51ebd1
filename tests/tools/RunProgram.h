#pragma once
// Runs a built program as a person would from a shell, in a folder of the test's, and keeps what it said. A program
// that is still running after two minutes is ended, so a hang fails a test instead of holding the run.
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct ProgramRun {
    int status = -1;  // the exit status; 128 + the signal for one that ended on a signal, 124 after two minutes
    std::string out, err;
};

// An empty folder of its own under the temporary folder, removed with everything in it at the end.
struct ScratchFolder {
    ScratchFolder() {
        std::string name = (std::filesystem::temp_directory_path() / "zell-run-XXXXXX").string();
        if (mkdtemp(name.data())) path = name;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::filesystem::path path;
};

inline std::string ShellQuoted(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// standardOutput, when given, is where its standard output goes in place of out (/dev/full: a disk that is full);
// shell runs first in the program's shell (ulimit -f 16: a disk that is nearly full).
inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                             const std::filesystem::path& folder, const std::string& standardOutput = "",
                             const std::string& shell = "") {
    const std::filesystem::path out = folder / ".." / (folder.filename().string() + ".out"),
                                err = folder / ".." / (folder.filename().string() + ".err");
    std::string command = "cd " + ShellQuoted(folder.string()) + " && " + (shell.empty() ? "" : shell + "; ") +
                          "exec timeout -k 10 120 " + ShellQuoted(program);
    for (const auto& a : arguments) command += " " + ShellQuoted(a);
    command += " </dev/null >" + ShellQuoted(standardOutput.empty() ? out.string() : standardOutput) + " 2>" +
               ShellQuoted(err.string());
    ProgramRun run;
    const int status = std::system(command.c_str());
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    auto read = [](const std::filesystem::path& file) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    run.out = read(out);
    run.err = read(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return run;
}

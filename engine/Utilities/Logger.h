#pragma once
// Appends time-stamped lines to a file, opening and closing it for every line.
#include <string>

namespace Quenby::Utilities {

class Logger {
public:
    static constexpr const char* Separator = ": ";

    explicit Logger(std::string path) : path_(std::move(path)) {}
    // Throws IOException when the file cannot be opened.
    void Log(const std::string& message);
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace Quenby::Utilities

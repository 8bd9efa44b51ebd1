#pragma once
// The application's folders: the bundle root, the user's Documents folder and the folder of the running executable.
#include <string>

namespace Platform {

class Folders {
public:
    static constexpr char DirectorySeparator = '/';

    // The folder set by the host (--documents), else $HOME/Documents ("./Documents" without a home).
    static std::string Documents();
    // An empty path returns to the default.
    static void SetDocuments(const std::string& path);
    // The bundle root: the folder set by the host (--content), else the content folder the build makes beside
    // the program (<build>/content for <build>/zell).
    static std::string Bundle();
    // An empty path returns to the default.
    static void SetBundle(const std::string& path);
    // The folder that holds the running executable (no trailing separator).
    static std::string Executable();
};

}  // namespace Platform

// thememaker FOLDER ROOT OUT.vellumintheme: packs a theme folder into the SDK's theme archive, every file under the
// root directory entry ROOT/. A ROOT the game's theme reader would not find the files under is refused, status 2.
#include <filesystem>
#include <string>

#include "sdk/themes/VLZipArchive.h"
#include "tools/commandline/CommandLine.h"
#include "tools/thememaker/ThemeZip.h"

int main(int argc, char** argv) {
    CLI::App app{"Packs a theme folder into the SDK's theme archive, every file under the directory entry ROOT/.",
                 "thememaker"};
    std::string folder, root, archive;
    app.add_option("FOLDER", folder, "the theme folder")->required();
    // The game's reader finds the files of an archive only under a root it takes as packed.
    const CLI::Validator usableRoot(
        [](std::string& name) {
            return VLZipArchive::isUsableRootDirectory(name)
                       ? std::string()
                       : "'" + name + "' is not a root the game's theme reader takes: one folder name, without \"/\" or "
                                      "\"\\\", control characters or a drive letter, and not \"..\"";
        },
        "NAME");
    app.add_option("ROOT", root, "the archive's root directory entry")->required()->check(usableRoot);
    app.add_option("OUT", archive, "the archive to write (.vellumintheme)")->required()->check(CommandLine::OutputPath());
    return CommandLine::Run(app, argc, argv, [&] {
        using Kind = CommandLine::Place::Kind;
        CommandLine::RefuseOverlaps({{Kind::ReadsFolder, "FOLDER", folder}, {Kind::WritesFile, "OUT", archive}});
        if (!std::filesystem::is_directory(folder))
            return CommandLine::CannotRead(folder, std::filesystem::exists(folder) ? "not a folder" : "no such folder");
        std::string why;
        if (!ThemeZip::Write(archive, ThemeZip::FolderEntries(folder, root), &why)) return CommandLine::CannotWrite(archive, why);
        return CommandLine::Succeeded;
    });
}

#pragma once
// The files the game keeps in its Documents folder, in one list made of the names their writers use. Only these
// are the game's: a start removes what its saves cut short left beside them ("FILE.tmp.XXXXXX") and nothing else,
// and the files of an earlier version, which kept them in the user's own ~/Documents, are moved from there by
// this list alone, and only those that read as the game's: every other file of the user's stays where it is.
#include <string>
#include <vector>

namespace ZellCore::DocumentsFiles {

// Whether a path relative to the Documents folder ("keys.data", "Runs/w1_1.xml", "Levels/Title/assets.xml")
// is one of the game's files.
bool IsGameFile(const std::string& relative);

// The game's files in folder that are regular files (a link, a folder or a device of such a name is not the
// game's), as relative paths, in name order.
std::vector<std::string> Present(const std::string& folder);

// Removes, in the folders the game saves in, the temporary files of its saves that were cut short, saying each on
// standard error. Only while this game holds the folder.
void RemoveUnfinishedSaves(const std::string& documents);

// Whether the game can save in the folder: a file is made there and removed at once (named as a save's temporary
// file, so that one a cut-short start leaves is removed as such). False with the system's reason in why.
bool CanSaveIn(const std::string& documents, std::string* why);

enum class Moving {
    Nothing,        // no files of an earlier version to move, or documents is there already
    Moved,          // moved (said on standard error)
    HeldElsewhere,  // another running game holds the earlier folder: nothing is moved
    // A file cannot be moved (said on standard error; those moved are put back), or the folder they were moved
    // into cannot be made or put in place: why says where the saves are.
    Failed,
};

// The first start on documents (not there yet): when earlier holds the store pair of an earlier version, the
// game's files there are moved across, once, and said on standard error; documents then appears whole (made
// beside itself and renamed into place, so that a cut-short move is finished by the next start). A file is the
// game's when its path is one the earlier version wrote (an edited level of the bundle's, a run of a level the
// game has) and it reads as that kind of file by its reader's own rule; a file of such a name that does not is
// left where it is, and named. Anything else in earlier stays untouched. why says which folder another game
// holds, or which could not be moved from.
Moving MoveEarlierFiles(const std::string& earlier, const std::string& documents, std::string* why);

}  // namespace ZellCore::DocumentsFiles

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

// What keeps the player from making folder: the nearest folder on its way that is there, lies in within, and that the
// player may not write in (or search), named with its owner and mode and the command that mends it; empty when no
// such folder does.
std::string WhatKeepsFromMaking(const std::string& folder, const std::string& within);

enum class Moving {
    Nothing,        // no saves of an earlier version to move, or the saves folder holds its own (said when found)
    Moved,          // moved (said on standard error)
    HeldElsewhere,  // another running game holds the earlier folder or the saves folder: nothing is moved
    // The store's pair cannot be moved (the player may not read or move it), or the move cannot put its files where
    // they go (the player may not write there, or something else stands where a folder goes): why names what, its
    // owner and mode, and the command that mends it, and nothing has moved. Or another file cannot be moved and all
    // are put back, or the earlier folder's path came to name another folder during the move (all put back), or the
    // folder they were moved into cannot be made or put in place: why says where the saves are.
    Failed,
};

// The start on documents while it holds no saves of its own (not there yet, or made by the person, or a link to such
// a folder): when earlier holds the store pair of an earlier version, the game's files there are moved across, once,
// and said on standard error; documents then appears whole (made beside itself and renamed into place, or, into a
// folder that is there, each file renamed in, the pair last), so that a cut-short move is finished by the next
// start. A file is the game's when its path is one the earlier version wrote (a layer an edited level of the bundle
// has by its kind, a run of a level the game has) and it reads as that kind of file by its reader's own rule (a
// layer's root element is <level>; a run is as a race records one); a file of such a name that does not is left
// where it is, and named, and so is one the player may not read or take out of its folder (with its owner, its mode
// and the command that gives it back: chown where another user owns it, chmod where its mode keeps its owner out;
// in a folder that keeps each file to its owner, one that is not the player's), and a folder of them the player
// may not look in (named once, the same way), unless it is one of the pair: then nothing moves. Nothing moves either
// unless every folder the files go in, or are made in, is one the player may write in. A file reached through
// links is read through them and copied; the links stay as they are. Anything else in earlier stays untouched. When
// earlier is gone (removed during the move, or after a start staged one), what came across is placed, said, and no
// folder is made in its place. A start that moves nothing says what it found of an earlier version's saves and why
// they stay.
Moving MoveEarlierFiles(const std::string& earlier, const std::string& documents, std::string* why);

}  // namespace ZellCore::DocumentsFiles

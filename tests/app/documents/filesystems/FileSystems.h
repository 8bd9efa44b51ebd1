#pragma once
// Folders that stand, for this program, on file systems of their own, as mounts would (a test may mount none):
//   ZELL_TEST_OTHER_FILE_SYSTEM=DIR  a rename or hard link between a path in DIR and one outside it fails with EXDEV,
//                                    so a move between them copies, as across two file systems;
//   ZELL_TEST_READ_ONLY=DIR          every call that would change DIR or what is in it (make, remove, rename or
//                                    link an entry, open a file to write, ask whether it may be written) fails
//                                    with EROFS, as on a read-only one.
//   ZELL_TEST_RENAME_FOLDER=DIR, ZELL_TEST_RENAME_TO=NEW or ZELL_TEST_RENAME_REMOVE=1, ZELL_TEST_RENAME_AFTER=K
//   [, ZELL_TEST_RENAME_REMAKE=1] [, ZELL_TEST_RENAME_COUNTED=FROM]
//                                    after the K-th entry renamed or removed out of FROM (DIR when not given), DIR is
//                                    renamed NEW, as a file manager or a sync client might do, or removed with all in
//                                    it, as rm -r would (and an empty DIR made again);
//   ZELL_TEST_KILL_FOLDER=DIR, ZELL_TEST_KILL_AFTER=K
//                                    after the K-th entry renamed or removed out of DIR, the program is killed
//                                    (SIGKILL), as a power cut or a kill would end it there.
// The calls are those the program makes through the C library (open, openat, access, faccessat, creat, mkstemp,
// mkostemp, mkdir, mkdirat, rmdir, unlink, unlinkat, remove, rename, renameat, renameat2, link, linkat), paths relative to the working
// folder or to a folder's descriptor, or through /proc/self/fd, included. Links on the way are not followed: the tests name the folders as the program does.
#include <string>

namespace DocumentsTest {

// Whether path (relative to the folder of descriptor at, or absolute) lies in the folder the variable names.
bool InFolderOf(const char* variable, int at, const char* path);

}  // namespace DocumentsTest

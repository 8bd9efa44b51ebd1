// A program that opens the SDK's session and returns from main without releasing it, as a tool may: its exit must
// be clean (status 0), whatever order the process tears its shared objects down in. Its files go to a folder in
// the working folder, emptied first.
#include <cstdio>
#include <filesystem>

#include "platform/host/Folders.h"
#include "platform/keychain/Keychain.h"
#include "sdk/session/VelluminTrimletSession.h"

int main() {
    std::filesystem::path dir = std::filesystem::absolute("session-left-at-exit");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Platform::Folders::SetDocuments(dir.string());
    Platform::Keychain::SetPath((dir / "Keychain").string());
    // What the public session's opening makes first: the private session singletons, the notification observer.
    VLPrivateVelluminTrimletSession::sharedInstance();
    std::printf("session open: %s\n", VLPrivateSession::sharedInstance() ? "yes" : "no");
    return 0;
}

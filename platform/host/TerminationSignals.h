#pragma once
// SIGINT and SIGTERM end a run as a terminate does: the handlers only note the signal, and the main run loop
// quits the application (the delegate's will-terminate, so the game saves) and stops. SDL is told to leave
// both signals alone, so neither becomes a quit event that a headless run never reads.
//
// The program installs them first thing in main, before SDL starts; the application installs them when it
// launches (where they are not yet) and removes them when it is reset. A signal noted before the run loop runs
// is taken when it starts. A second signal while the first is being handled ends the process at once, as it
// would without handlers.
namespace Platform {

class TerminationSignals {
public:
    static void Install();
    // Puts back what was there before Install and forgets a noted signal.
    static void Uninstall();
    static bool Installed();
    // The signal noted and not yet taken; 0 when none.
    static int Pending();
    // Pending(), which is cleared.
    static int Take();
    // "SIGTERM", "SIGINT" or the number.
    static const char* Name(int signal);
};

}  // namespace Platform

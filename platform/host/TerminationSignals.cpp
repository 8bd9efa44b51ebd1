/*
 * Turns SIGINT and SIGTERM into a number that ordinary code polls. Install swaps in a handler that
 * only stores the signal, Pending and Take read it outside the handler, and Uninstall restores the
 * saved actions.
 */
#include "platform/host/TerminationSignals.h"

#include <SDL2/SDL_hints.h>
#include <signal.h>

#include <cstdio>

namespace Platform {
namespace {

volatile sig_atomic_t pending = 0;
bool installed = false;
struct sigaction previousInt, previousTerm;

extern "C" void Note(int signal) { pending = signal; }

}  // namespace

void TerminationSignals::Install() {
    // A second pass would save Note as the previous action, and Uninstall could no longer restore
    // the original.
    if (installed) return;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action = {};
    action.sa_handler = Note;
    sigemptyset(&action.sa_mask);
    // Once noted, the signal is back to its default: a second one ends a run that does not stop.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, &previousInt);
    sigaction(SIGTERM, &action, &previousTerm);
    installed = true;
}

void TerminationSignals::Uninstall() {
    if (!installed) return;
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
    installed = false;
    pending = 0;
}

bool TerminationSignals::Installed() { return installed; }

int TerminationSignals::Pending() { return pending; }

int TerminationSignals::Take() {
    int s = pending;
    pending = 0;
    return s;
}

const char* TerminationSignals::Name(int signal) {
    switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    default: {
        // The buffer is shared: the next call for another unnamed signal overwrites the text
        // returned earlier.
        static char text[16];
        std::snprintf(text, sizeof text, "signal %d", signal);
        return text;
    }
    }
}

}  // namespace Platform

/*
 * Passes the command line to RunProgram and returns its exit code.
 */
#include "app/ProgramMain.h"

int main(int argc, char** argv) { return ZellApp::RunProgram(argc, argv); }

// The game program of the Documents tests on two file systems: the shipped program, its file system calls seen
// first by FileSystems.cpp, which lets the environment put folders on file systems of their own. The shipped program
// holds none of this.
#include "app/ProgramMain.h"

int main(int argc, char** argv) { return ZellApp::RunProgram(argc, argv); }

#pragma once
// The program: reads the host options, sets up the device stand-in and runs the game (or, with --demo, the
// framework and engine demo) on the main run loop. The shipped program is this alone; a program of the tests may
// fill the game's seams (the match maker's link factory) before it runs.
namespace ZellApp {

int RunProgram(int argc, char** argv);

}  // namespace ZellApp

#pragma once
// Runs one shell fuzz input: the whole program on the headless backend, from InitInstance to
// "E&xit", with the input's steps given as user input one at a time, each when the program
// waits for input (so steps also reach the About box's modal loop). Before every step the
// desktop's invariants are checked, at most one About box may be open, and a pointer move or
// left release over the view must have reached the desktop with the view's coordinates
// (unless a button pressed outside the view, on the menu bar say, still holds the pointer); at the end the
// keys are let go and Alt+X must end the program. A broken rule aborts with a message. A press of a button
// that is already down is preceded by its release, as a real mouse would have it.

#include "fuzz/ShellInput.h"

namespace kesta {

void RunShellInput(const ShellFuzzInput& input);

} // namespace kesta

#pragma once
// Runs one desktop fuzz input as the shell would: the first "new" creates the desktop on a
// screen surface; new is EV_NEWWINDOW then EV_PAINT, close EV_CLOSE then EV_PAINT, paint sets
// the pointer to (0, 0), down / move / up set it to their point, event sends its raw code.
// After every HandleEvent the desktop is compared with the reference model and its invariants
// are checked; the first broken one is reported on standard error and the process aborts.

#include "fuzz/DesktopInput.h"

namespace kesta {

// Most windows an input may hold; further "new" commands are skipped so runs stay short.
inline constexpr std::size_t kFuzzMaxWindows = 64;

void RunDesktopInput(const DesktopFuzzInput& input);

} // namespace kesta

#pragma once
// A display for the benchmarks that need one: the one in DISPLAY, or else an Xvfb of 3840 x 2160
// started for this process and ended with it.

#include <string>

namespace kesta::bench {

// True when DISPLAY names a display, starting Xvfb first when it is unset. On false, *why says
// what is missing.
bool EnsureDisplay(std::string* why);

} // namespace kesta::bench

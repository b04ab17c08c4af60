#pragma once
// The invariants the desktop and its windows keep between calls, whoever drives them: the
// dispatcher is idle, the stack holds each open controller and window once, every state is a
// valid code, a dragged window has its button held, sizes respect the minimum, and what was
// fixed at creation has stayed.

#include <string>

class CDesktop;

namespace kesta {

// An empty string, or the first broken invariant.
std::string DesktopFault(const CDesktop& desktop);

} // namespace kesta

#pragma once
// What the frame looks like with standard settings, as a user sees it on the screen.

#include "tests/e2e/XSession.h"

namespace e2e {

// The menu bar along the frame's top edge; the frame's client area starts below it.
inline constexpr int kMenuBarHeight = 19;
// The view's sunken edge; the pointer is reported relative to the area inside it.
inline constexpr int kEdge = 2;
// The system window colour, in which the view erases its background.
inline constexpr Rgb kViewBackground = MakeRgb(255, 255, 255);
// The menu bar's face.
inline constexpr Rgb kMenuBarFace = MakeRgb(192, 192, 192);

} // namespace e2e

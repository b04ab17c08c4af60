#pragma once
// The non-client frame of a window: the widths around its client area, the caption and its
// close box (geometry and painting), and the mouse on them: a press and release on the close
// box closes the window, a press on the caption moves the window with the pointer.

#include "platform/user/Windows.h"

namespace afx {

// Metrics with standard settings.
inline constexpr int kMenuBarHeight = 19;
inline constexpr int kCaptionHeight = 18;
inline constexpr int kDialogFrame = 3;
inline constexpr int kBorder = 1;
inline constexpr int kClientEdge = 2;

CRect InsetsFor(DWORD style, DWORD exStyle, bool hasMenu);
CRect Insets(HWND h);         // non-client widths: left, top, right, bottom
CRect CaptionRect(HWND top);  // window coordinates, close box included; empty without a caption
CRect CloseBoxRect(HWND top); // window coordinates; empty without WS_SYSMENU and a caption
void PaintNonClient(HWND h);
void PaintCloseBoxPushed(HWND top, bool pushed);

// The frame's stage of mouse translation: true when the close box or the caption took the
// event (top-level pixel coordinates p).
bool FrameMouse(HWND top, const kesta::BackendEvent& ev, CPoint p);
void FrameFocusLost(HWND top); // a drag ends: the release may go to whatever took the focus
void FrameForget(HWND h);      // h is being destroyed
void FrameReset();

} // namespace afx

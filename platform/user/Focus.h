#pragma once
// Keyboard focus, activation and mouse capture. The active window is the top-level the user
// works in; the focus window, inside it, receives the keyboard. Activating a top-level gives it
// the focus, which a frame hands on to its view and a dialog to its first control. A window
// holding the capture (the dialog controls only) gets every mouse event of its top-level.

#include "platform/user/Windows.h"

namespace afx {

void FocusReset();
HWND Focus();
HWND Active();
HWND Capture();
void SetCapture(HWND h); // null releases it
void SetFocus(HWND h);
void SetActive(HWND top);
void Enable(HWND h, bool enable);
void OnBackendFocus(HWND top, bool gained);
void FocusForget(HWND h); // h and its subtree are being destroyed

} // namespace afx

#pragma once
// The two kinds of dialog control: statics (text that wraps at word boundaries, or an icon) and
// push buttons (pressed look while the left button or Space holds them, a dotted focus
// rectangle, a black frame when default; a click sends WM_COMMAND with the button's id).

#include "platform/user/Windows.h"

struct IconResource;

namespace afx {

struct ControlState {
    bool isButton = false;
    bool isDefault = false;
    bool pressed = false;  // button: drawn pushed in
    bool tracking = false; // button: the left button went down on it
    bool spaceDown = false;
    UINT iconID = 0; // static icon
};

LRESULT StaticProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ButtonProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam);
// Whether a push button acts on the key message (Space); false for any other window.
bool ButtonTakesKey(HWND h, UINT message, WPARAM key);
void DrawIcon(HWND top, const IconResource* icon, int size, CPoint at, const CRect& clip);

} // namespace afx

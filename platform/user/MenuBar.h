#pragma once
// The menu bar of a frame: command items side by side along the top of the window, each with
// its mnemonic underlined. The item under the pointer is highlighted; a press and release on an
// item chooses it; Alt with a mnemonic chooses from the keyboard; F10 or a lone Alt puts the
// bar under keyboard control, where Left and Right move, Enter chooses and Esc leaves.
// Choosing posts WM_COMMAND with the item's command number to the frame.

#include <vector>

#include "platform/user/Windows.h"

namespace afx {

struct MenuBarState {
    HMENU menu = nullptr;
    std::vector<CRect> items; // item rectangles, window coordinates
    int hot = -1;             // item under the pointer or chosen by the keyboard; -1: none
    bool keyboard = false;    // under keyboard control (F10, a lone Alt)
    bool tracking = false;    // the left button went down on an item and is still held
};

void MenuReset();
void SetAltAlone(bool alone); // Alt went down and nothing else happened since
void MenuBarLayout(HWND top);
void MenuBarPaint(HWND top);
int MenuBarHit(HWND top, CPoint windowPoint);
bool MenuBarMouse(HWND top, const kesta::BackendEvent& ev, CPoint windowPoint);
// The keyboard on the bar: true when the bar takes the key. With `act` false nothing changes:
// the answer says whether the bar would act on the key now (the browser's keys go by it).
bool MenuBarKey(HWND top, const kesta::BackendEvent& ev, bool act = true);
bool MenuBarSysKey(HWND top, UINT message, WPARAM key, bool act = true);
void MenuBarCancel(HWND top);
void MenuBarPointerLeft(HWND top); // the pointer left the window: no item stays lit under it

} // namespace afx

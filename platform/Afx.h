#pragma once
// platform/: our application framework, in place of the one the shell was written for. Two
// layers, each calling only downwards:
//
//   platform/*.h, *.cpp   the classes: CWinApp (WinApp.h: the application object and the
//                         message loop), CWnd (Wnd.h), CFrameWnd, CDialog, CPaintDC, and the
//                         message maps of CmdTarget.h. The shell (app/) derives from these.
//   platform/user/        the window system below them (library kesta_user): windows and their
//                         tree, the message queue and input, focus and capture, paint and device
//                         contexts, the non-client frame, the menu bar, the dialog controls and
//                         drawing, each room with its state in its own .cpp. Start at
//                         user/System.h, which lists the rooms.
//   Backend.h             the small interface to the real window system (platform/sdl/, or
//                         platform/headless/ for tests), which user/ alone calls.
//   WinDef.h, Keys.h,     the vocabulary both layers share: handles, messages, styles, key codes,
//   Resources.h           the resource tables and their look-ups.
//
// user/ includes only user/, Backend.h, WinDef.h, Keys.h, Resources.h and surface/ (its include
// root holds nothing else); it reaches a window's object only through the hooks the classes hand
// to afx::SystemInit, and learns the main window from the message loop.

#include "platform/CmdTarget.h"
#include "platform/Dialog.h"
#include "platform/FrameWnd.h"
#include "platform/PaintDC.h"
#include "platform/Resources.h"
#include "platform/WinApp.h"
#include "platform/WinDef.h"
#include "platform/Wnd.h"

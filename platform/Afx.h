#pragma once
// platform/: our application framework, in place of the one the shell was written for.
//
// The shell (app/) derives its classes from CWinApp, CFrameWnd, CWnd and CDialog and routes
// messages to its handlers through message maps. Start reading at WinApp.h (the application
// object and the message loop), then Wnd.h and CmdTarget.h (windows and message maps). Below
// the classes, User.h is the window system itself: window records, the message queue, paint,
// focus, the menu bar and the dialog controls. It reaches the real window system only through
// the small backend interface of Backend.h (platform/sdl/, or platform/headless/ for tests).

#include "platform/CmdTarget.h"
#include "platform/Dialog.h"
#include "platform/FrameWnd.h"
#include "platform/PaintDC.h"
#include "platform/Resources.h"
#include "platform/WinApp.h"
#include "platform/WinDef.h"
#include "platform/Wnd.h"

#pragma once
// app/: the shell that hosts the emulated desktop in one real window.
//
// CEmulatorApp is the application object: InitInstance creates and shows the main frame.
// CMainFrame (MainFrame.h) owns the child view CDesktopView (DesktopView.h) and, from the first
// "&New window" on, the desktop; it turns commands and Ctrl+F4 into desktop events, and the
// view hands it its paint and mouse messages. CAboutDialog is the About box; the resources
// are typed data in Resources.cpp.

#include "platform/Afx.h"

class CEmulatorApp : public CWinApp {
public:
    CEmulatorApp();
    ~CEmulatorApp() override;

    DECLARE_MESSAGE_MAP()

public:
    BOOL InitInstance() override;

protected:
    afx_msg void OnAppAbout();
};

#include "app/EmulatorApp.h"

#include "app/AboutDialog.h"
#include "app/MainFrame.h"
#include "app/Resource.h"

BEGIN_MESSAGE_MAP(CEmulatorApp, CWinApp)
    ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
END_MESSAGE_MAP()

// No application name: it is taken from string 57344.
CEmulatorApp::CEmulatorApp() = default;

CEmulatorApp::~CEmulatorApp() = default;

BOOL CEmulatorApp::InitInstance()
{
    SetRegistryKey("Local AppWizard-Generated Applications");

    CMainFrame* pFrame = new CMainFrame;
    m_pMainWnd = pFrame;
    // A frame whose creation failed has deleted itself and asked the loop to end; it must not
    // be touched again.
    if (!pFrame->LoadFrame(IDR_MAINFRAME, 0, nullptr, nullptr))
        return FALSE;

    pFrame->ShowWindow(SW_SHOWMAXIMIZED);
    pFrame->UpdateWindow();
    return TRUE;
}

void CEmulatorApp::OnAppAbout()
{
    CAboutDialog aboutDlg;
    aboutDlg.DoModal();
}

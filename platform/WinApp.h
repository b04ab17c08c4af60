#pragma once
// CWinApp: the application object. Exactly one exists; the program constructs it before the
// framework starts (AfxWinInit), the framework calls InitInstance and then runs the message
// loop (Run) until the main window has been destroyed.

#include <functional>
#include <memory>
#include <string>

#include "platform/CmdTarget.h"

class CWnd;
struct ResourceSet;
namespace kesta {
class IBackend;
}

class CWinApp : public CCmdTarget {
public:
    // The application's name is taken from string AFX_IDS_APP_TITLE when none is given.
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance();
    virtual int Run();
    virtual int ExitInstance();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // One message taken and dispatched; FALSE once WM_QUIT has been taken.
    virtual BOOL PumpMessage();

    // Names the settings location. There is no settings store: the name is only kept.
    void SetRegistryKey(LPCTSTR lpszRegistryKey);

    CWnd* m_pMainWnd = nullptr;
    std::string m_pszAppName;
    std::string m_pszRegistryKey;

protected:
    afx_msg void OnAppExit();

    DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();

// Start and end of the framework: the backend and resources it runs on. The backend and the
// resource set must outlive AfxWinTerm.
BOOL AfxWinInit(kesta::IBackend* pBackend, const ResourceSet* pResources);
void AfxWinTerm();
// The whole run of a program: AfxWinInit, InitInstance, Run, AfxWinTerm. Returns the exit
// code: the one of WM_QUIT, or 1 when start-up failed.
int AfxWinMain(kesta::IBackend* pBackend, const ResourceSet* pResources);

void AfxPostQuitMessage(int nExitCode);
// For tests: dispatches messages until none is left and nothing needs painting. FALSE once
// WM_QUIT has been taken (the exit code in *pExitCode when given).
BOOL AfxPumpUntilIdle(int* pExitCode = nullptr);

// Called once when drawing could not get the pixels it needed (the size of the image that went
// without); the message loop then ends with exit code 1 and shows nothing more.
void AfxSetDrawingLostHandler(std::function<void(int width, int height)> handler);

// The scale the next AfxWinInit starts the window system with: 1 (the default) to 4 screen
// pixels to a desktop pixel in each direction (see Scale.h for how the program chooses it), or
// 0 for the window system's own output scale, followed whenever it changes (the browser's).
void AfxSetScale(int nScale);

// Called each time the message loop has nothing left to do and is about to wait for input (in a
// modal loop too): what the program holds back until then (a recording) is written out there.
void AfxSetIdleHook(std::function<void()> hook);

// For tests: called with every message a window receives, before it is handled.
void AfxSetMessageSpy(std::function<void(const MSG&)> spy);

// Whether the message loop has taken WM_QUIT (a nested modal loop passes it on).
bool AfxQuitTaken();

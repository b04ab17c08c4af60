/*
 * Runs a program on the window system in namespace afx, from start-up through the message loop to
 * shut-down. The application object registers itself when constructed, so it must exist before
 * AfxWinMain, which otherwise returns 1. Each turn of the loop takes one message, offers it to
 * PreTranslateMessage, dispatches it if nobody claimed it, and then presents what was drawn.
 * PumpMessage returns FALSE both for WM_QUIT and when no message can be had; g_quitTaken tells the
 * two apart.
 */
#include "platform/WinApp.h"

#include <cstdio>
#include <utility>

#include "platform/Resources.h"
#include "platform/Wnd.h"
#include "platform/user/Paint.h"
#include "platform/user/Queue.h"
#include "platform/user/System.h"
#include "platform/user/Windows.h"

namespace {
CWinApp* g_pApp = nullptr;
// Set when the loop takes WM_QUIT and cleared by the next successful AfxWinInit, so it can still
// be read after the loop has ended.
bool g_quitTaken = false;
int g_scale = 1; // for the next AfxWinInit
} // namespace

void AfxSetScale(int nScale) { g_scale = nScale; }

void AfxSetDrawingLostHandler(std::function<void(int width, int height)> handler)
{
    afx::SetDrawingLostHandler(std::move(handler));
}

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
    ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR lpszAppName)
{
    if (lpszAppName)
        m_pszAppName = lpszAppName;
    g_pApp = this;
}

CWinApp::~CWinApp()
{
    // An object that a later one has replaced must not clear the newer registration.
    if (g_pApp == this)
        g_pApp = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::Run()
{
    while (PumpMessage()) {}
    return ExitInstance();
}

// Gives 0 when the window system is not up.
int CWinApp::ExitInstance() { return afx::Ready() ? afx::ExitCode() : 0; }

BOOL CWinApp::PreTranslateMessage(MSG* pMsg)
{
    // From the window the message is for up through its parents, up to its top-level window.
    for (HWND h = pMsg->hwnd; afx::IsWindow(h); h = h->parent)
        if (CWnd* pWnd = CWnd::FromHandle(h); pWnd && pWnd->PreTranslateMessage(pMsg))
            return TRUE;
    return FALSE;
}

BOOL CWinApp::PumpMessage()
{
    if (!afx::Ready())
        return FALSE;
    // The window system closes the main window when the session ends.
    afx::SetMainWindow(m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr);
    MSG msg;
    if (!afx::GetMessage(&msg))
        return FALSE;
    if (msg.message == WM_QUIT) {
        // Stored because Run returns what ExitInstance reads back, not the message's own value.
        afx::SetExitCode(static_cast<int>(msg.wParam));
        g_quitTaken = true;
        return FALSE;
    }
    if (!PreTranslateMessage(&msg))
        afx::Dispatch(msg);
    // What the message drew or copied into a window is on screen once it has been handled.
    afx::PresentPending();
    return TRUE;
}

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey)
{
    // A std::string cannot be assigned a null pointer, so null becomes an empty name.
    m_pszRegistryKey = lpszRegistryKey ? lpszRegistryKey : "";
}

void CWinApp::OnAppExit()
{
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
}

CWinApp* AfxGetApp() { return g_pApp; }
CWnd* AfxGetMainWnd() { return g_pApp ? g_pApp->m_pMainWnd : nullptr; }

void AfxPostQuitMessage(int nExitCode)
{
    if (!afx::Ready())
        return;
    // Once a picture has been lost the run has failed, however it ends.
    afx::PostQuit(afx::DrawingLost() ? 1 : nExitCode);
}

bool AfxQuitTaken() { return g_quitTaken; }

void AfxSetIdleHook(std::function<void()> hook) { afx::SetIdleHook(std::move(hook)); }

void AfxSetMessageSpy(std::function<void(const MSG&)> spy)
{
    if (afx::Ready())
        afx::SetMessageSpy(std::move(spy));
}

LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, int nBackground, HICON hIcon)
{
    if (!afx::Ready())
        return nullptr;
    char name[96];
    // The name is built from the attributes, so equal arguments give an equal name.
    std::snprintf(name, sizeof name, "Afx:%x:%p:%d:%p", nClassStyle, static_cast<const void*>(hCursor),
                  nBackground, static_cast<const void*>(hIcon));
    WNDCLASS wc;
    wc.style = nClassStyle;
    wc.hCursor = hCursor;
    wc.hbrBackground = nBackground;
    wc.hIcon = hIcon;
    // Returns the name held by the registered class, as the local buffer ends with this call.
    return afx::RegisterClass(wc, name, nullptr)->name.c_str();
}

BOOL AfxWinInit(kesta::IBackend* pBackend, const ResourceSet* pResources)
{
    afx::ObjectHooks hooks;
    hooks.windowProc = AfxWndProc;
    hooks.attach = [](CWnd* pWnd, HWND h) { pWnd->m_hWnd = h; };
    if (!afx::SystemInit(pBackend, pResources, hooks, g_scale))
        return FALSE;
    g_quitTaken = false;

    // The framework's own window classes, beside the system's.
    WNDCLASS wnd;
    wnd.style = CS_DBLCLKS;
    wnd.hCursor = LoadCursor(nullptr, IDC_ARROW);
    afx::RegisterClass(wnd, "AfxWnd", nullptr);
    WNDCLASS frame = wnd;
    frame.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    frame.hbrBackground = COLOR_WINDOW + 1;
    afx::RegisterClass(frame, "AfxFrameOrView", nullptr);

    // The title can be looked up only now that the resources are in place; a name given to the
    // constructor is kept.
    if (g_pApp && g_pApp->m_pszAppName.empty())
        if (const char* title = AfxFindString(AFX_IDS_APP_TITLE))
            g_pApp->m_pszAppName = title;
    return TRUE;
}

void AfxWinTerm() { afx::SystemTerm(); }

int AfxWinMain(kesta::IBackend* pBackend, const ResourceSet* pResources)
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr || !AfxWinInit(pBackend, pResources))
        return 1;
    // Stays 1 when InitInstance fails: ExitInstance still runs, but its result is dropped.
    int code = 1;
    if (app->InitInstance())
        code = app->Run();
    else
        app->ExitInstance();
    AfxWinTerm();
    return code;
}

BOOL AfxPumpUntilIdle(int* pExitCode)
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr || !afx::Ready())
        return FALSE;
    // Ends without WM_QUIT only if the backend's WaitEvent returns false when no event is left;
    // one that blocks there would hold this call.
    while (app->PumpMessage()) {}
    if (g_quitTaken) {
        if (pExitCode)
            *pExitCode = afx::ExitCode();
        return FALSE;
    }
    return TRUE;
}

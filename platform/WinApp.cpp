#include "platform/WinApp.h"

#include <cstdio>

#include "platform/Resources.h"
#include "platform/User.h"
#include "platform/Wnd.h"
#include "surface/DC.h"

namespace {
CWinApp* g_pApp = nullptr;
std::unique_ptr<afx::State> g_state;
bool g_quitTaken = false;
std::function<void(int, int)> g_drawingLost;
bool g_drawingLostSeen = false;
} // namespace

namespace afx {
State& S() { return *g_state; }
bool Ready() { return g_state != nullptr; }

bool DrawingLost()
{
    State& s = S();
    const CStorageFailures failures = GetStorageFailures();
    if (failures.count != s.storageFailures) {
        s.storageFailures = failures.count;
        if (!g_drawingLostSeen) {
            g_drawingLostSeen = true;
            if (g_drawingLost)
                g_drawingLost(failures.width, failures.height);
            else
                std::fprintf(stderr, "no memory for the pixels of a %dx%d image\n", failures.width,
                    failures.height);
        }
        AfxPostQuitMessage(1);
    }
    return g_drawingLostSeen;
}
} // namespace afx

void AfxSetDrawingLostHandler(std::function<void(int width, int height)> handler)
{
    g_drawingLost = std::move(handler);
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
    if (g_pApp == this)
        g_pApp = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::Run()
{
    while (PumpMessage()) {
    }
    return ExitInstance();
}

int CWinApp::ExitInstance() { return afx::Ready() ? afx::S().exitCode : 0; }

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
    MSG msg;
    if (!afx::GetMessage(&msg)) {
        afx::S().noMoreInput = true;
        return FALSE;
    }
    if (msg.message == WM_QUIT) {
        afx::S().exitCode = static_cast<int>(msg.wParam);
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
    afx::S().quit = true;
    // Once a picture has been lost the run has failed, however it ends.
    afx::S().exitCode = g_drawingLostSeen ? 1 : nExitCode;
}

bool AfxQuitTaken() { return g_quitTaken; }

void AfxSetMessageSpy(std::function<void(const MSG&)> spy)
{
    if (afx::Ready())
        afx::S().spy = std::move(spy);
}

BOOL AfxWinInit(kesta::IBackend* pBackend, const ResourceSet* pResources)
{
    if (pBackend == nullptr || pResources == nullptr || g_state)
        return FALSE;
    g_state = std::make_unique<afx::State>();
    g_quitTaken = false;
    g_drawingLostSeen = false;
    afx::State& s = *g_state;
    s.storageFailures = GetStorageFailures().count;
    s.backend = pBackend;
    s.resources = pResources;
    s.font = pBackend->OpenFont({"MS Sans Serif", 8, false});
    s.captionFont = pBackend->OpenFont({"MS Sans Serif", 8, true});
    s.dialogFont = s.font;

    WNDCLASS wnd;
    wnd.style = CS_DBLCLKS;
    wnd.hCursor = LoadCursor(nullptr, IDC_ARROW);
    afx::RegisterClass(wnd, "AfxWnd", nullptr);
    WNDCLASS frame = wnd;
    frame.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    frame.hbrBackground = COLOR_WINDOW + 1;
    afx::RegisterClass(frame, "AfxFrameOrView", nullptr);
    WNDCLASS dialog = wnd;
    dialog.hbrBackground = COLOR_BTNFACE + 1;
    afx::RegisterClass(dialog, "#32770", nullptr);
    afx::RegisterClass(dialog, "Static", afx::StaticProc);
    WNDCLASS button = wnd;
    afx::RegisterClass(button, "Button", afx::ButtonProc);

    if (g_pApp && g_pApp->m_pszAppName.empty())
        if (const char* title = AfxFindString(AFX_IDS_APP_TITLE))
            g_pApp->m_pszAppName = title;
    return TRUE;
}

void AfxWinTerm()
{
    if (!g_state)
        return;
    // Windows still open go as on any destruction (a frame deletes its object).
    for (;;) {
        HWND top = nullptr;
        for (const auto& w : g_state->windows)
            if (w->parent == nullptr && !w->destroying)
                top = w.get();
        if (top == nullptr)
            break;
        afx::Destroy(top);
    }
    for (afx::DcRecord& dc : g_state->dcs) {
        CDC surface;
        surface.Attach(dc.hdc);
        surface.DeleteDC();
    }
    g_state.reset();
}

int AfxWinMain(kesta::IBackend* pBackend, const ResourceSet* pResources)
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr || !AfxWinInit(pBackend, pResources))
        return 1;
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
    afx::S().noMoreInput = false;
    while (app->PumpMessage()) {
    }
    if (g_quitTaken) {
        if (pExitCode)
            *pExitCode = afx::S().exitCode;
        return FALSE;
    }
    return TRUE;
}

template <class T>
static const T* FindById(std::span<const T> items, UINT nID)
{
    for (const T& item : items)
        if (item.nID == nID)
            return &item;
    return nullptr;
}

const MenuResource* AfxFindMenu(UINT nID)
{
    return afx::Ready() ? FindById(afx::S().resources->menus, nID) : nullptr;
}

const AcceleratorTable* AfxFindAccelerators(UINT nID)
{
    return afx::Ready() ? FindById(afx::S().resources->accelerators, nID) : nullptr;
}

const char* AfxFindString(UINT nID)
{
    const StringResource* s = afx::Ready() ? FindById(afx::S().resources->strings, nID) : nullptr;
    return s ? s->text : nullptr;
}

const DialogTemplate* AfxFindDialog(UINT nID)
{
    return afx::Ready() ? FindById(afx::S().resources->dialogs, nID) : nullptr;
}

const IconResource* AfxFindIcon(UINT nID)
{
    return afx::Ready() ? FindById(afx::S().resources->icons, nID) : nullptr;
}

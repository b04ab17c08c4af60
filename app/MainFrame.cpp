/*
 * Feeds the desktop from three directions: the view's paint and mouse messages through
 * ForwardEvent, the "&New window" command through OnCmdMsg and the message map, and Ctrl+F4
 * through OnKeyDown. Events are recorded before the desktop handles them. Until OnNewWindow has
 * built the desktop, the other two routes leave it alone and record nothing.
 */
#include "app/MainFrame.h"

#include "app/Recorder.h"
#include "app/Resource.h"
#include "desktop/Desktop.h"
#include "surface/DC.h"
#include "window/Events.h"

IMPLEMENT_DYNAMIC(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_SETFOCUS()
    ON_COMMAND(ID_NEW_WINDOW, OnNewWindow)
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CMainFrame::CMainFrame() : m_pDesktop(nullptr), m_pScreenDC(nullptr) {}

// The device context is given back before the desktop goes: the desktop deletes the wrapper,
// which would delete a handle still inside it.
CMainFrame::~CMainFrame()
{
    if (m_pScreenDC != nullptr)
        ::ReleaseDC(m_hWnd, m_pScreenDC->Detach());
    if (m_pDesktop != nullptr)
        delete m_pDesktop;
    m_pDesktop = nullptr;
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CFrameWnd::PreCreateWindow(cs))
        return FALSE;
    // Assigned, not combined: the caption, border and other styles set by the base class are
    // dropped.
    cs.style = WS_POPUP | WS_MAXIMIZE;
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    cs.lpszClass = AfxRegisterWndClass(0);
    return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The view starts with an empty rectangle; its pane id is the one the frame's layout stretches
    // over the client area.
    if (!m_view.Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), this, AFX_IDW_PANE_FIRST,
                       nullptr))
        return -1;
    return 0;
}

void CMainFrame::OnSetFocus(CWnd* pOldWnd)
{
    (void)pOldWnd;
    // Key-downs go to the window with the focus, so the view must hold it for its OnKeyDown to
    // run.
    m_view.SetFocus();
}

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The view is asked first, but its map holds no command entries, so ID_NEW_WINDOW goes on to
    // the base class and reaches OnNewWindow.
    if (m_view.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CMainFrame::ForwardEvent(int event, int x, int y)
{
    if (m_pDesktop == nullptr)
        return;
    kesta::RecordViewEvent(event, x, y);
    // HandleEvent receives only the event code, so the position must be stored before the call.
    g_mouseX = x;
    g_mouseY = y;
    m_pDesktop->HandleEvent(event);
}

void CMainFrame::OnNewWindow()
{
    if (m_pDesktop == nullptr) {
        m_pScreenDC = new CDC;
        m_pScreenDC->Attach(::GetDC(m_hWnd));
        m_pDesktop = new CDesktop(m_pScreenDC);
    }
    // One "new" line stands for both events below; the paint is not recorded separately.
    kesta::RecordNewWindow();
    m_pDesktop->HandleEvent(EV_NEWWINDOW);
    m_pDesktop->HandleEvent(EV_PAINT);
}

namespace {

// The key that closes the topmost window: F4 while Ctrl is down, Ctrl read when the key-down is
// handled, not when the key was pressed.
bool ClosesTopWindow(UINT nChar) { return nChar == VK_F4 && (::GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0; }

} // namespace

BOOL CMainFrame::TakesKey(const MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && ClosesTopWindow(static_cast<UINT>(pMsg->wParam)))
        return TRUE;
    return CFrameWnd::TakesKey(pMsg);
}

void CMainFrame::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    (void)nRepCnt;
    (void)nFlags;
    if (ClosesTopWindow(nChar) && m_pDesktop != nullptr) {
        kesta::RecordClose();
        m_pDesktop->HandleEvent(EV_CLOSE);
        m_pDesktop->HandleEvent(EV_PAINT);
    }
    // Reached on every path, so a key that closed a window still gets its default handling.
    Default();
}

/*
 * Turns the child window's messages into direct calls on the parent frame. Each handler casts
 * GetParentFrame() without a check, so the view must sit inside a CMainFrame. Pointer positions
 * pass through in the view's own client coordinates.
 */
#include "app/DesktopView.h"

#include "app/MainFrame.h"
#include "window/Events.h"

BEGIN_MESSAGE_MAP(CDesktopView, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CDesktopView::CDesktopView() = default;

CDesktopView::~CDesktopView() = default;

BOOL CDesktopView::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CWnd::PreCreateWindow(cs))
        return FALSE;
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    cs.style &= ~WS_BORDER;
    // The class has no menu or icon of its own. CS_HREDRAW and CS_VREDRAW invalidate the whole
    // view when its size changes.
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW),
                                       COLOR_WINDOW + 1, nullptr);
    return TRUE;
}

// The picture reaches the screen through the frame's own device context, not through dc.
void CDesktopView::OnPaint()
{
    // Its constructor validates the update region; without it WM_PAINT would keep coming back.
    CPaintDC dc(this);
    static_cast<CMainFrame*>(GetParentFrame())->ForwardEvent(EV_PAINT, 0, 0);
}

void CDesktopView::OnLButtonDown(UINT nFlags, CPoint point)
{
    (void)nFlags;
    static_cast<CMainFrame*>(GetParentFrame())->ForwardEvent(EV_LBUTTONDOWN, point.x, point.y);
}

void CDesktopView::OnLButtonUp(UINT nFlags, CPoint point)
{
    (void)nFlags;
    static_cast<CMainFrame*>(GetParentFrame())->ForwardEvent(EV_LBUTTONUP, point.x, point.y);
}

void CDesktopView::OnMouseMove(UINT nFlags, CPoint point)
{
    (void)nFlags;
    static_cast<CMainFrame*>(GetParentFrame())->ForwardEvent(EV_MOUSEMOVE, point.x, point.y);
}

void CDesktopView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    static_cast<CMainFrame*>(GetParentFrame())->OnKeyDown(nChar, nRepCnt, nFlags);
}

/*
 * Connects C++ window objects to the windows of the afx layer. AfxWndProc looks up the object
 * behind a window and enters WindowProc; OnWndMsg tries the message map there, and DefWindowProc
 * takes what is left. Creation gathers its arguments in a CREATESTRUCT, lets PreCreateWindow
 * change it, and attaches the object through afx::Create. Destruction comes back through
 * OnNcDestroy, which cuts the link in both directions and calls PostNcDestroy last, since that
 * call may delete the object. The link is m_hWnd on one side and pWnd on the other, and the two
 * must be cleared together.
 */
#include "platform/Wnd.h"

#include "platform/FrameWnd.h"
#include "platform/WinApp.h"
#include "platform/user/Focus.h"
#include "platform/user/Paint.h"
#include "platform/user/Queue.h"
#include "platform/user/System.h"
#include "platform/user/Windows.h"

namespace {
// Merges several lambdas into one callable by inheriting from each, so that std::visit can pick
// the one matching the type held by a variant.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Lets Overloaded { ... } deduce its base classes from the lambdas, whose types cannot be written
// out.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;
} // namespace

LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)hWnd;
    return pWnd->WindowProc(message, wParam, lParam);
}

LRESULT AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* pWnd = hWnd ? hWnd->pWnd : nullptr; // the window system sends to live windows only
    if (pWnd == nullptr)
        return afx::DefWindowProc(hWnd, message, wParam, lParam);
    return AfxCallWndProc(pWnd, hWnd, message, wParam, lParam);
}

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
    ON_WM_NCDESTROY()
END_MESSAGE_MAP()

CWnd::~CWnd()
{
    if (m_hWnd && afx::IsWindow(m_hWnd)) {
        // Nothing reaches a half-destroyed object: the window goes without it.
        HWND h = m_hWnd;
        // With pWnd null, AfxWndProc sends further messages to the default processing. OnNcDestroy
        // and PostNcDestroy therefore do not run from here, which matters for a class whose
        // PostNcDestroy deletes the object: it would be deleted twice.
        h->pWnd = nullptr;
        m_hWnd = nullptr;
        afx::Destroy(h);
    }
}

// The handle is tested before pWnd is read, so a null handle gives null. A live window without an
// object gives null as well.
CWnd* CWnd::FromHandle(HWND hWnd) { return afx::IsWindow(hWnd) ? hWnd->pWnd : nullptr; }

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, CCreateContext* pContext)
{
    (void)pContext;
    // Edges become a position and a size: a rect of left 10, top 10, right 110, bottom 60 makes a
    // window 100 wide and 50 high at (10, 10).
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    nID);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x,
                    int y, int nWidth, int nHeight, HWND hWndParent, UINT nIDorHMenu, LPVOID lpParam)
{
    CREATESTRUCT cs;
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = dwStyle;
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.nID = nIDorHMenu;
    cs.lpCreateParams = lpParam;
    return CreateFromStruct(cs);
}

// A window that never came to exist still ends its main-window role: the loop is asked to end.
static void ForgetMainWindow(CWnd* pWnd)
{
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == pWnd) {
        app->m_pMainWnd = nullptr;
        AfxPostQuitMessage(0);
    }
}

BOOL CWnd::CreateFromStruct(CREATESTRUCT& cs)
{
    // A refusal here leaves the object as it was: PostNcDestroy does not run, unlike in the
    // failures below.
    if (!afx::Ready() || m_hWnd != nullptr)
        return FALSE;
    // A failed creation ends like a destroyed window: PostNcDestroy runs (a frame deletes
    // itself), so nothing may touch this object once it returns FALSE.
    if (!PreCreateWindow(cs)) {
        // The main-window role is given up first, because PostNcDestroy may delete the object.
        ForgetMainWindow(this);
        PostNcDestroy();
        return FALSE;
    }
    // Tells whether the window got as far as its own destruction during the failed creation. If
    // so, OnNcDestroy has done the cleanup and the object may be deleted; otherwise the same steps
    // are made up for below. The flag lives on the stack so that it can be read without touching
    // the object.
    bool ncDestroyed = false;
    HWND h = afx::Create(cs, this, &ncDestroyed);
    if (h == nullptr) {
        if (!ncDestroyed) {
            m_hWnd = nullptr;
            ForgetMainWindow(this);
            PostNcDestroy();
        }
        return FALSE;
    }
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    if (m_hWnd == nullptr || !afx::IsWindow(m_hWnd))
        return FALSE;
    afx::Destroy(m_hWnd); // may delete this object (frames)
    return TRUE;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // Only a null class name is replaced. An override that changes other fields can call this one
    // to keep the default.
    if (cs.lpszClass == nullptr)
        cs.lpszClass = "AfxWnd";
    return TRUE;
}

BOOL CWnd::PreTranslateMessage(MSG* pMsg)
{
    (void)pMsg;
    return FALSE;
}

BOOL CWnd::TakesKey(const MSG* pMsg)
{
    (void)pMsg;
    return FALSE;
}

BOOL CWnd::ShowWindow(int nCmdShow)
{
    if (!afx::IsWindow(m_hWnd))
        return FALSE;
    const BOOL wasVisible = (m_hWnd->style & WS_VISIBLE) ? TRUE : FALSE;
    // The handle is kept in a local because showing can end the window and this object with it;
    // nothing after the call reads m_hWnd.
    HWND h = m_hWnd;
    if (nCmdShow == SW_HIDE) {
        afx::Show(h, false);
        return wasVisible;
    }
    // The style is set before the window is shown, so that it is already maximized when it
    // appears.
    if (nCmdShow == SW_SHOWMAXIMIZED)
        h->style |= WS_MAXIMIZE;
    afx::Show(h, true);
    // Checked again, as the window may not have survived being shown. Child windows are shown
    // without being activated.
    if (afx::IsWindow(h) && afx::IsTopLevel(h))
        afx::SetActive(h);
    return wasVisible;
}

void CWnd::UpdateWindow() { afx::UpdateNow(m_hWnd); }

CWnd* CWnd::SetFocus()
{
    // Read before the change, since afterwards it would name the new window. It is null when the
    // focused window has no object attached.
    CWnd* old = GetFocus();
    afx::SetFocus(m_hWnd);
    return old;
}

CWnd* CWnd::GetFocus() { return afx::Ready() ? FromHandle(afx::Focus()) : nullptr; }

CWnd* CWnd::SetActiveWindow()
{
    CWnd* old = afx::Ready() ? FromHandle(afx::Active()) : nullptr;
    afx::SetActive(m_hWnd);
    return old;
}

BOOL CWnd::EnableWindow(BOOL bEnable)
{
    if (!afx::IsWindow(m_hWnd))
        return FALSE;
    // The result is the earlier disabled state, not success: enabling a disabled window returns
    // TRUE, enabling an enabled one FALSE.
    const BOOL wasDisabled = (m_hWnd->style & WS_DISABLED) ? TRUE : FALSE;
    afx::Enable(m_hWnd, bEnable != FALSE);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const { return afx::IsWindow(m_hWnd) && !(m_hWnd->style & WS_DISABLED); }

CWnd* CWnd::GetParent() const { return afx::IsWindow(m_hWnd) ? FromHandle(m_hWnd->parent) : nullptr; }

CFrameWnd* CWnd::GetParentFrame() const
{
    // The search starts at the parent, so a frame never finds itself, and it ends at the first
    // ancestor without an attached object.
    for (CWnd* p = GetParent(); p; p = p->GetParent())
        if (p->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
            return static_cast<CFrameWnd*>(p);
    return nullptr;
}

CWnd* CWnd::GetTopLevelParent() const
{
    return afx::IsWindow(m_hWnd) ? FromHandle(afx::TopLevelOf(m_hWnd)) : nullptr;
}

int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
DWORD CWnd::GetStyle() const { return afx::IsWindow(m_hWnd) ? m_hWnd->style : 0; }
DWORD CWnd::GetExStyle() const { return afx::IsWindow(m_hWnd) ? m_hWnd->exStyle : 0; }

HWND GetFocus() { return afx::Ready() && afx::IsWindow(afx::Focus()) ? afx::Focus() : nullptr; }
int GetDlgCtrlID(HWND hWnd) { return afx::IsWindow(hWnd) ? static_cast<int>(hWnd->id) : 0; }

void CWnd::GetClientRect(RECT* lpRect) const
{
    *lpRect = afx::IsWindow(m_hWnd) ? afx::ClientRect(m_hWnd) : CRect();
}

void CWnd::GetWindowRect(RECT* lpRect) const
{
    *lpRect = afx::IsWindow(m_hWnd) ? afx::WindowRectOnScreen(m_hWnd) : CRect();
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    (void)bRepaint;
    // Position and size become edges: (10, 20) with size 100 by 50 gives the rect 10, 20, 110, 70.
    afx::Move(m_hWnd, CRect(x, y, x + nWidth, y + nHeight));
}

void CWnd::Invalidate(BOOL bErase) { afx::Invalidate(m_hWnd, nullptr, bErase != FALSE); }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return afx::Send(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!afx::IsWindow(m_hWnd))
        return FALSE;
    afx::Post(m_hWnd, message, wParam, lParam);
    return TRUE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // The return value of OnWndMsg, not the result, decides whether the default processing runs; a
    // handler that yields 0 still counts as having taken the message.
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Commands bypass the map lookup below and are routed by OnCommand. An unhandled one falls
    // through to the default processing.
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *pResult = 1;
        return TRUE;
    }
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(message, 0);
    if (e == nullptr)
        return FALSE;
    // The type of the member pointer in the entry selects how the parameters are unpacked. Mouse
    // coordinates are signed, so a low word of 0xFFFB arrives as x = -5, while sizes and key data
    // are taken as unsigned words. There is no catch-all lambda: a new pointer type in the variant
    // needs one here, or the visit does not compile.
    const UINT w = static_cast<UINT>(wParam);
    *pResult = std::visit(Overloaded {
                              [](std::monostate) -> LRESULT { return 0; },
                              [this](afx::PmVoid pm) -> LRESULT {
                                  (this->*pm)();
                                  return 0;
                              },
                              [this, w, lParam](afx::PmMouse pm) -> LRESULT {
                                  (this->*pm)(w, CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
                                  return 0;
                              },
                              [this, w, lParam](afx::PmKey pm) -> LRESULT {
                                  (this->*pm)(w, LOWORD(lParam), HIWORD(lParam));
                                  return 0;
                              },
                              [this, lParam](afx::PmCreate pm) -> LRESULT {
                                  // Here the handler's own return value becomes the message
                                  // result; the other kinds of handler yield 0.
                                  return (this->*pm)(reinterpret_cast<LPCREATESTRUCT>(lParam));
                              },
                              [this, wParam](afx::PmWnd pm) -> LRESULT {
                                  (this->*pm)(FromHandle(reinterpret_cast<HWND>(wParam)));
                                  return 0;
                              },
                              [this, w, lParam](afx::PmSize pm) -> LRESULT {
                                  (this->*pm)(w, LOWORD(lParam), HIWORD(lParam));
                                  return 0;
                              },
                          },
                          e->pfn);
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    // The command id is the low word alone: a wParam of 0x00010064 routes command 100.
    return OnCmdMsg(LOWORD(static_cast<LPARAM>(wParam)), CN_COMMAND, nullptr, nullptr);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return afx::DefWindowProc(m_hWnd, message, wParam, lParam);
}

void CWnd::PostNcDestroy() {}

LRESULT CWnd::Default()
{
    // Uses the message as it was received, so changes a handler made to its own parameters have no
    // effect here. The window is checked too, because the handler may already have destroyed it.
    const MSG* msg = afx::Ready() ? afx::CurrentMessage() : nullptr;
    if (msg == nullptr || !afx::IsWindow(m_hWnd))
        return 0;
    return DefWindowProc(msg->message, msg->wParam, msg->lParam);
}

void CWnd::OnNcDestroy()
{
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        AfxPostQuitMessage(0);
    }
    HWND h = m_hWnd;
    if (afx::IsWindow(h))
        h->pWnd = nullptr;
    m_hWnd = nullptr;
    // Must stay last: an override may delete the object, so no member can be used afterwards.
    PostNcDestroy();
}

/*
 * Builds a frame window from resources that share one number, then routes what reaches it:
 * commands go through the window's own handling before the application object's, key presses to
 * the accelerator table, size and focus changes to the pane child. TakesKey and
 * PreTranslateMessage both match through FindAccelerator, so the answer to whether a key is used
 * agrees with its use. The object must come from new, because the end of its window deletes it.
 */
#include "platform/FrameWnd.h"

#include "platform/Resources.h"
#include "platform/WinApp.h"
#include "platform/user/Focus.h"
#include "platform/user/Windows.h"

IMPLEMENT_DYNAMIC(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_CLOSE()
    ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CFrameWnd::~CFrameWnd() = default;

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    const char* text = AfxFindString(nIDResource);
    m_strTitle = text ? text : "";
    // "Editor\nDocument" leaves the title "Editor"; text without a newline is kept whole.
    if (const auto newline = m_strTitle.find('\n'); newline != std::string::npos)
        m_strTitle.resize(newline);
    CREATESTRUCT cs;
    cs.style = dwDefaultStyle;
    // Points into m_strTitle, so the title has to be cut before this and left alone while the
    // window is created.
    cs.lpszName = m_strTitle.c_str();
    cs.hMenu = AfxFindMenu(nIDResource);
    cs.hwndParent = pParentWnd ? pParentWnd->m_hWnd : nullptr;
    cs.lpCreateParams = pContext;
    cs.cx = 640;
    cs.cy = 480;
    if (!CreateFromStruct(cs))
        return FALSE; // this object is gone
    // Loaded last, so until creation has succeeded the table is null and no key matches.
    m_hAccelTable = AfxFindAccelerators(nIDResource);
    return TRUE;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (cs.lpszClass == nullptr)
        cs.lpszClass = "AfxFrameOrView";
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    return TRUE;
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app != nullptr && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::TakesKey(const MSG* pMsg)
{
    return m_hAccelTable != nullptr && FindAccelerator(m_hAccelTable, pMsg) != nullptr;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN)
        return m_hAccelTable != nullptr && TranslateAccelerator(m_hWnd, m_hAccelTable, pMsg);
    return FALSE;
}

void CFrameWnd::RecalcLayout()
{
    if (!afx::IsWindow(m_hWnd))
        return;
    for (HWND child : m_hWnd->children) {
        if (child->id == AFX_IDW_PANE_FIRST) {
            // ClientRect starts at (0, 0), and a child's rectangle is in its parent's client
            // coordinates, so it fits without conversion.
            afx::Move(child, afx::ClientRect(m_hWnd));
            return;
        }
    }
}

void CFrameWnd::PostNcDestroy() { delete this; }

int CFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    (void)lpCreateStruct;
    return 0;
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy)
{
    (void)nType;
    (void)cx;
    (void)cy;
    RecalcLayout();
}

void CFrameWnd::OnClose() { DestroyWindow(); }

void CFrameWnd::OnSetFocus(CWnd* pOldWnd)
{
    (void)pOldWnd;
    if (!afx::IsWindow(m_hWnd))
        return;
    for (HWND child : m_hWnd->children)
        if (child->id == AFX_IDW_PANE_FIRST) {
            // A disabled pane is refused here, and the focus then stays on the frame.
            afx::SetFocus(child);
            return;
        }
}

const ACCEL* FindAccelerator(HACCEL hAccTable, const MSG* pMsg)
{
    if (hAccTable == nullptr || pMsg == nullptr ||
        (pMsg->message != WM_KEYDOWN && pMsg->message != WM_SYSKEYDOWN))
        return nullptr;
    const bool shift = (pMsg->keyState & kesta::MOD_SHIFT) != 0;
    const bool ctrl = (pMsg->keyState & kesta::MOD_CTRL) != 0;
    const bool alt = (pMsg->keyState & kesta::MOD_ALT) != 0;
    // The first matching entry wins. One with FVIRTKEY, FCONTROL and key 'S' matches Ctrl+S but
    // not Ctrl+Shift+S.
    for (const ACCEL& a : hAccTable->entries) {
        if (!(a.fVirt & FVIRTKEY) || a.key != pMsg->wParam)
            continue;
        // Exactly the entry's modifiers are held.
        if (((a.fVirt & FSHIFT) != 0) != shift || ((a.fVirt & FCONTROL) != 0) != ctrl ||
            ((a.fVirt & FALT) != 0) != alt)
            continue;
        return &a;
    }
    return nullptr;
}

int TranslateAccelerator(HWND hWnd, HACCEL hAccTable, const MSG* pMsg)
{
    const ACCEL* a = FindAccelerator(hAccTable, pMsg);
    if (a == nullptr)
        return 0;
    // The result is dropped: a matched key counts as used even when nothing handles its command.
    afx::Send(hWnd, WM_COMMAND, a->cmd, 0);
    return 1;
}

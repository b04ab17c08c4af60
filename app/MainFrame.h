#pragma once
// The main frame: a borderless window covering the work area, with the menu bar and the view.
// It creates the desktop on the first "&New window" and owns it until it is destroyed.

#include "app/DesktopView.h"
#include "platform/Afx.h"

class CDC;
class CDesktop;

class CMainFrame : public CFrameWnd {
    DECLARE_DYNAMIC(CMainFrame)

public:
    CMainFrame();
    ~CMainFrame() override;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    DECLARE_MESSAGE_MAP()

public:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    // Hands a paint or mouse event of the view to the desktop, with the pointer position.
    void ForwardEvent(int event, int x, int y);

    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    // Ctrl+F4 (closing the topmost window) besides the accelerator table's keys, whether or not
    // there is a window to close.
    BOOL TakesKey(const MSG* pMsg) override;

    // For tests: the desktop, null until the first "&New window".
    const CDesktop* Desktop() const { return m_pDesktop; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnNewWindow();

private:
    CDesktop* m_pDesktop;
    CDC* m_pScreenDC;
    CDesktopView m_view;
};

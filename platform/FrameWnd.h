#pragma once
// CFrameWnd: a top-level window with a title, a menu bar and an accelerator table from the
// resources, that keeps its child AFX_IDW_PANE_FIRST filling its client area and deletes its
// own object once its window is gone.

#include <string>

#include "platform/Wnd.h"

struct CCreateContext {};

class CFrameWnd : public CWnd {
    DECLARE_DYNAMIC(CFrameWnd)

public:
    CFrameWnd() = default;
    ~CFrameWnd() override;

    // Creates the frame: title from the first line of string nIDResource, menu nIDResource, then
    // loads accelerator table nIDResource. FALSE when the window could not be created; the
    // frame object has then already been deleted.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd,
                           CCreateContext* pContext);
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL TakesKey(const MSG* pMsg) override; // the keys of its accelerator table
    virtual void RecalcLayout();

    HACCEL m_hAccelTable = nullptr;

protected:
    void PostNcDestroy() override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnClose();
    afx_msg void OnSetFocus(CWnd* pOldWnd);

    DECLARE_MESSAGE_MAP()

private:
    std::string m_strTitle;
};

// Matches a key message against the table; on a match sends WM_COMMAND with the entry's
// command to hWnd and returns nonzero.
int TranslateAccelerator(HWND hWnd, HACCEL hAccTable, const MSG* pMsg);
struct ACCEL;
// The entry of the table that a key message matches, or null.
const ACCEL* FindAccelerator(HACCEL hAccTable, const MSG* pMsg);

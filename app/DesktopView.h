#pragma once
// The child view that fills the frame's client area inside a sunken edge. It draws nothing
// itself: it hands its paint, left-button and pointer-move messages to the frame as desktop
// events, and its key-downs to the frame's OnKeyDown.

#include "platform/Afx.h"

class CDesktopView : public CWnd {
public:
    CDesktopView();
    ~CDesktopView() override;

    DECLARE_MESSAGE_MAP()

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
};

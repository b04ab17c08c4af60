#pragma once
// CPaintDC: the paint context of one WM_PAINT. Construction begins painting (the window's
// invalid area is erased with its class background and marked valid); destruction ends it.

#include "surface/DC.h"
#include "surface/PixelTarget.h"

class CWnd;

class CPaintDC : public CDC {
public:
    // Throws CResourceException when the paint context cannot be created.
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;

    RECT m_rcPaint {}; // the area being painted, client coordinates

private:
    CWnd* m_pWnd;
    CPixelTarget m_target; // the window's client pixels
    CPoint m_origin;       // where they start in the top-level's pixels
};

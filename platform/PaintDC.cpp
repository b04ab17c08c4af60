/*
 * Lets a paint handler draw straight into the part of the top-level's pixels that the window's
 * client area covers. The constructor validates the window and describes that part in m_target
 * before making the device context on it. The destructor shifts the damage recorded there back to
 * top-level coordinates and marks it for the next present.
 */
#include "platform/PaintDC.h"

#include "platform/Wnd.h"
#include "platform/user/Draw.h"
#include "platform/user/Paint.h"
#include "platform/user/System.h"
#include "platform/user/Windows.h"

CPaintDC::CPaintDC(CWnd* pWnd) : m_pWnd(pWnd)
{
    HWND h = pWnd ? pWnd->m_hWnd : nullptr;
    if (afx::IsWindow(h)) {
        m_rcPaint = afx::BeginPaint(h);
        const HWND top = afx::TopLevelOf(h);
        const CRect visible =
            afx::Intersect(afx::VisibleClient(h), CRect(0, 0, top->pixels.width, top->pixels.height));
        if (top->pixels.pixels && !afx::IsEmpty(visible)) {
            // With top 39, left 2 and a pitch of 640 the target starts 39 * 640 + 2 = 24962 pixels
            // in.
            m_target.pixels = top->pixels.pixels +
                static_cast<std::ptrdiff_t>(visible.top) * top->pixels.pitch + visible.left;
            m_target.width = visible.right - visible.left;
            m_target.height = visible.bottom - visible.top;
            m_target.pitch = top->pixels.pitch;
            m_origin = CPoint(visible.left, visible.top);
        }
        afx::Backend().GetDisplaySize(&m_target.screenWidth, &m_target.screenHeight);
    }
    HDC hdc = CreateTargetDC(&m_target);
    if (hdc == nullptr)
        throw CResourceException();
    Attach(hdc);
}

CPaintDC::~CPaintDC()
{
    // Ending the paint: anything drawn through this context is presented with the message.
    HWND h = m_pWnd ? m_pWnd->m_hWnd : nullptr;
    // The window may have been destroyed while it painted, and a paint that drew nothing asks for
    // no present.
    if (afx::IsWindow(h) && m_target.writes + m_target.blits > 0) {
        const HWND top = afx::TopLevelOf(h);
        top->presentPending = true;
        const CDamage& d = m_target.damage;
        const int x = m_origin.x, y = m_origin.y;
        if (d.All())
            afx::MarkProgramDrawn(top, CRect(x, y, x + m_target.width, y + m_target.height), &m_target);
        for (int i = 0; i < d.Count(); ++i)
            afx::MarkProgramDrawn(top,
                                  CRect(x + static_cast<int>(d[i].x0), y + static_cast<int>(d[i].y0),
                                        x + static_cast<int>(d[i].x1), y + static_cast<int>(d[i].y1)),
                                  &m_target);
    }
    // Done in the body because m_target, which the context was made on, is destroyed after it.
    DeleteDC();
}

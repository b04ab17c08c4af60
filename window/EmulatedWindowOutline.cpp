// The dashed outlines that follow the pointer during a drag. Before an outline is drawn, the
// back-buffer block it will cover is saved into m_saveDC; the next track copies it back first,
// so the picture under the outline is never repainted while the pointer moves. The saved block
// starts 2 pixels above and left of the outline and reaches 12 beyond its far edges.

#include "window/EmulatedWindow.h"
#include "window/Events.h"
#include "window/Saturate.h"

// The save image is made anew only when the block changes size (a resize step, or a new drag);
// the steps of a move reuse it, and its storage with it. Every save rewrites the part of it
// that a restore copies back inside the back buffer. A new image stays alive in m_saveDC after
// the local wrapper is gone, and selecting it releases the one before.
void CEmulatedWindow::SaveBackground(int sx, int sy)
{
    const CSurfaceStamp held = m_saveDC.GetImageStamp();
    if (held.where == nullptr || held.width != m_saveWidth || held.height != m_saveHeight) {
        CBitmap image;
        image.CreateCompatibleBitmap(m_pTargetDC, m_saveWidth, m_saveHeight);
        m_saveDC.SelectObject(&image);
    }
    m_saveDC.BitBlt(0, 0, m_saveWidth, m_saveHeight, m_pTargetDC, sx, sy, SRCCOPY);
}

void CEmulatedWindow::RestoreBackground(int sx, int sy)
{
    m_pTargetDC->BitBlt(sx, sy, m_saveWidth, m_saveHeight, &m_saveDC, 0, 0, SRCCOPY);
}

void CEmulatedWindow::BeginMove()
{
    m_saveWidth = Saturate(static_cast<long long>(m_width) + 15);
    m_saveHeight = Saturate(static_cast<long long>(m_titleHeight) + m_height + 15);
    SaveBackground(Saturate(m_x - 2LL), Saturate(m_y - 2LL));
    m_anchorX = g_mouseX;
    m_anchorY = g_mouseY;
    m_saveX = Saturate(m_x - 2LL);
    m_saveY = Saturate(m_y - 2LL);
}

// The outline always has the expanded size, also for a collapsed window.
void CEmulatedWindow::TrackMove()
{
    RestoreBackground(m_saveX, m_saveY);
    const long long ox = static_cast<long long>(m_x) + g_mouseX - m_anchorX;
    const long long oy = static_cast<long long>(m_y) + g_mouseY - m_anchorY;
    const long long right = ox + m_width;
    const long long bottom = oy + m_titleHeight + m_height;
    SaveBackground(Saturate(ox - 2), Saturate(oy - 2));

    CPen pen(PS_DASH, 1, m_frameColor);
    m_pTargetDC->SelectObject(&pen);
    m_pTargetDC->MoveTo(Saturate(ox), Saturate(oy));
    m_pTargetDC->LineTo(Saturate(right), Saturate(oy));
    m_pTargetDC->LineTo(Saturate(right), Saturate(bottom));
    m_pTargetDC->LineTo(Saturate(ox), Saturate(bottom));
    m_pTargetDC->LineTo(Saturate(ox), Saturate(oy));
    m_saveX = Saturate(ox - 2);
    m_saveY = Saturate(oy - 2);
}

void CEmulatedWindow::BeginResize()
{
    m_saveWidth = Saturate(static_cast<long long>(m_width) + 15);
    m_saveHeight = Saturate(static_cast<long long>(m_titleHeight) + m_height + 15);
    SaveBackground(Saturate(m_x - 2LL), Saturate(m_y - 2LL));
}

// A rubber band from the window's top-left corner to the pointer; none while the pointer is
// less than a button to the right or a title bar below that corner.
void CEmulatedWindow::TrackResize()
{
    const int sx = Saturate(m_x - 2LL);
    const int sy = Saturate(m_y - 2LL);
    RestoreBackground(sx, sy);
    const long long dx = static_cast<long long>(g_mouseX) - m_x;
    const long long dy = static_cast<long long>(g_mouseY) - m_y;
    if (dx < m_buttonSize || dy < m_titleHeight)
        return;
    m_saveWidth = Saturate(dx + 15);
    m_saveHeight = Saturate(dy + 15);
    SaveBackground(sx, sy);

    CPen pen(PS_DASH, 1, m_frameColor);
    m_pTargetDC->SelectObject(&pen);
    const int px = g_mouseX, py = g_mouseY;
    m_pTargetDC->MoveTo(m_x, py);
    m_pTargetDC->LineTo(px, py);
    m_pTargetDC->MoveTo(px, m_y);
    m_pTargetDC->LineTo(px, py);
    m_pTargetDC->MoveTo(m_x, m_y);
    m_pTargetDC->LineTo(px, m_y);
    m_pTargetDC->MoveTo(m_x, m_y);
    m_pTargetDC->LineTo(m_x, py);
}

// The window's four appearances: solid fills and one-pixel strokes into the back buffer, at the
// window's current place and size. Expanded windows draw title bar, client area and grip;
// collapsed ones the title bar alone. Nothing outside the window's own pixels is touched.

#include "window/EmulatedWindow.h"
#include "window/Saturate.h"

void CEmulatedWindow::PaintActive() { PaintWindow(m_activeTitleColor, true); }

void CEmulatedWindow::PaintInactive() { PaintWindow(m_inactiveTitleColor, true); }

void CEmulatedWindow::PaintCollapsedActive() { PaintWindow(m_activeTitleColor, false); }

void CEmulatedWindow::PaintCollapsedInactive() { PaintWindow(m_inactiveTitleColor, false); }

// One brush per fill, made just before it and released right after.
void CEmulatedWindow::Fill(int left, int top, int right, int bottom, COLORREF color)
{
    CBrush brush(color);
    const CRect rect(left, top, right, bottom);
    m_pTargetDC->FillRect(&rect, &brush);
}

void CEmulatedWindow::Stroke(int x1, int y1, int x2, int y2)
{
    m_pTargetDC->MoveTo(x1, y1);
    m_pTargetDC->LineTo(x2, y2);
}

// The squares are given right-hand corner first; the fill rule covers the same pixels either
// way round. One glyph pen serves the whole paint and is selected again before each group of
// strokes.
void CEmulatedWindow::PaintWindow(COLORREF titleColor, bool expanded)
{
    const long long x = m_x, y = m_y, w = m_width, h = m_height;
    const long long T = m_titleHeight, B = m_buttonSize, G = m_glyphSize;
    const long long t = (T - B) / 2; // button inset
    const long long v = (B - G) / 2; // glyph inset
    const long long r = x + w;       // right edge
    const long long bottom = y + T + h;
    const auto S = Saturate;

    Fill(S(x), S(y), S(r), S(y + T), m_frameColor);
    Fill(S(x + 2), S(y + 2), S(r - 2), S(y + T - 2), titleColor);
    Fill(S(r - t), S(y + t), S(r - t - B), S(y + t + B), m_buttonColor);

    CPen pen(PS_SOLID, 1, m_glyphColor);
    m_pTargetDC->SelectObject(&pen);
    Stroke(S(r - t - v - G), S(y + t + v + G), S(r - t - v), S(y + t + v));
    Stroke(S(r - t - v - G), S(y + t + v), S(r - t - v), S(y + t + v + G));

    Fill(S(r - 2 * t - B), S(y + t), S(r - 2 * t - 2 * B), S(y + t + B), m_buttonColor);
    m_pTargetDC->SelectObject(&pen);
    Stroke(S(r - 2 * t - B - v - G), S(y + t + v + G), S(r - 2 * t - B - v), S(y + t + v + G));

    if (expanded) {
        Fill(S(x), S(y + T), S(r), S(bottom), m_frameColor);
        Fill(S(x + 2), S(y + T + 2), S(r - 2), S(bottom - 2), m_clientColor);
        Fill(S(r - t), S(bottom - t), S(r - t - B), S(bottom - t - B), m_buttonColor);
        m_pTargetDC->SelectObject(&pen);
        Stroke(S(r - t - B + v), S(bottom - t - v), S(r - t - v), S(bottom - t - B + v));
        Stroke(S(r - t - B + v + G / 2), S(bottom - t - v), S(r - t - v), S(bottom - t - B + v + G / 2));
    }
    // The pen is released here; it stays selected in the target, and nothing relies on that.
}

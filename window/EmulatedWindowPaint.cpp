// The window's four appearances: solid fills and one-pixel strokes into the back buffer, at the
// window's current place and size. Expanded windows draw title bar, client area and grip;
// collapsed ones the title bar alone. Nothing outside the window's own pixels is touched.
//
// Layout lists the fills and strokes of one appearance once; painting draws them, and
// PaintExtent measures them, so that what the desktop expects a paint to touch is what it does.

#include "window/EmulatedWindow.h"
#include "window/Saturate.h"

void CEmulatedWindow::PaintActive() { PaintWindow(m_activeTitleColor, true); }

void CEmulatedWindow::PaintInactive() { PaintWindow(m_inactiveTitleColor, true); }

void CEmulatedWindow::PaintCollapsedActive() { PaintWindow(m_activeTitleColor, false); }

void CEmulatedWindow::PaintCollapsedInactive() { PaintWindow(m_inactiveTitleColor, false); }

// The squares are given right-hand corner first; the fill rule covers the same pixels either
// way round. One glyph pen serves the whole paint and is selected again before each group of
// strokes (Pen). The two frame fills are marked: together they cover the window's whole area.
template <typename Sink>
void CEmulatedWindow::Layout(Sink& sink, COLORREF titleColor, bool expanded) const
{
    const long long x = m_x, y = m_y, w = m_width, h = m_height;
    const long long T = m_titleHeight, B = m_buttonSize, G = m_glyphSize;
    const long long t = (T - B) / 2; // button inset
    const long long v = (B - G) / 2; // glyph inset
    const long long r = x + w;       // right edge
    const long long bottom = y + T + h;
    const auto S = Saturate;

    sink.Fill(S(x), S(y), S(r), S(y + T), m_frameColor, true);
    sink.Fill(S(x + 2), S(y + 2), S(r - 2), S(y + T - 2), titleColor, false);
    sink.Fill(S(r - t), S(y + t), S(r - t - B), S(y + t + B), m_buttonColor, false);

    sink.Pen();
    sink.Stroke(S(r - t - v - G), S(y + t + v + G), S(r - t - v), S(y + t + v));
    sink.Stroke(S(r - t - v - G), S(y + t + v), S(r - t - v), S(y + t + v + G));

    sink.Fill(S(r - 2 * t - B), S(y + t), S(r - 2 * t - 2 * B), S(y + t + B), m_buttonColor, false);
    sink.Pen();
    sink.Stroke(S(r - 2 * t - B - v - G), S(y + t + v + G), S(r - 2 * t - B - v), S(y + t + v + G));

    if (expanded) {
        sink.Fill(S(x), S(y + T), S(r), S(bottom), m_frameColor, true);
        sink.Fill(S(x + 2), S(y + T + 2), S(r - 2), S(bottom - 2), m_clientColor, false);
        sink.Fill(S(r - t), S(bottom - t), S(r - t - B), S(bottom - t - B), m_buttonColor, false);
        sink.Pen();
        sink.Stroke(S(r - t - B + v), S(bottom - t - v), S(r - t - v), S(bottom - t - B + v));
        sink.Stroke(S(r - t - B + v + G / 2), S(bottom - t - v), S(r - t - v), S(bottom - t - B + v + G / 2));
    }
}

namespace {

// Draws a layout into the window's target: one brush per fill, made just before it and
// released right after.
class PaintSink {
public:
    PaintSink(CDC* target, COLORREF glyphColor) : m_target(target), m_pen(PS_SOLID, 1, glyphColor) {}
    void Fill(int left, int top, int right, int bottom, COLORREF color, bool /*frame*/)
    {
        CBrush brush(color);
        const CRect rect(left, top, right, bottom);
        m_target->FillRect(&rect, &brush);
    }
    void Pen() { m_target->SelectObject(&m_pen); }
    void Stroke(int x1, int y1, int x2, int y2)
    {
        m_target->MoveTo(x1, y1);
        m_target->LineTo(x2, y2);
    }

private:
    CDC* m_target;
    CPen m_pen; // released with the sink; it stays selected in the target, and nothing relies on that
};

CDamageRect Union(const CDamageRect& a, const CDamageRect& b)
{
    if (a.Empty())
        return b;
    return b.Empty() ? a : UnionOf(a, b);
}

// Measures a layout: every fill's box and every stroke's end points, and the frame fills.
class ExtentSink {
public:
    void Fill(int left, int top, int right, int bottom, COLORREF /*color*/, bool frame)
    {
        const CDamageRect box = FilledBox(left, top, right, bottom);
        m_extent.bounds = Union(m_extent.bounds, box);
        if (frame)
            m_frames[m_frameCount++ % 2] = box;
    }
    void Pen() {}
    void Stroke(int x1, int y1, int x2, int y2)
    {
        m_extent.bounds = Union(m_extent.bounds,
                                CDamageRect {x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, (x1 < x2 ? x2 : x1) + 1LL,
                                             (y1 < y2 ? y2 : y1) + 1LL});
    }
    // The title frame, and with it the client frame when the two make one box.
    CPaintExtent Result() const
    {
        CPaintExtent extent = m_extent;
        extent.cover = m_frames[0];
        const CDamageRect& below = m_frames[1];
        if (m_frameCount == 2 && !below.Empty() && below.x0 == extent.cover.x0 &&
            below.x1 == extent.cover.x1 && below.y0 == extent.cover.y1)
            extent.cover.y1 = below.y1;
        return extent;
    }

private:
    CPaintExtent m_extent;
    CDamageRect m_frames[2];
    int m_frameCount = 0;
};

} // namespace

void CEmulatedWindow::PaintWindow(COLORREF titleColor, bool expanded)
{
    PaintSink sink(m_pTargetDC, m_glyphColor);
    Layout(sink, titleColor, expanded);
}

// The states and looks of the WE_PAINT rows of the state table (EmulatedWindow.cpp).
CPaintExtent CEmulatedWindow::PaintExtent() const
{
    ExtentSink sink;
    switch (m_state) {
    case WST_INACTIVE: Layout(sink, m_inactiveTitleColor, true); break;
    case WST_ACTIVE: Layout(sink, m_activeTitleColor, true); break;
    case WST_COLLAPSED_INACTIVE: Layout(sink, m_inactiveTitleColor, false); break;
    case WST_COLLAPSED_ACTIVE: Layout(sink, m_activeTitleColor, false); break;
    default: return CPaintExtent {};
    }
    return sink.Result();
}

// The non-client frame: insets, the caption and its close box, and the mouse on them.

#include "platform/user/Frame.h"

#include <algorithm>

#include "platform/user/Draw.h"
#include "platform/user/Focus.h"
#include "platform/user/MenuBar.h"
#include "platform/user/Queue.h"
#include "platform/user/System.h"

namespace afx {

using kesta::BackendEvent;
using kesta::BackendEventType;

namespace {

// Mouse state that lasts from a press to its release. Both window pointers are compared with live
// windows later, so FrameForget has to clear them when a window goes.
struct FrameState {
    HWND closeTracking = nullptr; // the top-level whose close box the left button went down on
    HWND captionDrag = nullptr;   // the top-level being moved by its caption
    CPoint captionGrab;           // where in it (window coordinates) the caption was pressed
};

FrameState g_frame;

} // namespace

void FrameReset() { g_frame = FrameState {}; }

void FrameForget(HWND h)
{
    if (g_frame.closeTracking == h)
        g_frame.closeTracking = nullptr;
    if (g_frame.captionDrag == h)
        g_frame.captionDrag = nullptr;
}

void FrameFocusLost(HWND top)
{
    if (g_frame.captionDrag == top)
        g_frame.captionDrag = nullptr; // the release may go to whatever took the focus
}

// Sums the widths the styles ask for. A caption, a menu bar and a client edge together give 3 + 2
// = 5 on each side and 5 + 18 + 19 = 42 at the top. PaintNonClient must draw to the same widths,
// or the frame and the client area would overlap or leave a gap.
CRect InsetsFor(DWORD style, DWORD exStyle, bool hasMenu)
{
    int edge = 0;
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so a plain non-zero test would
    // also accept a window with just one of them.
    const bool caption = (style & WS_CAPTION) == WS_CAPTION;
    if (caption || (style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        edge = kDialogFrame;
    else if (style & WS_BORDER)
        edge = kBorder;
    if (exStyle & WS_EX_CLIENTEDGE)
        edge += kClientEdge;
    CRect in(edge, edge, edge, edge);
    if (caption)
        in.top += kCaptionHeight;
    if (hasMenu)
        in.top += kMenuBarHeight;
    return in;
}

CRect Insets(HWND h) { return InsetsFor(h->style, h->exStyle, h->menuBar != nullptr); }

// For a window 200 wide this is (3,3,197,21), in coordinates that start at the window's own
// corner.
CRect CaptionRect(HWND top)
{
    if ((top->style & WS_CAPTION) != WS_CAPTION)
        return CRect();
    const int f = kDialogFrame;
    return CRect(f, f, top->rect.right - top->rect.left - f, f + kCaptionHeight);
}

// The box is 16 by 14 with a margin of 2 inside the caption: a window 200 wide gives
// (179,5,195,19). Without a box the rectangle is empty, which Contains never hits and
// PaintCloseBox skips.
CRect CloseBoxRect(HWND top)
{
    if ((top->style & WS_CAPTION) != WS_CAPTION || !(top->style & WS_SYSMENU))
        return CRect();
    const int f = kDialogFrame;
    const int right = top->rect.right - top->rect.left - f - 2;
    return CRect(right - 16, f + 2, right, f + 2 + 14);
}

static void PaintCloseBox(HWND top, const CRect& clip, bool pushed)
{
    const CRect box = CloseBoxRect(top);
    if (IsEmpty(box))
        return;
    // The face is filled first because the cross moves by a pixel between the two looks; without
    // it the old cross would show through.
    Fill(top, box, GetSysColor(COLOR_BTNFACE), clip);
    const CRect inner(box.left + 1, box.top + 1, box.right - 1, box.bottom - 1);
    if (pushed) {
        Edge3D(top, box, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT), clip);
        Edge3D(top, inner, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_3DLIGHT), clip);
    } else {
        Edge3D(top, box, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW), clip);
        Edge3D(top, inner, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_BTNSHADOW), clip);
    }
    // The cross: two diagonals, two pixels thick, 8 x 7 pixels in the middle of the box.
    const int shift = pushed ? 1 : 0;
    // The cross is 8 wide in a box of 16, hence 4 on either side. The strokes start at x0 and x0 +
    // 6, and on row 3 both cover x0 + 3 and x0 + 4, where they meet.
    const int x0 = box.left + 4 + shift;
    const int y0 = box.top + 3 + shift;
    const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
    for (int i = 0; i < 7; ++i) {
        Fill(top, CRect(x0 + i, y0 + i, x0 + i + 2, y0 + i + 1), ink, clip);
        Fill(top, CRect(x0 + 6 - i, y0 + i, x0 + 8 - i, y0 + i + 1), ink, clip);
    }
}

// Paints from the outside in. After each part r shrinks by that part's width, so the next part
// starts where the last one ended. Hidden or dead windows are skipped.
void PaintNonClient(HWND h)
{
    if (!IsWindow(h) || !IsVisibleChain(h))
        return;
    const HWND top = TopLevelOf(h);
    // A child's frame is drawn into the pixels of its top-level, so r starts at the child's origin
    // there.
    const CPoint o = WindowOrigin(h);
    const int w = h->rect.right - h->rect.left;
    const int ht = h->rect.bottom - h->rect.top;
    // A child may not paint over its parent's frame or outside its visible client; a top-level is
    // bounded by its own size.
    const CRect clip = h->parent ? VisibleClient(h->parent) : CRect(0, 0, w, ht);
    CRect r(o.x, o.y, o.x + w, o.y + ht);

    const bool caption = (h->style & WS_CAPTION) == WS_CAPTION;
    if (caption || (h->style & WS_DLGFRAME) || (h->exStyle & WS_EX_DLGMODALFRAME)) {
        // Three nested one-pixel edges make up kDialogFrame, which is 3; changing one means
        // changing the other.
        Edge3D(top, r, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW), clip);
        const CRect r2(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
        Edge3D(top, r2, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW), clip);
        const CRect r3(r2.left + 1, r2.top + 1, r2.right - 1, r2.bottom - 1);
        Edge3D(top, r3, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE), clip);
        r = CRect(r.left + kDialogFrame, r.top + kDialogFrame, r.right - kDialogFrame,
                  r.bottom - kDialogFrame);
    } else if (h->style & WS_BORDER) {
        Edge3D(top, r, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DDKSHADOW), clip);
        r = CRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
    }
    if (caption) {
        const bool active = Active() == h;
        const CRect bar(r.left, r.top, r.right, r.top + kCaptionHeight);
        Fill(top, bar, GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION), clip);
        const int font = CaptionFont();
        // Centres the title vertically: a font 14 high in the 18-pixel caption starts 2 pixels
        // down.
        const int ty = bar.top + (kCaptionHeight - FontHeight(font)) / 2;
        CRect textClip = Intersect(bar, clip);
        // A long title is cut 2 pixels before the close box; without a box it may run to the end
        // of the bar.
        const CRect box = CloseBoxRect(h);
        if (!IsEmpty(box))
            textClip.right = std::min(textClip.right, box.left - 2);
        Text(top, font, h->title.c_str(), bar.left + 3, ty,
             GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT), textClip);
        // Drawn after the bar's fill, which would otherwise cover it.
        PaintCloseBox(h, clip, false);
        r.top += kCaptionHeight;
    }
    if (h->menuBar) {
        MenuBarPaint(h);
        r.top += kMenuBarHeight;
    }
    if (h->exStyle & WS_EX_CLIENTEDGE) {
        // The sunken edge: shadow above and left of highlight, dark shadow inside it.
        Edge3D(top, r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT), clip);
        const CRect r2(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
        // The inner of two one-pixel edges, which together make up kClientEdge.
        Edge3D(top, r2, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT), clip);
    }
}

void PaintCloseBoxPushed(HWND top, bool pushed)
{
    PaintCloseBox(top, CRect(0, 0, top->pixels.width, top->pixels.height), pushed);
}

// The stages go in order: a close box being tracked, a new press on it, a drag under way, a new
// press on the caption. While a tracking or a drag lasts, all mouse events of that window are
// taken, whatever their kind.
bool FrameMouse(HWND top, const BackendEvent& ev, CPoint p)
{
    FrameState& s = g_frame;
    if (s.closeTracking == top) {
        // The box looks pushed only while the pointer is over it, and a release elsewhere closes
        // nothing, so a press can be taken back by moving off the box.
        const bool over = Contains(CloseBoxRect(top), p);
        if (ev.type == BackendEventType::MouseUp && ev.button == kesta::BUTTON_LEFT) {
            s.closeTracking = nullptr;
            PaintCloseBoxPushed(top, false);
            if (over)
                Post(top, WM_SYSCOMMAND, SC_CLOSE, 0);
        } else if (ev.type == BackendEventType::MouseMove) {
            PaintCloseBoxPushed(top, over);
        }
        return true;
    }
    // Has to come before the caption test, because CaptionRect includes the close box and a press
    // on it would otherwise start a drag.
    if (ev.type == BackendEventType::MouseDown && ev.button == kesta::BUTTON_LEFT &&
        Contains(CloseBoxRect(top), p)) {
        s.closeTracking = top;
        PaintCloseBoxPushed(top, true);
        return true;
    }
    // A window with a caption follows the pointer from a press on it to the release. The new
    // place comes from the pointer's screen position, since events queued before a move still
    // carry coordinates from the old one.
    if (s.captionDrag == top) {
        // The release moves the window too, so it ends where the pointer is even if no move event
        // came just before.
        if (ev.type == BackendEventType::MouseMove ||
            (ev.type == BackendEventType::MouseUp && ev.button == kesta::BUTTON_LEFT)) {
            int x = 0, y = 0;
            Backend().GetPointerPosition(&x, &y);
            // Keeps the grabbed point under the pointer: pressed at (50,10) and now at (300,200)
            // on the screen, the window's corner goes to (250,190). Its size stays as it was.
            const int left = x - s.captionGrab.x, topY = y - s.captionGrab.y;
            Move(top,
                 CRect(left, topY, left + top->rect.right - top->rect.left,
                       topY + top->rect.bottom - top->rect.top));
            if (ev.type == BackendEventType::MouseUp)
                s.captionDrag = nullptr;
        }
        return true;
    }
    // A maximized window is not dragged; the press on its caption falls through and returns false.
    if (ev.type == BackendEventType::MouseDown && ev.button == kesta::BUTTON_LEFT &&
        !(top->style & WS_MAXIMIZE) && Contains(CaptionRect(top), p)) {
        if (Active() != top)
            SetActive(top);
        s.captionDrag = top;
        // p is relative to the window's corner, which is what the drag later subtracts from the
        // screen position.
        s.captionGrab = p;
        return true;
    }
    return false;
}

} // namespace afx

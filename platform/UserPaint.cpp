// Invalidation and paint: invalid areas, the paint message generated when nothing else is
// queued, the erase at the start of a paint, the non-client parts, and presenting.

#include <algorithm>
#include <vector>

#include "platform/Resources.h"
#include "platform/User.h"

namespace afx {

// Adds an area, in h's client coordinates, to what h must repaint; null stands for the whole
// client area. The record is one rectangle, so separate areas are merged by Union. skip leaves out
// one direct child and is not passed further down.
void Invalidate(HWND h, const CRect* client, bool erase, HWND skip)
{
    if (!IsWindow(h) || !IsVisibleChain(h))
        return;
    const CRect all = ClientRect(h);
    const CRect r = client ? Intersect(*client, all) : all;
    if (IsEmpty(r))
        return;
    h->invalid = Union(h->invalid, r);
    // The flag only accumulates: a later call with erase false does not cancel an earlier request.
    // BeginPaint clears it.
    h->erase = h->erase || erase;
    // Children are drawn over their parent, so what is invalid of the parent under a child is
    // invalid in the child too.
    for (HWND c : h->children) {
        if (!(c->style & WS_VISIBLE) || c == skip)
            continue;
        // c->rect is in the client coordinates of h, the same as r, so the two can be intersected
        // directly.
        const CRect overlap = Intersect(r, c->rect);
        if (IsEmpty(overlap))
            continue;
        const CRect cin = Insets(c);
        // Moves the overlap into the child's own client coordinates. With the child at (10, 20)
        // and insets of 2, an overlap starting at (15, 30) starts at (3, 8). Parts over the
        // child's border come out negative, and the recursive call clips them away.
        const CRect local = Offset(overlap, -c->rect.left - cin.left, -c->rect.top - cin.top);
        Invalidate(c, &local, erase);
    }
}

// The frame is drawn at once, while the client area is only marked and waits for its paint
// message. Invalidate already reaches the children's client areas; the loop is needed for their
// frames.
void InvalidateFrame(HWND h)
{
    if (!IsWindow(h) || !IsVisibleChain(h))
        return;
    PaintNonClient(h);
    Invalidate(h, nullptr, true);
    for (HWND c : h->children)
        InvalidateFrame(c);
}

// Searches depth first and tests a window before its children, so a parent erases its background
// before the children beneath it paint. A hidden window rules out its whole subtree.
static HWND FindInvalid(HWND h)
{
    if (!(h->style & WS_VISIBLE))
        return nullptr;
    if (!IsEmpty(h->invalid))
        return h;
    for (HWND c : h->children)
        if (HWND found = FindInvalid(c))
            return found;
    return nullptr;
}

// Only looks: the area stays invalid until BeginPaint takes it, so the message loop keeps
// generating WM_PAINT for a window whose handler does not call that.
HWND FindPaintWindow()
{
    for (const auto& w : S().windows)
        if (w->parent == nullptr && !w->destroying)
            if (HWND found = FindInvalid(w.get()))
                return found;
    return nullptr;
}

CRect BeginPaint(HWND h)
{
    if (!IsWindow(h))
        return CRect();
    // The area is taken and cleared before anything is drawn, so whatever is invalidated during
    // the paint is kept for the next one.
    const CRect r = h->invalid;
    h->invalid = CRect();
    // Holds a colour index plus one, so that 0 can mean no background: COLOR_WINDOW + 1 is 6 and
    // is looked up as 5.
    const int background = h->cls->wc.hbrBackground;
    if (h->erase && background > 0 && !IsEmpty(r)) {
        const HWND top = TopLevelOf(h);
        const CPoint o = ClientOrigin(h);
        Fill(top, Offset(r, o.x, o.y), GetSysColor(background - 1), VisibleClient(h));
        // The erase covered the children under it: they paint themselves again.
        for (HWND c : h->children) {
            if (!(c->style & WS_VISIBLE) || IsEmpty(Intersect(r, c->rect)))
                continue;
            // The whole child is renewed even if the erase touched just a corner of it: its frame
            // now, its client area with its own paint message.
            PaintNonClient(c);
            Invalidate(c, nullptr, true);
        }
    }
    // Cleared even when the class has no background, so a request to erase lasts for one paint.
    h->erase = false;
    return r;
}

void UpdateNow(HWND h)
{
    if (!IsWindow(h))
        return;
    // The subtree is listed before any message is sent, because a paint handler may create or
    // destroy windows while child lists are being walked. That is also why each handle is checked
    // again before its turn.
    std::vector<HWND> order;
    std::vector<HWND> stack{h};
    while (!stack.empty()) {
        HWND w = stack.back();
        stack.pop_back();
        order.push_back(w);
        // Pushed in reverse so that they are popped in list order: a window A with children B and
        // C is painted as A, B, C.
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
            stack.push_back(*it);
    }
    // Each window gets at most one paint here; one that stays invalid is painted again later
    // from the message loop.
    for (HWND w : order)
        if (IsWindow(w) && IsVisibleChain(w) && !IsEmpty(w->invalid))
            Send(w, WM_PAINT, 0, 0);
    PresentPending();
}

CRect CaptionRect(HWND top)
{
    // WS_CAPTION is made of the WS_BORDER and WS_DLGFRAME bits, so both must be present; testing
    // for a nonzero result would give a caption to a window with just a border.
    if ((top->style & WS_CAPTION) != WS_CAPTION)
        return CRect();
    const int f = kDialogFrame;
    return CRect(f, f, top->rect.right - top->rect.left - f, f + kCaptionHeight);
}

CRect CloseBoxRect(HWND top)
{
    if ((top->style & WS_CAPTION) != WS_CAPTION || !(top->style & WS_SYSMENU))
        return CRect();
    const int f = kDialogFrame;
    // The box is 16 by 14 pixels, 2 in from the frame. In a window 200 wide, with a frame of 3, it
    // would span 179 to 195 across and 5 to 19 down.
    const int right = top->rect.right - top->rect.left - f - 2;
    return CRect(right - 16, f + 2, right, f + 2 + 14);
}

static void PaintCloseBox(HWND top, const CRect& clip, bool pushed)
{
    const CRect box = CloseBoxRect(top);
    if (IsEmpty(box))
        return;
    Fill(top, box, GetSysColor(COLOR_BTNFACE), clip);
    const CRect inner(box.left + 1, box.top + 1, box.right - 1, box.bottom - 1);
    if (pushed) {
        // Pushed swaps the dark and light sides of both edges, which makes the box look sunken
        // instead of raised.
        Edge3D(top, box, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT), clip);
        Edge3D(top, inner, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_3DLIGHT), clip);
    } else {
        Edge3D(top, box, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW), clip);
        Edge3D(top, inner, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_BTNSHADOW), clip);
    }
    // The cross: two diagonals, two pixels thick, 8 x 7 pixels in the middle of the box.
    const int shift = pushed ? 1 : 0;
    // A pushed cross moves one pixel right and down along with the sunken look.
    const int x0 = box.left + 4 + shift;
    const int y0 = box.top + 3 + shift;
    const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
    // Each row draws one piece of each stroke. Counted from x0, row 0 covers columns 0-1 and 6-7,
    // row 3 covers 3-4 twice, and row 6 is row 0 mirrored.
    for (int i = 0; i < 7; ++i) {
        Fill(top, CRect(x0 + i, y0 + i, x0 + i + 2, y0 + i + 1), ink, clip);
        Fill(top, CRect(x0 + 6 - i, y0 + i, x0 + 8 - i, y0 + i + 1), ink, clip);
    }
}

// Draws directly into the top-level window's pixels, from the outside in. r shrinks after each
// part, so the order of frame, caption, menu bar and client edge decides where each one lands.
void PaintNonClient(HWND h)
{
    if (!IsWindow(h) || !IsVisibleChain(h))
        return;
    const HWND top = TopLevelOf(h);
    const CPoint o = WindowOrigin(h);
    const int w = h->rect.right - h->rect.left;
    const int ht = h->rect.bottom - h->rect.top;
    // A child's frame must not spill over its parent's edges; a top-level window is limited only
    // by its own size.
    const CRect clip = h->parent ? VisibleClient(h->parent) : CRect(0, 0, w, ht);
    CRect r(o.x, o.y, o.x + w, o.y + ht);

    const bool caption = (h->style & WS_CAPTION) == WS_CAPTION;
    // Tested before WS_BORDER, whose bit is part of WS_CAPTION; the other way round, a captioned
    // window would get the thin border.
    if (caption || (h->style & WS_DLGFRAME) || (h->exStyle & WS_EX_DLGMODALFRAME)) {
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
        const bool active = S().active == h;
        const CRect bar(r.left, r.top, r.right, r.top + kCaptionHeight);
        Fill(top, bar, GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION), clip);
        const int font = S().captionFont;
        const int ty = bar.top + (kCaptionHeight - FontHeight(font)) / 2;
        CRect textClip = Intersect(bar, clip);
        const CRect box = CloseBoxRect(h);
        // A long title stops two pixels short of the close box; without a box it may use the full
        // bar.
        if (!IsEmpty(box))
            textClip.right = std::min(textClip.right, box.left - 2);
        Text(top, font, h->title.c_str(), bar.left + 3, ty,
             GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT), textClip);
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
        Edge3D(top, r2, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT), clip);
    }
}

// Called from mouse handling, outside any paint, so the clip is the whole pixel buffer. The change
// reaches the screen with the next PresentPending.
void PaintCloseBoxPushed(HWND top, bool pushed)
{
    PaintCloseBox(top, CRect(0, 0, top->pixels.width, top->pixels.height), pushed);
}

// Points every device context of this top-level window at its part of the window's pixels. The
// targets hold raw pointers, so they must be refreshed when the buffer or the layout changes.
void RefreshTargets(HWND top)
{
    int sw = 0;
    int sh = 0;
    S().backend->GetDisplaySize(&sw, &sh);
    for (DcRecord& dc : S().dcs) {
        if (dc.hwnd == nullptr || TopLevelOf(dc.hwnd) != top)
            continue;
        const CPoint o = ClientOrigin(dc.hwnd);
        const CRect client = ClientRect(dc.hwnd);
        // Limited to what the buffer holds from the origin on: a client area 300 wide at x 50 in a
        // buffer 320 wide gets 270.
        const int w = std::min(client.right, top->pixels.width - o.x);
        const int ht = std::min(client.bottom, top->pixels.height - o.y);
        CPixelTarget& t = dc.target;
        t.screenWidth = sw;
        t.screenHeight = sh;
        // An origin left of or above the buffer would put the pointer outside it, so such a target
        // gets no pixels and size zero.
        if (top->pixels.pixels == nullptr || w <= 0 || ht <= 0 || o.x < 0 || o.y < 0) {
            t.pixels = nullptr;
            t.width = t.height = t.pitch = 0;
            continue;
        }
        // The pitch counts pixels, not bytes: origin (4, 2) with a pitch of 100 is 204 pixels in.
        // The cast widens the product before it can overflow an int.
        t.pixels = top->pixels.pixels + static_cast<std::ptrdiff_t>(o.y) * top->pixels.pitch + o.x;
        t.width = w;
        t.height = ht;
        t.pitch = top->pixels.pitch;
    }
}

// Records an area in top-level coordinates for the next present and raises the change count of
// other device contexts it overlaps. The one named by by did the drawing and is passed over; with
// null, none is.
void MarkDrawn(HWND top, const CRect& area, const CPixelTarget* by)
{
    if (IsEmpty(area))
        return;
    top->presentPending = true;
    top->damage.Add(CDamageRect{area.left, area.top, area.right, area.bottom});
    for (DcRecord& dc : S().dcs) {
        if (dc.hwnd == nullptr || &dc.target == by || TopLevelOf(dc.hwnd) != top)
            continue;
        const CPoint o = ClientOrigin(dc.hwnd);
        const CRect r(o.x, o.y, o.x + dc.target.width, o.y + dc.target.height);
        if (!IsEmpty(Intersect(r, area)))
            ++dc.target.changes;
    }
}

void MarkAllDrawn(HWND top)
{
    // presentPending is left alone, so this damage by itself causes no present and waits for the
    // next drawing.
    top->damage.AddAll();
    for (DcRecord& dc : S().dcs)
        if (dc.hwnd != nullptr && TopLevelOf(dc.hwnd) == top)
            ++dc.target.changes;
}

// Each visible top-level drawn on since its last present is presented: the rectangles that the
// drawing covered, or the whole window after a resize or an expose. A present is made even when
// the drawing covered nothing (an empty fill or copy), as one was drawn for.
void PresentPending()
{
    State& s = S();
    for (const auto& w : s.windows) {
        if (w->parent || !w->backendId || w->destroying)
            continue;
        bool changed = w->presentPending;
        for (DcRecord& dc : s.dcs) {
            if (dc.hwnd == nullptr || TopLevelOf(dc.hwnd) != w.get())
                continue;
            // The counters catch drawing that left no damage rectangle behind, such as an empty
            // copy.
            if (dc.target.blits != dc.blits || dc.target.writes != dc.writes)
                changed = true;
            dc.blits = dc.target.blits;
            dc.writes = dc.target.writes;
            // Copied because the target's own record is cleared before the rectangles are passed
            // on.
            const CDamage drawn = dc.target.damage;
            dc.target.damage.Clear();
            const CPoint o = ClientOrigin(dc.hwnd);
            if (drawn.All()) {
                MarkDrawn(w.get(), CRect(o.x, o.y, o.x + dc.target.width, o.y + dc.target.height), &dc.target);
                continue;
            }
            for (int i = 0; i < drawn.Count(); ++i) {
                const CDamageRect& r = drawn[i];
                MarkDrawn(w.get(),
                          CRect(o.x + static_cast<int>(r.x0), o.y + static_cast<int>(r.y0),
                                o.x + static_cast<int>(r.x1), o.y + static_cast<int>(r.y1)),
                          &dc.target);
            }
        }
        // A hidden window keeps its collected damage and presentPending, so the drawing is
        // presented once it is visible.
        if (!(w->style & WS_VISIBLE))
            continue;
        if (changed) {
            const CDamage& d = w->damage;
            if (d.All()) {
                s.backend->Present(w->backendId, nullptr, 0);
            } else {
                // Damage is kept as corners but handed over as position and size: x0 10 and x1 30
                // become x 10, width 20.
                kesta::BackendRect rects[CDamage::kMax];
                int count = 0;
                for (int i = 0; i < d.Count(); ++i)
                    rects[count++] = kesta::BackendRect{static_cast<int>(d[i].x0), static_cast<int>(d[i].y0),
                                                        static_cast<int>(d[i].x1 - d[i].x0),
                                                        static_cast<int>(d[i].y1 - d[i].y0)};
                if (count == 0)
                    rects[count++] = kesta::BackendRect{}; // an empty rectangle: nothing to show
                s.backend->Present(w->backendId, rects, count);
            }
            w->damage.Clear();
        }
        // A resize or an expose that drew nothing yet keeps its whole-window damage for the
        // present that follows the drawing.
        w->presentPending = false;
    }
}

} // namespace afx

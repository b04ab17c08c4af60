// Invalidation and paint: invalid areas, the paint message generated when nothing else is
// queued, the erase at the start of a paint, the device contexts of GetDC, and presenting.

#include "platform/user/Paint.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <list>
#include <vector>

#include "platform/user/Draw.h"
#include "platform/user/Frame.h"
#include "platform/user/Queue.h"
#include "platform/user/Scaled.h"
#include "platform/user/System.h"
#include "surface/DC.h"
#include "surface/PixelTarget.h"

namespace afx {

namespace {

// A device context of a window's client area (GetDC).
struct DcRecord {
    HDC hdc = nullptr;
    HWND hwnd = nullptr;
    CPixelTarget target;
    std::uint64_t blits = 0; // counters at the last present
    std::uint64_t writes = 0;
};

struct PaintState {
    std::list<DcRecord> dcs;
    std::uint64_t storageFailures = 0; // GetStorageFailures().count already answered
    bool drawingLost = false;          // drawing went without pixels; nothing more is shown
};

PaintState g_paint;
std::function<void(int, int)> g_drawingLostHandler; // outlives the system: set before it starts

} // namespace

void Invalidate(HWND h, const CRect* client, bool erase, HWND skip)
{
    if (!IsWindow(h) || !IsVisibleChain(h))
        return;
    const CRect all = ClientRect(h);
    const CRect r = client ? Intersect(*client, all) : all;
    if (IsEmpty(r))
        return;
    h->invalid = Union(h->invalid, r);
    h->erase = h->erase || erase;
    // Children are drawn over their parent, so what is invalid of the parent under a child is
    // invalid in the child too.
    for (HWND c : h->children) {
        if (!(c->style & WS_VISIBLE) || c == skip)
            continue;
        const CRect overlap = Intersect(r, c->rect);
        if (IsEmpty(overlap))
            continue;
        const CRect cin = Insets(c);
        const CRect local = Offset(overlap, -c->rect.left - cin.left, -c->rect.top - cin.top);
        Invalidate(c, &local, erase);
    }
}

void InvalidateFrame(HWND h)
{
    if (!IsWindow(h) || !IsVisibleChain(h))
        return;
    PaintNonClient(h);
    Invalidate(h, nullptr, true);
    for (HWND c : h->children)
        InvalidateFrame(c);
}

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

HWND FindPaintWindow()
{
    for (const auto& w : AllWindows())
        if (w->parent == nullptr && !w->destroying)
            if (HWND found = FindInvalid(w.get()))
                return found;
    return nullptr;
}

CRect BeginPaint(HWND h)
{
    if (!IsWindow(h))
        return CRect();
    const CRect r = h->invalid;
    h->invalid = CRect();
    const int background = h->cls->wc.hbrBackground;
    if (h->erase && background > 0 && !IsEmpty(r)) {
        const HWND top = TopLevelOf(h);
        const CPoint o = ClientOrigin(h);
        Fill(top, Offset(r, o.x, o.y), GetSysColor(background - 1), VisibleClient(h));
        // The erase covered the children under it: they paint themselves again.
        for (HWND c : h->children) {
            if (!(c->style & WS_VISIBLE) || IsEmpty(Intersect(r, c->rect)))
                continue;
            PaintNonClient(c);
            Invalidate(c, nullptr, true);
        }
    }
    h->erase = false;
    return r;
}

void UpdateNow(HWND h)
{
    if (!IsWindow(h))
        return;
    std::vector<HWND> order;
    std::vector<HWND> stack {h};
    while (!stack.empty()) {
        HWND w = stack.back();
        stack.pop_back();
        order.push_back(w);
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

void InvalidateScreenRect(HWND top, const CRect& screen)
{
    if (!IsWindow(top))
        return;
    std::vector<HWND> stack {top};
    while (!stack.empty()) {
        HWND w = stack.back();
        stack.pop_back();
        const CPoint o = ClientOrigin(w);
        CRect local = Offset(screen, -top->rect.left - o.x, -top->rect.top - o.y);
        local = Intersect(local, ClientRect(w));
        if (!IsEmpty(local))
            Invalidate(w, &local, true);
        for (HWND c : w->children)
            stack.push_back(c);
    }
}

void RefreshTargets(HWND top)
{
    int sw = 0;
    int sh = 0;
    Backend().GetDisplaySize(&sw, &sh);
    for (DcRecord& dc : g_paint.dcs) {
        if (dc.hwnd == nullptr || TopLevelOf(dc.hwnd) != top)
            continue;
        const CPoint o = ClientOrigin(dc.hwnd);
        const CRect client = ClientRect(dc.hwnd);
        const int w = std::min(client.right, top->pixels.width - o.x);
        const int ht = std::min(client.bottom, top->pixels.height - o.y);
        CPixelTarget& t = dc.target;
        t.screenWidth = sw;
        t.screenHeight = sh;
        if (top->pixels.pixels == nullptr || w <= 0 || ht <= 0 || o.x < 0 || o.y < 0) {
            t.pixels = nullptr;
            t.width = t.height = t.pitch = 0;
            continue;
        }
        t.pixels = top->pixels.pixels + static_cast<std::ptrdiff_t>(o.y) * top->pixels.pitch + o.x;
        t.width = w;
        t.height = ht;
        t.pitch = top->pixels.pitch;
    }
}

void PaintReset()
{
    g_paint = PaintState {};
    g_paint.storageFailures = GetStorageFailures().count;
}

void SetDrawingLostHandler(std::function<void(int width, int height)> handler)
{
    g_drawingLostHandler = std::move(handler);
}

bool DrawingLost()
{
    PaintState& s = g_paint;
    const CStorageFailures failures = GetStorageFailures();
    if (failures.count != s.storageFailures) {
        s.storageFailures = failures.count;
        if (!s.drawingLost) {
            s.drawingLost = true;
            if (g_drawingLostHandler)
                g_drawingLostHandler(failures.width, failures.height);
            else
                std::fprintf(stderr, "no memory for the pixels of a %dx%d image\n", failures.width,
                             failures.height);
        }
        PostQuit(1);
    }
    return s.drawingLost;
}

void MarkDrawn(HWND top, const CRect& area, const CPixelTarget* by)
{
    if (IsEmpty(area))
        return;
    top->presentPending = true;
    top->damage.Add(CDamageRect {area.left, area.top, area.right, area.bottom});
    for (DcRecord& dc : g_paint.dcs) {
        if (dc.hwnd == nullptr || &dc.target == by || TopLevelOf(dc.hwnd) != top)
            continue;
        const CPoint o = ClientOrigin(dc.hwnd);
        const CRect r(o.x, o.y, o.x + dc.target.width, o.y + dc.target.height);
        if (!IsEmpty(Intersect(r, area)))
            ++dc.target.changes;
    }
}

void MarkProgramDrawn(HWND top, const CRect& area, const CPixelTarget* by)
{
    if (ScaledBackend* scaled = Scaled(); scaled && !IsEmpty(area))
        scaled->ScaleUp(top->backendId,
                        {area.left, area.top, area.right - area.left, area.bottom - area.top});
    MarkDrawn(top, area, by);
}

void TakeDrawn(HWND top)
{
    for (DcRecord& dc : g_paint.dcs) {
        if (dc.hwnd == nullptr || TopLevelOf(dc.hwnd) != top)
            continue;
        const CDamage drawn = dc.target.damage;
        if (!drawn.All() && drawn.Count() == 0)
            continue;
        dc.target.damage.Clear();
        const CPoint o = ClientOrigin(dc.hwnd);
        if (drawn.All()) {
            MarkProgramDrawn(top, CRect(o.x, o.y, o.x + dc.target.width, o.y + dc.target.height), &dc.target);
            continue;
        }
        for (int i = 0; i < drawn.Count(); ++i) {
            const CDamageRect& r = drawn[i];
            MarkProgramDrawn(top,
                             CRect(o.x + static_cast<int>(r.x0), o.y + static_cast<int>(r.y0),
                                   o.x + static_cast<int>(r.x1), o.y + static_cast<int>(r.y1)),
                             &dc.target);
        }
    }
}

void MarkAllDrawn(HWND top)
{
    top->damage.AddAll();
    for (DcRecord& dc : g_paint.dcs)
        if (dc.hwnd != nullptr && TopLevelOf(dc.hwnd) == top)
            ++dc.target.changes;
}

// Each visible top-level drawn on since its last present is presented: the rectangles that the
// drawing covered, or the whole window after a resize or an expose. A present is made even when
// the drawing covered nothing (an empty fill or copy), as one was drawn for.
void PresentPending()
{
    PaintState& s = g_paint;
    // A picture with drawing missing is never shown: the program ends instead.
    if (DrawingLost())
        return;
    for (const auto& w : AllWindows()) {
        if (w->parent || !w->backendId || w->destroying)
            continue;
        bool changed = w->presentPending;
        for (DcRecord& dc : s.dcs) {
            if (dc.hwnd == nullptr || TopLevelOf(dc.hwnd) != w.get())
                continue;
            if (dc.target.blits != dc.blits || dc.target.writes != dc.writes)
                changed = true;
            dc.blits = dc.target.blits;
            dc.writes = dc.target.writes;
        }
        TakeDrawn(w.get());
        if (!(w->style & WS_VISIBLE))
            continue;
        if (changed) {
            const CDamage& d = w->damage;
            if (d.All()) {
                Backend().Present(w->backendId, nullptr, 0);
            } else {
                kesta::BackendRect rects[CDamage::kMax];
                int count = 0;
                for (int i = 0; i < d.Count(); ++i)
                    rects[count++] = kesta::BackendRect {static_cast<int>(d[i].x0), static_cast<int>(d[i].y0),
                                                         static_cast<int>(d[i].x1 - d[i].x0),
                                                         static_cast<int>(d[i].y1 - d[i].y0)};
                if (count == 0)
                    rects[count++] = kesta::BackendRect {}; // an empty rectangle: nothing to show
                Backend().Present(w->backendId, rects, count);
            }
            w->damage.Clear();
        }
        // A resize or an expose that drew nothing yet keeps its whole-window damage for the
        // present that follows the drawing.
        w->presentPending = false;
    }
}

void DcsForget(HWND h)
{
    for (DcRecord& dc : g_paint.dcs) {
        if (dc.hwnd && IsInSubtree(dc.hwnd, h)) {
            dc.hwnd = nullptr;
            dc.target.pixels = nullptr;
            dc.target.width = dc.target.height = dc.target.pitch = 0;
        }
    }
}

void DcsTerm()
{
    for (DcRecord& dc : g_paint.dcs) {
        CDC surface;
        surface.Attach(dc.hdc);
        surface.DeleteDC();
    }
    g_paint = PaintState {};
}

} // namespace afx

HDC GetDC(HWND hWnd)
{
    if (!afx::IsWindow(hWnd))
        return nullptr;
    afx::DcRecord& dc = afx::g_paint.dcs.emplace_back();
    dc.hwnd = hWnd;
    afx::RefreshTargets(afx::TopLevelOf(hWnd));
    dc.hdc = CreateTargetDC(&dc.target);
    if (dc.hdc == nullptr) {
        afx::g_paint.dcs.pop_back();
        return nullptr;
    }
    return dc.hdc;
}

int ReleaseDC(HWND hWnd, HDC hDC)
{
    (void)hWnd; // the window may already be gone; the context is found by itself
    if (!afx::Ready() || hDC == nullptr)
        return 0;
    auto& dcs = afx::g_paint.dcs;
    for (auto it = dcs.begin(); it != dcs.end(); ++it) {
        if (it->hdc != hDC)
            continue;
        CDC surface;
        surface.Attach(hDC);
        surface.DeleteDC();
        dcs.erase(it);
        return 1;
    }
    return 0;
}

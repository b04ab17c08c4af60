#include "desktop/Desktop.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>

#include "surface/DC.h"
#include "window/EmulatedWindow.h"
#include "window/RepaintRequest.h"
#include "window/WindowController.h"

void DesktopHandleEvent(CDesktop* pDesktop, int event) { pDesktop->HandleEvent(event); }

// The back buffer is made compatible with the screen, not with the new memory surface, so it
// has the screen's pixel format; it has the size of the whole screen, and grows when the screen
// does (GrowBackBuffer), never shrinks.
CDesktop::CDesktop(CDC* pScreenDC) : m_current(m_windows.end()), m_pScreenDC(pScreenDC)
{
    m_pMemDC = new CDC;
    m_pMemDC->CreateCompatibleDC(pScreenDC);
    const int width = pScreenDC->GetDeviceCaps(HORZRES);
    const int height = pScreenDC->GetDeviceCaps(VERTRES);
    CBitmap image;
    if (image.CreateCompatibleBitmap(pScreenDC, width, height)) {
        m_backWidth = width;
        m_backHeight = height;
    }
    // The surface keeps the image alive while it is selected; it goes with m_pMemDC.
    m_pOldBitmap = m_pMemDC->SelectObject(&image);
}

// The windows keep drawing through m_pMemDC, so the surface stays and only its image changes.
void CDesktop::GrowBackBuffer(int width, int height)
{
    CBitmap image;
    CDC grown;
    if (!image.CreateCompatibleBitmap(m_pScreenDC, width, height) || !grown.CreateCompatibleDC(m_pScreenDC))
        return;
    grown.SelectObject(&image);
    CBrush background;
    const CRect everything(0, 0, width, height);
    grown.FillRect(&everything, &background);
    grown.BitBlt(0, 0, m_backWidth, m_backHeight, m_pMemDC, 0, 0, SRCCOPY);
    // The old image is given back at once rather than kept as the displaced one.
    if (CBitmap* old = m_pMemDC->SelectObject(&image))
        old->DeleteObject();
    m_backWidth = width;
    m_backHeight = height;
}

CDesktop::~CDesktop()
{
    for (CWindowController* controller : m_windows)
        delete controller;
    delete m_pScreenDC; // the frame has already taken its handle out
    delete m_pMemDC;
    m_windows.clear();
}

// Runs the dispatcher until it is idle again. Each pass performs one transition; entering a new
// state runs its entry action. A window's repaint request re-enters this function from inside an
// entry action and leaves m_state at DS_IDLE, which ends the outer call too.
void CDesktop::HandleEvent(int event)
{
    for (;;) {
        const int passState = m_state;
        switch (m_state) {
        case DS_IDLE:
            if (event == EV_PAINT) {
                RepaintAll();
                m_state = DS_IDLE;
            } else if (event == EV_NEWWINDOW) {
                AddWindow();
                m_state = DS_CREATED;
            } else if (m_windows.empty()) {
                m_state = DS_IDLE;
            } else if (event == EV_LBUTTONDOWN) {
                m_current = m_windows.begin();
                m_state = DS_TESTTOP;
            } else if (event == EV_CLOSE || event == EV_MOUSEMOVE || event == EV_LBUTTONUP) {
                m_current = m_windows.begin();
                m_state = DS_DELIVER;
            }
            break;
        case DS_TESTTOP:
            if (HitCurrent()) {
                m_state = DS_DELIVER;
            } else {
                TouchFront();
                (*m_current)->HandleEvent(EV_DEACTIVATE);
                m_state = DS_SEARCH;
            }
            break;
        case DS_SEARCH:
            if (HitCurrent()) {
                BringToFront();
                m_state = DS_DELIVER;
            } else if (std::next(m_current) != m_windows.end()) {
                ++m_current;
            } else {
                m_state = DS_IDLE;
            }
            break;
        case DS_DELIVER:
            if ((*m_current)->m_pWindow->m_state == WST_CLOSED) {
                Forget(*m_current);
                delete *m_current;
                m_windows.erase(m_current);
                m_current = m_windows.end();
                RepaintAll();
                m_state = DS_IDLE;
            } else {
                m_state = DS_SETTLE;
            }
            break;
        case DS_CREATED: m_state = DS_IDLE; break;
        case DS_SETTLE:
            if (event == EV_PAINT)
                RepaintAll();
            m_state = DS_IDLE;
            break;
        default: m_state = DS_IDLE; break;
        }

        if (m_state != passState) {
            if (m_state == DS_DELIVER) {
                TouchFront();
                (*m_current)->HandleEvent(event);
                Present();
            } else if (m_state == DS_CREATED) {
                TouchFront();
                (*m_current)->HandleEvent(EV_NEWWINDOW);
            }
        }
        if (m_state == DS_IDLE)
            return;
    }
}

// The desktop hands events to the windows in the stack, and only through them do windows change:
// a window it hands one to, and every window above a place in the stack that changes, may now
// paint differently. Places count from the bottom, so a window added on top moves none.
void CDesktop::Touch(std::size_t fromBottom) { m_stale = std::min(m_stale, fromBottom); }

void CDesktop::TouchFront()
{
    if (!m_windows.empty())
        Touch(m_windows.size() - 1);
}

void CDesktop::WindowsChanged() { m_stale = 0; }

// A window about to be deleted keeps its record, so that the next repaint clears what it
// painted, but no longer names it.
void CDesktop::Forget(const CWindowController* controller)
{
    TouchFront();
    for (std::size_t i = std::min(m_stale, m_painted.size()); i < m_painted.size(); ++i) {
        if (m_painted[i].controller == controller)
            m_painted[i].controller = nullptr;
    }
}

void CDesktop::AddWindow()
{
    auto* controller = new CWindowController(m_pMemDC, this);
    if (!m_windows.empty()) {
        TouchFront();
        m_windows.front()->HandleEvent(EV_DEACTIVATE);
    }
    m_windows.push_front(controller);
    TouchFront();
    controller->HandleEvent(EV_NEWWINDOW);
    m_current = m_windows.begin();
}

void CDesktop::BringToFront()
{
    Touch(m_windows.size() - 1 - static_cast<std::size_t>(std::distance(m_windows.begin(), m_current)));
    CWindowController* controller = *m_current;
    m_windows.erase(m_current);
    m_windows.push_front(controller);
    m_current = m_windows.begin();
}

// Expanded windows at rest answer over their whole area, right column and bottom row included;
// any other window only over its title bar.
bool CDesktop::HitCurrent()
{
    const CEmulatedWindow& w = *(*m_current)->m_pWindow;
    const long long px = g_mouseX, py = g_mouseY;
    const long long x = w.m_x, y = w.m_y;
    const long long top = y + w.m_titleHeight;
    const bool expanded = w.m_state == WST_INACTIVE || w.m_state == WST_ACTIVE;
    return x <= px && px <= x + w.m_width && y <= py && py <= top + w.m_height && (expanded || py < top);
}

// Repaints the back buffer and presents it. The picture is always what clearing the whole buffer
// and painting every window bottom to top gives; when the desktop knows what the buffer holds,
// it clears and paints only where that picture may differ from it (RepaintRegion).
void CDesktop::RepaintAll()
{
    m_repainting = true;
    if (!RepaintRegion())
        RepaintEverything();
    m_drawnOutside.Clear();
    Present();
    m_repainting = false;
}

CDesktop::PaintKey CDesktop::KeyOf(const CWindowController* controller)
{
    const CEmulatedWindow& w = *controller->m_pWindow;
    return PaintKey {w.m_x,
                     w.m_y,
                     w.m_width,
                     w.m_height,
                     w.m_titleHeight,
                     w.m_buttonSize,
                     w.m_glyphSize,
                     w.m_state,
                     controller->m_state,
                     {w.m_activeTitleColor, w.m_inactiveTitleColor, w.m_frameColor, w.m_buttonColor,
                      w.m_glyphColor, w.m_clientColor}};
}

// A rectangle that holds the whole back buffer: the one clears have always used, widened to a
// buffer that has grown beyond it.
CRect CDesktop::WholeBackBuffer() const
{
    constexpr int kReach = 10000;
    const CSurfaceStamp image = m_pMemDC->GetImageStamp();
    const auto reach = [](std::int64_t size) {
        return static_cast<int>(std::min<std::int64_t>(std::max<std::int64_t>(kReach, size), INT_MAX));
    };
    return CRect(-kReach, -kReach, reach(std::max<std::int64_t>(image.width, m_backWidth)),
                 reach(std::max<std::int64_t>(image.height, m_backHeight)));
}

// The fill uses a brush object without a handle, so the back buffer's own brush, white, clears it.
void CDesktop::RepaintEverything()
{
    CBrush background;
    const CRect everything = WholeBackBuffer();
    m_pMemDC->FillRect(&everything, &background);
    m_next.clear();
    for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it) {
        (*it)->HandleEvent(EV_PAINT);
        const CPaintExtent extent = (*it)->PaintExtent();
        m_next.push_back(Painted {*it, KeyOf(*it), extent.bounds, extent.cover});
    }
    std::swap(m_painted, m_next);
    m_stale = m_painted.size();
    m_knownImage = m_pMemDC->GetImageStamp();
    m_known = m_knownImage.where != nullptr;
}

namespace {

CDamageRect Intersection(const CDamageRect& a, const CDamageRect& b)
{
    return CDamageRect {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
                        std::min(a.y1, b.y1)};
}

bool Contains(const CDamageRect& outer, const CDamageRect& inner)
{
    return !outer.Empty() && outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && inner.x1 <= outer.x1 &&
        inner.y1 <= outer.y1;
}

bool Meets(const CDamageRect& a, const CDamageRect& b) { return !Intersection(a, b).Empty(); }

} // namespace

// The region that may differ from a full repaint: what was drawn outside repaints, and the old
// and new extents of every window whose paint would change: created, closed, moved in the
// stack, or with any of its geometry, colours or states changed. The stack is matched against
// the last repaint's records bottom to top; a record that does not match the next window is a
// window closed or raised since, and a window left without a record is new or raised. The
// windows matched keep their order, so outside the region the picture stays as it was.
// False when the buffer's content is not known: a first repaint, or a new back buffer.
bool CDesktop::RepaintRegion()
{
    const CSurfaceStamp image = m_pMemDC->GetImageStamp();
    if (!m_regionRepaints || !m_known || image.where == nullptr || !(image == m_knownImage))
        return false;
    // Only the buffer's own pixels matter; window extents may reach far beyond it.
    const CDamageRect limits {0, 0, image.width, image.height};
    CDamage region = m_drawnOutside;
    const auto add = [&](const CDamageRect& r) { region.Add(Intersection(r, limits)); };
    const CDamage drawn = m_pMemDC->GetDamage();
    if (region.All() || drawn.All())
        return false;
    for (int i = 0; i < drawn.Count(); ++i)
        region.Add(drawn[i]);

    // Below the lowest place touched since the last repaint the stack stands as it was, and its
    // records hold. The windows from there up are matched against the records from there up.
    const std::size_t kept = std::min({m_stale, m_painted.size(), m_windows.size()});
    m_above.clear();
    for (auto top = m_windows.begin(); m_above.size() < m_windows.size() - kept; ++top)
        m_above.push_back(*top);
    m_next.assign(m_painted.begin() + static_cast<std::ptrdiff_t>(kept), m_painted.end());
    m_painted.resize(kept);
    std::size_t old = 0;
    for (auto it = m_above.rbegin(); it != m_above.rend(); ++it) {
        CWindowController* controller = *it;
        while (old < m_next.size() && m_next[old].controller != controller)
            add(m_next[old++].bounds);
        const PaintKey key = KeyOf(controller);
        if (old < m_next.size()) {
            const Painted& was = m_next[old++];
            if (was.key == key) {
                m_painted.push_back(was);
                continue;
            }
            add(was.bounds);
        }
        const CPaintExtent extent = controller->PaintExtent();
        m_painted.push_back(Painted {controller, key, extent.bounds, extent.cover});
        add(extent.bounds);
    }
    for (; old < m_next.size(); ++old)
        add(m_next[old].bounds);

    for (int i = 0; i < region.Count(); ++i) {
        const CDamageRect box = Intersection(region[i], limits);
        if (!box.Empty())
            PaintBox(box, 0, 0, m_painted.size());
    }
    m_stale = m_painted.size();
    return true;
}

// Clears and paints `box` as a whole repaint would leave it. The windows that may show there
// are those whose extent meets it, down to the topmost one that covers it wholly, below which
// nothing shows. The candidates are, top first, m_meeting[from, to) (the windows found to meet
// the box this one was split from) and then the records below place `below`, not yet looked at.
// Where many windows meet a box and none covers it, its halves are painted one by one instead:
// a smaller box is more often covered by one window. The search stops as soon as it finds that
// many, so a box that no window covers costs a walk of the windows near it, not of the stack.
void CDesktop::PaintBox(const CDamageRect& box, std::size_t from, std::size_t to, std::size_t below)
{
    constexpr std::size_t kManyWindows = 4;
    constexpr std::int64_t kSmallestSplit = 32;
    const std::size_t begin = m_meeting.size();
    const std::int64_t width = box.x1 - box.x0, height = box.y1 - box.y0;
    const bool splittable = width > kSmallestSplit || height > kSmallestSplit;
    bool covered = false;
    // True when the search can stop: the box is covered, or met by enough windows to be split.
    const auto consider = [&](std::size_t k) {
        const Painted& painted = m_painted[k];
        if (!Meets(painted.bounds, box))
            return false;
        m_meeting.push_back(k);
        covered = Contains(painted.cover, box);
        return covered || (splittable && m_meeting.size() - begin > kManyWindows);
    };
    bool stopped = false;
    for (std::size_t i = from; i < to && !stopped; ++i)
        stopped = consider(m_meeting[i]);
    while (!stopped && below > 0)
        stopped = consider(--below);
    const std::size_t end = m_meeting.size();
    if (!covered && end - begin > kManyWindows && splittable) {
        CDamageRect first = box, second = box;
        if (width >= height)
            first.x1 = second.x0 = box.x0 + width / 2;
        else
            first.y1 = second.y0 = box.y0 + height / 2;
        PaintBox(first, begin, end, below);
        PaintBox(second, begin, end, below);
    } else {
        CBrush background;
        const CRect everything = WholeBackBuffer();
        m_pMemDC->SetClipBox(box);
        if (!covered)
            m_pMemDC->FillRect(&everything, &background);
        for (std::size_t i = end; i-- > begin;)
            m_painted[m_meeting[i]].controller->HandleEvent(EV_PAINT);
        m_pMemDC->ClearClipBox();
    }
    m_meeting.resize(begin);
}

// The screen's size is asked at every presentation; the copy reads nothing beyond the back buffer.
// When the screen still holds the last presented picture (same pixels, same size, nothing else
// drew into it) only the back buffer's damage since then is copied, in one block copy of a few
// rectangles; otherwise the whole back buffer. Either way the screen then shows the back buffer.
void CDesktop::Present()
{
    const int width = m_pScreenDC->GetDeviceCaps(HORZRES);
    const int height = m_pScreenDC->GetDeviceCaps(VERTRES);
    if (width > m_backWidth || height > m_backHeight)
        GrowBackBuffer(std::max(width, m_backWidth), std::max(height, m_backHeight));
    const CSurfaceStamp before = m_pScreenDC->GetStamp();
    const bool kept = m_presentDamage && m_presented && before.where != nullptr &&
        before == m_presentedStamp && width == m_presentedWidth && height == m_presentedHeight;
    if (kept)
        m_pScreenDC->BitBltRects(m_pMemDC->GetDamage(), width, height, m_pMemDC);
    else
        m_pScreenDC->BitBlt(0, 0, width, height, m_pMemDC, 0, 0, SRCCOPY);
    if (!m_repainting) {
        const CDamage drawn = m_pMemDC->GetDamage();
        if (drawn.All())
            m_drawnOutside.AddAll();
        for (int i = 0; i < drawn.Count(); ++i)
            m_drawnOutside.Add(drawn[i]);
    }
    m_pMemDC->ClearDamage();
    m_presentedStamp = m_pScreenDC->GetStamp();
    m_presented = m_presentedStamp.where != nullptr;
    m_presentedWidth = width;
    m_presentedHeight = height;
    if (m_presentObserver)
        m_presentObserver();
}

// The model works from the documented tables alone (dispatcher roads, hit areas, press zones,
// window transitions, commits), in 64-bit arithmetic, and shares no code with the desktop.

#include "fuzz/DesktopModel.h"

#include <algorithm>
#include <climits>

#include "window/Events.h"
#include "window/WindowStates.h"

namespace kesta {

namespace {

// A window's height does not count the title strip, so its full extent is kTitle + height.
constexpr long long kTitle = 22, kButton = 16, kInset = 3;

// False for the moving and resizing states as well as the collapsed ones, so a window being
// dragged is hit only by its title.
bool Expanded(const ModelWindow& w) { return w.state == WST_INACTIVE || w.state == WST_ACTIVE; }

// Both ends are included: a window at x 0 with width 200 is hit from 0 through 200.
bool Within(long long v, long long lo, long long hi) { return lo <= v && v <= hi; }

int Clamp(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

// The desktop's hit area: the whole window at rest, else the title bar only.
bool Hit(const ModelWindow& w, long long px, long long py)
{
    return Within(px, w.x, static_cast<long long>(w.x) + w.width) &&
        Within(py, w.y, static_cast<long long>(w.y) + kTitle + w.height) &&
        (Expanded(w) || py < w.y + kTitle);
}

enum class PointerZone { None, Close, Toggle, Title, Grip, Client };

// For a window at (0, 0) of 200 x 150, close spans x 181..197 and toggle 162..178, both at y
// 3..19, and the grip spans x 181..197, y 153..169. The buttons lie inside the title strip and the
// grip inside the client area, so each has to be tested before the zone around it.
PointerZone Zone(const ModelWindow& w, long long px, long long py)
{
    const long long x = w.x, y = w.y, right = x + w.width, bottom = y + kTitle + w.height;
    if (!Within(px, x, right) || !Within(py, y, bottom))
        return PointerZone::None;
    const bool buttonRow = Within(py, y + kInset, y + kInset + kButton);
    if (buttonRow && Within(px, right - kButton - kInset, right - kInset))
        return PointerZone::Close;
    if (buttonRow && Within(px, right - 2 * kButton - 2 * kInset, right - kButton - 2 * kInset))
        return PointerZone::Toggle;
    if (py < y + kTitle)
        return PointerZone::Title;
    if (!Expanded(w))
        return PointerZone::None;
    if (Within(px, right - kButton - kInset, right - kInset) &&
        Within(py, bottom - kButton - kInset, bottom - kInset))
        return PointerZone::Grip;
    return PointerZone::Client;
}

} // namespace

void DesktopModel::Deactivate(std::size_t i)
{
    ModelWindow& w = m_windows[i];
    // A window whose button is held keeps its state, so a move or resize in progress can still be
    // finished by Release.
    if (w.ctl != CTL_IDLE)
        return;
    if (w.state == WST_ACTIVE)
        w.state = WST_INACTIVE;
    else if (w.state == WST_COLLAPSED_ACTIVE)
        w.state = WST_COLLAPSED_INACTIVE;
}

int DesktopModel::Apply(int event, int px, int py)
{
    switch (event) {
    case EV_PAINT: return 1;
    case EV_NEWWINDOW:
        if (!m_windows.empty())
            Deactivate(0);
        m_windows.push_back(ModelWindow {nullptr, CTL_IDLE, WST_ACTIVE, 0, 0, 200, 150, 0, 0});
        // Brings the appended window to the front and keeps the order of the rest: A, B, N becomes
        // N, A, B.
        std::rotate(m_windows.rbegin(), m_windows.rbegin() + 1, m_windows.rend());
        return 1; // the new window's repaint request; the second EV_NEWWINDOW is ignored
    case EV_CLOSE:
        if (m_windows.empty())
            return 0;
        if (m_windows[0].ctl != CTL_IDLE)
            return 1; // a held button keeps the window
        // The next window becomes the top one but keeps its state; closing does not activate it.
        m_windows.erase(m_windows.begin());
        return 2;
    case EV_LBUTTONDOWN: return m_windows.empty() ? 0 : Press(px, py);
    case EV_MOUSEMOVE: return m_windows.empty() ? 0 : 1; // a track moves nothing
    case EV_LBUTTONUP: return m_windows.empty() ? 0 : Release(px, py);
    default: return 0;
    }
}

// Needs a non-empty stack, which Apply ensures. A press that misses the top window deactivates it
// even when no other window is hit.
int DesktopModel::Press(int px, int py)
{
    std::size_t hit = 0;
    if (!Hit(m_windows[0], px, py)) {
        Deactivate(0);
        hit = 1;
        while (hit < m_windows.size() && !Hit(m_windows[hit], px, py))
            ++hit;
        if (hit == m_windows.size())
            return 0;
    }
    // Raises the hit window and shifts those above it down by one: A, B, C with hit 2 becomes C,
    // A, B. With hit 0 nothing changes.
    std::rotate(m_windows.begin(), m_windows.begin() + static_cast<std::ptrdiff_t>(hit),
                m_windows.begin() + static_cast<std::ptrdiff_t>(hit) + 1);
    ModelWindow& w = m_windows[0];
    if (w.ctl != CTL_IDLE)
        return 1; // a second press while the button is held is ignored
    w.ctl = CTL_PRESSED;
    const int entry = w.state;
    switch (Zone(w, px, py)) {
    // Erasing invalidates w, so this case returns at once.
    case PointerZone::Close: m_windows.erase(m_windows.begin()); return 2;
    case PointerZone::Toggle: w.state = Expanded(w) ? WST_COLLAPSED_ACTIVE : WST_ACTIVE; break;
    case PointerZone::Title:
        w.state = Expanded(w) ? WST_MOVING : WST_MOVING_COLLAPSED;
        w.anchorX = px;
        w.anchorY = py;
        break;
    case PointerZone::Grip: w.state = WST_RESIZING; break;
    case PointerZone::Client: w.state = WST_ACTIVE; break;
    case PointerZone::None: break;
    }
    // The second presentation comes from entering an active state: a client press on an inactive
    // window gives 2, on an already active one 1. Starting a move or resize also gives 1.
    return w.state != entry && (w.state == WST_ACTIVE || w.state == WST_COLLAPSED_ACTIVE) ? 2 : 1;
}

int DesktopModel::Release(int px, int py)
{
    ModelWindow& w = m_windows[0];
    if (w.ctl != CTL_PRESSED)
        return 1;
    w.ctl = CTL_IDLE;
    switch (w.state) {
    case WST_MOVING:
    case WST_MOVING_COLLAPSED:
        // The window shifts by the pointer's travel since the press: x 100, pressed at 150 and
        // released at 180, gives 130.
        w.x = Clamp(static_cast<long long>(w.x) + px - w.anchorX);
        w.y = Clamp(static_cast<long long>(w.y) + py - w.anchorY);
        w.state = w.state == WST_MOVING ? WST_ACTIVE : WST_COLLAPSED_ACTIVE;
        return 2;
    case WST_RESIZING:
        // The release point becomes the lower right corner, with a floor of 48 x 24. For a window
        // at y 20, releasing at 142 gives height 100, while releasing at 30 gives -12 and so 24.
        w.width = std::max(48, Clamp(static_cast<long long>(px) - w.x));
        w.height = std::max(24, Clamp(static_cast<long long>(py) - w.y - kTitle));
        w.state = WST_ACTIVE;
        return 2;
    default: return 1;
    }
}

} // namespace kesta

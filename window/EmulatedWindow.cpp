#include "window/EmulatedWindow.h"

#include "window/Events.h"
#include "window/RepaintRequest.h"
#include "window/Saturate.h"

CEmulatedWindow::CEmulatedWindow(CDC* pTargetDC, int x, int y, int width, int height, COLORREF clientColor,
                                 CDesktop* pDesktop)
    : m_x(x),
      m_y(y),
      m_width(width),
      m_height(height),
      m_pDesktop(pDesktop),
      m_pTargetDC(pTargetDC),
      m_clientColor(clientColor)
{
    m_saveDC.CreateCompatibleDC(pTargetDC);
}

// m_saveDC's destructor deletes the save surface, and with it the last saved image.
CEmulatedWindow::~CEmulatedWindow() = default;

// The window's state table: rows are the entry state, cases the events. A routine runs before
// the new state is stored; entering an active state from another one asks the desktop for a
// full repaint, and nothing of the window is touched after that request returns.
// The table keeps one transition a line, to be read against its description.
// clang-format off
void CEmulatedWindow::HandleEvent(int event)
{
    const int entryState = m_state;
    switch (entryState) {
    case WST_CLOSED:
        if (event == WE_OPEN)
            m_state = WST_ACTIVE;
        break;
    case WST_INACTIVE:
        switch (event) {
        case WE_BEGINMOVE: BeginMove(); m_state = WST_MOVING; break;
        case WE_TOGGLE: m_state = WST_COLLAPSED_ACTIVE; break;
        case WE_BEGINRESIZE: BeginResize(); m_state = WST_RESIZING; break;
        case WE_ACTIVATE: m_state = WST_ACTIVE; break;
        case WE_CLOSE: m_state = WST_CLOSED; break;
        case WE_PAINT: PaintInactive(); break;
        default: break;
        }
        break;
    case WST_MOVING:
        switch (event) {
        case WE_DROP: CommitMove(); m_state = WST_ACTIVE; break;
        case WE_TRACK: TrackMove(); break;
        default: break;
        }
        break;
    case WST_ACTIVE:
        switch (event) {
        case WE_BEGINMOVE: BeginMove(); m_state = WST_MOVING; break;
        case WE_TOGGLE: m_state = WST_COLLAPSED_ACTIVE; break;
        case WE_DEACTIVATE: PaintCollapsedInactive(); m_state = WST_INACTIVE; break;
        case WE_BEGINRESIZE: BeginResize(); m_state = WST_RESIZING; break;
        case WE_CLOSE: m_state = WST_CLOSED; break;
        case WE_PAINT: PaintActive(); break;
        default: break;
        }
        break;
    case WST_COLLAPSED_INACTIVE:
        switch (event) {
        case WE_BEGINMOVE: BeginMove(); m_state = WST_MOVING_COLLAPSED; break;
        case WE_TOGGLE: m_state = WST_ACTIVE; break;
        case WE_CLOSE: m_state = WST_CLOSED; break;
        case WE_PAINT: PaintCollapsedInactive(); break;
        default: break;
        }
        break;
    case WST_COLLAPSED_ACTIVE:
        switch (event) {
        case WE_BEGINMOVE: BeginMove(); m_state = WST_MOVING_COLLAPSED; break;
        case WE_TOGGLE: m_state = WST_ACTIVE; break;
        case WE_DEACTIVATE: PaintCollapsedInactive(); m_state = WST_COLLAPSED_INACTIVE; break;
        case WE_CLOSE: m_state = WST_CLOSED; break;
        case WE_PAINT: PaintCollapsedActive(); break;
        default: break;
        }
        break;
    case WST_MOVING_COLLAPSED:
        switch (event) {
        case WE_DROP: CommitMove(); m_state = WST_COLLAPSED_ACTIVE; break;
        case WE_TRACK: TrackMove(); break;
        default: break;
        }
        break;
    case WST_RESIZING:
        switch (event) {
        case WE_DROP: CommitResize(); m_state = WST_ACTIVE; break;
        case WE_TRACK: TrackResize(); break;
        default: break;
        }
        break;
    default: break;
    }

    if (m_state != entryState && (m_state == WST_ACTIVE || m_state == WST_COLLAPSED_ACTIVE))
        DesktopHandleEvent(m_pDesktop, EV_PAINT);
}
// clang-format on

// The pointer's travel since the press that began the move. Position has no limits.
void CEmulatedWindow::CommitMove()
{
    m_x = Saturate(static_cast<long long>(m_x) + g_mouseX - m_anchorX);
    m_y = Saturate(static_cast<long long>(m_y) + g_mouseY - m_anchorY);
}

// The right edge and the client area's bottom go to the pointer, at least 3 x 1.5 buttons.
void CEmulatedWindow::CommitResize()
{
    m_width = Saturate(static_cast<long long>(g_mouseX) - m_x);
    m_height = Saturate(static_cast<long long>(g_mouseY) - m_y - m_titleHeight);
    if (m_width < 3 * m_buttonSize)
        m_width = 3 * m_buttonSize;
    // 1.5 x the button size compared exactly, then rounded toward zero.
    if (2LL * m_height < 3LL * m_buttonSize)
        m_height = static_cast<int>(3LL * m_buttonSize / 2);
}

#include "window/WindowController.h"

#include "surface/DC.h"
#include "window/EmulatedWindow.h"
#include "window/Events.h"

int g_cascadeX = 10;
int g_cascadeY = 10;
std::uint32_t g_randState = 1;

namespace {

// The linear congruential generator behind the client colours: 0 to 32767 per draw.
int Rand()
{
    g_randState = g_randState * 214013u + 2531011u;
    return static_cast<int>((g_randState >> 16) & 0x7FFF);
}

// Cascade place on one axis. A display with no room for the cascade (not wider than 300 or not
// taller than 250 pixels) puts every window at 50 on that axis. The counter is taken as unsigned,
// so that once it has wrapped the places go on cycling inside the display.
int CascadePlace(int counter, int displaySize, int margin)
{
    const long long room = static_cast<long long>(displaySize) - margin;
    if (room <= 0)
        return 50;
    return static_cast<int>(static_cast<long long>(static_cast<unsigned>(counter)) % room + 50);
}

// The counters are raised on every creation and never reset; wrapping keeps them defined.
int Raise(int counter) { return static_cast<int>(static_cast<unsigned>(counter) + 50u); }

} // namespace

CWindowController::CWindowController(CDC* pTargetDC, CDesktop* pDesktop) : m_pDesktop(pDesktop)
{
    const int displayWidth = pTargetDC->GetDeviceCaps(HORZRES);
    const int displayHeight = pTargetDC->GetDeviceCaps(VERTRES);
    g_cascadeY = Raise(g_cascadeY);
    g_cascadeX = Raise(g_cascadeX);
    const int r1 = Rand();
    const int r2 = Rand();
    const int r3 = Rand();
    const COLORREF clientColor = RGB(r3 % 256, r2 % 256, r1 % 256);
    const int x = CascadePlace(g_cascadeX, displayWidth, 300);
    const int y = CascadePlace(g_cascadeY, displayHeight, 250);
    m_pWindow = new CEmulatedWindow(pTargetDC, x, y, 200, 150, clientColor, pDesktop);
}

CWindowController::~CWindowController() { delete m_pWindow; }

// Only CTL_NEW leaves EV_PAINT unanswered; both other states hand it to the window.
CPaintExtent CWindowController::PaintExtent() const
{
    return m_state == CTL_NEW ? CPaintExtent {} : m_pWindow->PaintExtent();
}

// The controller's state table. The window's call always returns before the controller's own
// state changes, so a repaint that the window requests sees the controller in its old state.
// The table keeps one transition a line, to be read against its description.
// clang-format off
void CWindowController::HandleEvent(int event)
{
    switch (m_state) {
    case CTL_NEW:
        if (event == EV_NEWWINDOW) {
            m_pWindow->HandleEvent(WE_OPEN);
            m_state = CTL_IDLE;
        }
        break;
    case CTL_IDLE:
        switch (event) {
        case EV_PAINT: m_pWindow->HandleEvent(WE_PAINT); break;
        case EV_CLOSE:
            m_pWindow->HandleEvent(WE_CLOSE);
            m_state = CTL_NEW;
            break;
        case EV_LBUTTONDOWN:
            HitTest();
            m_state = CTL_PRESSED;
            break;
        case EV_DEACTIVATE: m_pWindow->HandleEvent(WE_DEACTIVATE); break;
        default: break;
        }
        break;
    case CTL_PRESSED:
        switch (event) {
        case EV_PAINT: m_pWindow->HandleEvent(WE_PAINT); break;
        case EV_MOUSEMOVE: m_pWindow->HandleEvent(WE_TRACK); break;
        case EV_LBUTTONUP:
            m_pWindow->HandleEvent(WE_DROP);
            m_state = CTL_IDLE;
            break;
        default: break;
        }
        break;
    default: break;
    }
}
// clang-format on

// Classifies a press by the part of the window under the pointer. Every range includes both
// ends; the first zone that matches decides.
void CWindowController::HitTest()
{
    const CEmulatedWindow& w = *m_pWindow;
    const long long px = g_mouseX, py = g_mouseY;
    const long long x = w.m_x, y = w.m_y, width = w.m_width, h = w.m_height;
    const long long T = w.m_titleHeight, B = w.m_buttonSize;
    const long long t = (T - B) / 2;
    const bool expanded = w.m_state == WST_INACTIVE || w.m_state == WST_ACTIVE;
    const auto within = [](long long v, long long lo, long long hi) { return lo <= v && v <= hi; };

    if (!(within(px, x, x + width) && within(py, y, y + T + h)))
        return;
    const bool buttonRow = within(py, y + t, y + t + B);
    if (buttonRow && within(px, x + width - B - t, x + width - t))
        m_pWindow->HandleEvent(WE_CLOSE);
    else if (buttonRow && within(px, x + width - 2 * B - 2 * t, x + width - B - 2 * t))
        m_pWindow->HandleEvent(WE_TOGGLE);
    else if (py < y + T)
        m_pWindow->HandleEvent(WE_BEGINMOVE);
    else if (expanded && within(px, x + width - B - t, x + width - t) &&
             within(py, y + T + h - B - t, y + T + h - t))
        m_pWindow->HandleEvent(WE_BEGINRESIZE);
    else if (expanded)
        m_pWindow->HandleEvent(WE_ACTIVATE);
}

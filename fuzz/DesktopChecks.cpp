/*
 * Reads a desktop without changing it and returns text for the first check that fails, so the
 * order of the checks decides which message is reported. Window checks run from the top of the
 * stack down, and those after the null test dereference both pointers without testing again.
 */
#include "fuzz/DesktopChecks.h"

#include <set>

#include "desktop/Desktop.h"
#include "window/EmulatedWindow.h"
#include "window/WindowController.h"

namespace kesta {

std::string DesktopFault(const CDesktop& desktop)
{
    if (desktop.State() != DS_IDLE)
        return "dispatcher in state " + std::to_string(desktop.State()) + " between calls";
    std::set<const void*> seen;
    std::size_t i = 0;
    for (const CWindowController* c : desktop.Windows()) {
        const std::string where = "window " + std::to_string(i++) + " from the top: ";
        if (c == nullptr || c->m_pWindow == nullptr)
            return where + "null controller or window";
        // One set holds controllers and windows as plain addresses. With controllers A, B, A the
        // third entry fails, reported as window 2 because the count starts at 0.
        if (!seen.insert(c).second || !seen.insert(c->m_pWindow).second)
            return where + "controller or window is in the stack twice";
        const CEmulatedWindow& w = *c->m_pWindow;
        if (c->m_state != CTL_IDLE && c->m_state != CTL_PRESSED)
            return where + "controller state " + std::to_string(c->m_state);
        if (w.m_state < WST_INACTIVE || w.m_state > WST_RESIZING)
            return where + "window state " + std::to_string(w.m_state) +
                (w.m_state == WST_CLOSED ? " (closed)" : "");
        // This holds one way only: a pressed controller whose window is not being dragged passes.
        if ((w.m_state == WST_MOVING || w.m_state == WST_MOVING_COLLAPSED || w.m_state == WST_RESIZING) &&
            c->m_state != CTL_PRESSED)
            return where + "dragged without a held button";
        // The height excludes the title bar, and the limits are inclusive: 48x24 passes, 47x24
        // fails.
        if (w.m_width < 48 || w.m_height < 24)
            return where + "below the minimum size: " + std::to_string(w.m_width) + "x" +
                std::to_string(w.m_height);
        if (w.m_titleHeight != 22 || w.m_buttonSize != 16 || w.m_glyphSize != 12 ||
            w.m_pDesktop != &desktop || c->m_pDesktop != &desktop || w.m_pTargetDC != desktop.BackBuffer())
            return where + "a member fixed at creation has changed";
    }
    // An idle desktop with no windows also ends here.
    return {};
}

} // namespace kesta

/*
 * Drives the desktop with replay commands and reports what came of each. Step passes a command on
 * as window events and counts the presentations by how far the screen's `blits` counter moved; Run
 * adds the JSON object from Describe. Describe changes nothing in the runner, so a caller that
 * uses Step can ask for the stack when it wants it.
 */
#include "tools/replay/Runner.h"

#include <cstdio>

#include "desktop/Desktop.h"
#include "window/EmulatedWindow.h"
#include "window/Events.h"
#include "window/WindowController.h"

namespace kesta {

// The desktop is given the address of m_screen's target, so m_screen has to stay declared ahead of
// m_desktop to be built first and destroyed last.
ReplayRunner::ReplayRunner(int width, int height) : m_screen(width, height), m_desktop(&m_screen.target) {}

std::string ReplayRunner::Run(const ReplayCommand& command) { return Describe(command.line, Step(command)); }

std::uint64_t ReplayRunner::Step(const ReplayCommand& command)
{
    const std::uint64_t before = m_screen.target.blits;
    switch (command.op) {
    case ReplayOp::New: m_desktop.NewWindow(); break;
    case ReplayOp::Close:
        m_desktop.Command(EV_CLOSE);
        // The repaint belongs to the same command, so presentations made by either event count
        // towards it.
        m_desktop.Command(EV_PAINT);
        break;
    case ReplayOp::Paint: m_desktop.Send(EV_PAINT, 0, 0); break;
    case ReplayOp::Down: m_desktop.Send(EV_LBUTTONDOWN, command.a, command.b); break;
    case ReplayOp::Move: m_desktop.Send(EV_MOUSEMOVE, command.a, command.b); break;
    case ReplayOp::Up: m_desktop.Send(EV_LBUTTONUP, command.a, command.b); break;
    case ReplayOp::Event: m_desktop.Command(command.a); break;
    }
    return m_screen.target.blits - before;
}

std::string ReplayRunner::Describe(std::uint64_t line, std::uint64_t presents) const
{
    std::string json = "{\"line\": " + std::to_string(line) + ", \"presents\": " + std::to_string(presents) +
        ", \"stack\": [";
    if (const CDesktop* desktop = m_desktop.Desktop()) {
        bool first = true;
        for (const CWindowController* controller : desktop->Windows()) {
            const CEmulatedWindow* window = controller->m_pWindow;
            if (window == nullptr)
                continue;
            char color[8];
            std::snprintf(color, sizeof color, "#%02x%02x%02x", GetRValue(window->m_clientColor),
                          GetGValue(window->m_clientColor), GetBValue(window->m_clientColor));
            json += first ? "" : ", ";
            // Cleared here and not by the loop, since a controller without a window is skipped and
            // must not leave a stray comma.
            first = false;
            json += "{\"x\": " + std::to_string(window->m_x) + ", \"y\": " + std::to_string(window->m_y) +
                ", \"w\": " + std::to_string(window->m_width) +
                ", \"h\": " + std::to_string(window->m_height) +
                ", \"state\": " + std::to_string(window->m_state) +
                ", \"ctl\": " + std::to_string(controller->m_state) + ", \"color\": \"" + color + "\"}";
        }
    }
    return json + "]}";
}

} // namespace kesta

#include "tools/replay/Runner.h"

#include <cstdio>

#include "desktop/Desktop.h"
#include "surface/DC.h"
#include "window/EmulatedWindow.h"
#include "window/Events.h"
#include "window/WindowController.h"

CReplayRunner::CReplayRunner(int width, int height)
    : m_screen(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0)
{
    m_target.pixels = m_screen.data();
    m_target.width = width;
    m_target.height = height;
    m_target.pitch = width;
    m_target.screenWidth = width;
    m_target.screenHeight = height;
}

CReplayRunner::~CReplayRunner()
{
    if (m_pDesktop == nullptr)
        return;
    // As the frame does: give back the screen's handle first, then delete the desktop, which
    // deletes the emptied wrapper.
    CDC handleOwner;
    handleOwner.Attach(m_pScreenDC->Detach());
    handleOwner.DeleteDC();
    delete m_pDesktop;
}

std::string CReplayRunner::Run(const CReplayCommand& command)
{
    const std::uint64_t before = m_target.blits;
    switch (command.op) {
    case EReplayOp::New:
        NewWindow();
        break;
    case EReplayOp::Close:
        if (m_pDesktop != nullptr) {
            m_pDesktop->HandleEvent(EV_CLOSE);
            m_pDesktop->HandleEvent(EV_PAINT);
        }
        break;
    case EReplayOp::Paint:
        Forward(EV_PAINT, 0, 0);
        break;
    case EReplayOp::Down:
        Forward(EV_LBUTTONDOWN, command.a, command.b);
        break;
    case EReplayOp::Move:
        Forward(EV_MOUSEMOVE, command.a, command.b);
        break;
    case EReplayOp::Up:
        Forward(EV_LBUTTONUP, command.a, command.b);
        break;
    case EReplayOp::Event:
        if (m_pDesktop != nullptr)
            m_pDesktop->HandleEvent(command.a);
        break;
    }
    return Describe(command.line, m_target.blits - before);
}

void CReplayRunner::NewWindow()
{
    if (m_pDesktop == nullptr) {
        m_pScreenDC = new CDC;
        m_pScreenDC->Attach(CreateTargetDC(&m_target));
        m_pDesktop = new CDesktop(m_pScreenDC);
    }
    m_pDesktop->HandleEvent(EV_NEWWINDOW);
    m_pDesktop->HandleEvent(EV_PAINT);
}

void CReplayRunner::Forward(int event, int x, int y)
{
    if (m_pDesktop == nullptr)
        return;
    g_mouseX = x;
    g_mouseY = y;
    m_pDesktop->HandleEvent(event);
}

std::string CReplayRunner::Describe(std::uint64_t line, std::uint64_t presents) const
{
    std::string json = "{\"line\": " + std::to_string(line) +
                       ", \"presents\": " + std::to_string(presents) + ", \"stack\": [";
    if (m_pDesktop != nullptr) {
        bool first = true;
        for (const CWindowController* controller : m_pDesktop->Windows()) {
            const CEmulatedWindow* window = controller->m_pWindow;
            if (window == nullptr)
                continue;
            char color[8];
            std::snprintf(color, sizeof color, "#%02x%02x%02x", GetRValue(window->m_clientColor),
                          GetGValue(window->m_clientColor), GetBValue(window->m_clientColor));
            json += first ? "" : ", ";
            first = false;
            json += "{\"x\": " + std::to_string(window->m_x) +
                    ", \"y\": " + std::to_string(window->m_y) +
                    ", \"w\": " + std::to_string(window->m_width) +
                    ", \"h\": " + std::to_string(window->m_height) +
                    ", \"state\": " + std::to_string(window->m_state) +
                    ", \"ctl\": " + std::to_string(controller->m_state) +
                    ", \"color\": \"" + color + "\"}";
        }
    }
    return json + "]}";
}

std::vector<std::uint32_t> CReplayRunner::BackBufferPixels() const
{
    const std::size_t size = m_screen.size();
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    if (m_pDesktop == nullptr || m_pDesktop->BackBuffer() == nullptr ||
        !ReadSurfacePixels(m_pDesktop->BackBuffer()->GetSafeHdc(), &width, &height, &pixels) ||
        width != m_target.width || height != m_target.height)
        pixels.assign(size, 0);
    return pixels;
}

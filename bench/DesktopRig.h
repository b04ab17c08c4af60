#pragma once
// A desktop on a 1920 x 1080 screen of the benchmark's own, as the frame makes it on its first
// "New window", with n windows created the way the menu command creates them.

#include <cstdint>
#include <vector>

#include "desktop/Desktop.h"
#include "surface/DC.h"
#include "surface/PixelTarget.h"
#include "tests/support/ProcessState.h"
#include "window/EmulatedWindow.h"
#include "window/Events.h"
#include "window/WindowController.h"

namespace kesta::bench {

class DesktopRig {
public:
    explicit DesktopRig(int windows, int width = 1920, int height = 1080)
        : m_pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0)
    {
        ResetProcessState();
        m_target.pixels = m_pixels.data();
        m_target.width = m_target.screenWidth = m_target.pitch = width;
        m_target.height = m_target.screenHeight = height;
        m_screen = new CDC;
        m_screen->Attach(CreateTargetDC(&m_target));
        m_desktop = new CDesktop(m_screen);
        for (int i = 0; i < windows; ++i) {
            m_desktop->HandleEvent(EV_NEWWINDOW);
            m_desktop->HandleEvent(EV_PAINT);
        }
    }
    // The frame's teardown: the handle comes out of the wrapper first, the desktop deletes it.
    ~DesktopRig()
    {
        CDC handleOwner;
        handleOwner.Attach(m_screen->Detach());
        delete m_desktop;
    }
    DesktopRig(const DesktopRig&) = delete;
    DesktopRig& operator=(const DesktopRig&) = delete;

    // One event as the view forwards it: the pointer is stored first.
    void Send(int event, int x, int y)
    {
        g_mouseX = x;
        g_mouseY = y;
        m_desktop->HandleEvent(event);
    }

    CDesktop& Desktop() { return *m_desktop; }
    CPixelTarget& Target() { return m_target; }

private:
    std::vector<std::uint32_t> m_pixels;
    CPixelTarget m_target{};
    CDC* m_screen = nullptr;
    CDesktop* m_desktop = nullptr;
};

} // namespace kesta::bench

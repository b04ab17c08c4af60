#pragma once
// A desktop on a 1920 x 1080 screen of the benchmark's own, as the frame makes it on its first
// "New window", with n windows created the way the menu command creates them.

#include "desktop/Desktop.h"
#include "surface/PixelTarget.h"
#include "tools/offscreen/OffscreenDesktop.h"
#include "window/EmulatedWindow.h"
#include "window/Events.h"
#include "window/ProcessState.h"
#include "window/WindowController.h"

namespace kesta::bench {

class DesktopRig {
public:
    explicit DesktopRig(int windows, int width = 1920, int height = 1080)
        : m_width(width), m_height(height), m_screen(width, height), m_desktop(&m_screen.target)
    {
        ResetProcessState();
        m_desktop.Create();
        for (int i = 0; i < windows; ++i)
            m_desktop.NewWindow();
    }

    // One event as the view forwards it: the pointer is stored first.
    void Send(int event, int x, int y) { m_desktop.Send(event, x, y); }

    CDesktop& Desktop() { return *m_desktop.Desktop(); }
    CPixelTarget& Target() { return m_screen.target; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    int m_width;
    int m_height;
    MemoryScreen m_screen;
    OffscreenDesktop m_desktop;
};

} // namespace kesta::bench

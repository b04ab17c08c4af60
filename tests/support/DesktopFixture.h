#pragma once
// A desktop on a screen surface of its own, with fresh process-wide state, for pixel-exact tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ProcessState.h"
#include "desktop/Desktop.h"
#include "surface/DC.h"
#include "surface/PixelTarget.h"
#include "window/EmulatedWindow.h"
#include "window/Events.h"
#include "window/WindowController.h"

class DesktopFixture : public ::testing::Test {
protected:
    void SetUp() override { ResetProcessState(); }
    void TearDown() override { Destroy(); }

    // The screen and the desktop on it, as the frame makes them on its first "New window".
    void Create(int width = 1024, int height = 768)
    {
        Destroy();
        m_pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        m_target = CPixelTarget{};
        m_target.pixels = m_pixels.data();
        m_target.width = m_target.screenWidth = m_target.pitch = width;
        m_target.height = m_target.screenHeight = height;
        m_screen = new CDC;
        m_screen->Attach(CreateTargetDC(&m_target));
        m_desktop = new CDesktop(m_screen);
    }

    // The frame's teardown: the handle comes out of the wrapper first, the desktop deletes the wrapper.
    void Destroy()
    {
        if (!m_desktop)
            return;
        CDC handleOwner;
        handleOwner.Attach(m_screen->Detach());
        delete m_desktop;
        m_desktop = nullptr;
        m_screen = nullptr;
    }

    // One event as the view forwards it (pointer stored first); returns the presentations it made.
    int Send(int event, int x, int y)
    {
        g_mouseX = x;
        g_mouseY = y;
        return Command(event);
    }

    // One event as the frame sends it, pointer untouched.
    int Command(int event)
    {
        const std::uint64_t before = m_target.blits;
        m_desktop->HandleEvent(event);
        return static_cast<int>(m_target.blits - before);
    }

    void NewWindow()
    {
        Command(EV_NEWWINDOW);
        Command(EV_PAINT);
    }

    // A press and release at one place, as a click.
    void Click(int x, int y)
    {
        Send(EV_LBUTTONDOWN, x, y);
        Send(EV_LBUTTONUP, x, y);
    }

    void Drag(int fromX, int fromY, int toX, int toY)
    {
        Send(EV_LBUTTONDOWN, fromX, fromY);
        Send(EV_MOUSEMOVE, toX, toY);
        Send(EV_LBUTTONUP, toX, toY);
    }

    std::size_t Count() const { return m_desktop->Windows().size(); }
    CWindowController* Controller(std::size_t fromTop) const
    {
        auto it = m_desktop->Windows().begin();
        std::advance(it, static_cast<std::ptrdiff_t>(fromTop));
        return *it;
    }
    CEmulatedWindow& Window(std::size_t fromTop) const { return *Controller(fromTop)->m_pWindow; }

    COLORREF Buffer(int x, int y) const { return m_desktop->BackBuffer()->GetPixel(x, y); }
    COLORREF Screen(int x, int y) const
    {
        return ColorFromPixel(m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_target.pitch) +
                                       static_cast<std::size_t>(x)]);
    }
    std::vector<std::uint32_t> BufferPixels() const
    {
        int w = 0, h = 0;
        std::vector<std::uint32_t> out;
        ReadSurfacePixels(m_desktop->BackBuffer()->GetSafeHdc(), &w, &h, &out);
        return out;
    }

    std::vector<std::uint32_t> m_pixels;
    CPixelTarget m_target{};
    CDC* m_screen = nullptr;
    CDesktop* m_desktop = nullptr;
};

inline constexpr COLORREF kWhite = RGB(255, 255, 255);
inline constexpr COLORREF kBlack = RGB(0, 0, 0);
inline constexpr COLORREF kActiveTitle = RGB(100, 100, 100);
inline constexpr COLORREF kInactiveTitle = RGB(200, 200, 200);
inline constexpr COLORREF kFirstClient = RGB(190, 35, 41);
inline constexpr COLORREF kSecondClient = RGB(108, 225, 132);
inline constexpr COLORREF kThirdClient = RGB(82, 174, 214);

#pragma once
// A desktop on a screen surface of its own, with fresh process-wide state, for pixel-exact tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "desktop/Desktop.h"
#include "surface/DC.h"
#include "tools/offscreen/OffscreenDesktop.h"
#include "window/EmulatedWindow.h"
#include "window/Events.h"
#include "window/ProcessState.h"
#include "window/WindowController.h"

class DesktopFixture : public ::testing::Test {
protected:
    void SetUp() override { ResetProcessState(); }
    void TearDown() override { Destroy(); }

    // The screen and the desktop on it, as the frame makes them on its first "New window".
    void Create(int width = 1024, int height = 768)
    {
        Destroy();
        m_screen = std::make_unique<kesta::MemoryScreen>(width, height);
        m_offscreen = std::make_unique<kesta::OffscreenDesktop>(&m_screen->target);
        m_offscreen->Create();
        m_desktop = m_offscreen->Desktop();
    }

    // The frame's teardown: the handle comes out of the wrapper first, the desktop deletes the wrapper.
    void Destroy()
    {
        m_offscreen.reset();
        m_desktop = nullptr;
    }

    // One event as the view forwards it (pointer stored first); returns the presentations it made.
    int Send(int event, int x, int y) { return m_offscreen->Send(event, x, y); }

    // One event as the frame sends it, pointer untouched.
    int Command(int event) { return m_offscreen->Command(event); }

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
    COLORREF Screen(int x, int y) const { return ColorFromPixel(m_screen->Pixel(x, y)); }
    std::vector<std::uint32_t> BufferPixels() const { return m_offscreen->BackBufferPixels(); }

    std::unique_ptr<kesta::MemoryScreen> m_screen;
    std::unique_ptr<kesta::OffscreenDesktop> m_offscreen;
    CDesktop* m_desktop = nullptr;
};

inline constexpr COLORREF kWhite = RGB(255, 255, 255);
inline constexpr COLORREF kBlack = RGB(0, 0, 0);
inline constexpr COLORREF kActiveTitle = RGB(100, 100, 100);
inline constexpr COLORREF kInactiveTitle = RGB(200, 200, 200);
inline constexpr COLORREF kFirstClient = RGB(190, 35, 41);
inline constexpr COLORREF kSecondClient = RGB(108, 225, 132);
inline constexpr COLORREF kThirdClient = RGB(82, 174, 214);

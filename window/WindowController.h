#pragma once
// The input side of one emulated window: whether the left button is held on it, and what a
// press hits. It turns desktop event codes into window events for its CEmulatedWindow.

#include <cstdint>

#include "window/EmulatedWindow.h"
#include "window/WindowStates.h"

class CDC;
class CDesktop;
class CEmulatedWindow;

class CWindowController {
public:
    CWindowController(CDC* pTargetDC, CDesktop* pDesktop);
    virtual ~CWindowController();
    CWindowController(const CWindowController&) = delete;
    CWindowController& operator=(const CWindowController&) = delete;

    void HandleEvent(int event);

    // What an EV_PAINT would draw now: nothing before the window is opened (or after a close),
    // else what the window's own paint would.
    CPaintExtent PaintExtent() const;

    int m_state = CTL_NEW;
    CEmulatedWindow* m_pWindow = nullptr;
    CDesktop* m_pDesktop = nullptr;

private:
    void HitTest();
};

// Process-wide placement and colour state of new windows (tests reset them between cases).
extern int g_cascadeX; // 10 at start, raised by 50 before each window uses it
extern int g_cascadeY;
extern std::uint32_t g_randState; // linear congruential generator, 1 at start

#pragma once
// The emulated desktop: the window stack, the dispatcher that turns each input event into work
// for the right window, and the screen-sized back buffer that every window paints into and that
// is copied to the screen after every delivered event. The back buffer grows with the screen.
//
// Start reading at HandleEvent (Desktop.cpp): the dispatcher loop and its one transition switch.
// Windows call HandleEvent(EV_PAINT) back while a delivery is under way; that nested call shares
// m_state and m_current with the outer one.

#include <functional>
#include <list>
#include <utility>
#include <vector>

#include "surface/DC.h"
#include "window/Events.h"

class CBitmap;
class CWindowController;

// Dispatcher states. The value 3 is not a state.
inline constexpr int DS_IDLE = 0;
inline constexpr int DS_SEARCH = 1;
inline constexpr int DS_DELIVER = 2;
inline constexpr int DS_CREATED = 4;
inline constexpr int DS_TESTTOP = 5;
inline constexpr int DS_SETTLE = 6;

class CDesktop {
public:
    explicit CDesktop(CDC* pScreenDC);
    virtual ~CDesktop();
    CDesktop(const CDesktop&) = delete;
    CDesktop& operator=(const CDesktop&) = delete;

    void HandleEvent(int event);

    // For tools and tests: the stack, top first, and the back buffer.
    const std::list<CWindowController*>& Windows() const { return m_windows; }
    CDC* BackBuffer() const { return m_pMemDC; }
    int State() const { return m_state; }
    // Tests: presentations copy the whole back buffer every time when false (the picture they
    // leave on the screen is the same either way).
    void SetPresentDamage(bool damageOnly) { m_presentDamage = damageOnly; }
    // Tests: every repaint clears the whole back buffer and paints every window when false (the
    // picture it leaves is the same either way).
    void SetRegionRepaints(bool regionOnly) { m_regionRepaints = regionOnly; }
    // Windows change only through the events the desktop hands them. Code that changes a
    // window's fields itself (a benchmark's layout) calls this before the next repaint.
    void WindowsChanged();
    // Benchmarks: the next repaint clears and paints everything, as when the back buffer's
    // content is not known.
    void Invalidate() { m_known = false; }
    // Tests: called at the end of every presentation.
    void ObservePresents(std::function<void()> observer) { m_presentObserver = std::move(observer); }

private:
    void AddWindow();
    void BringToFront();
    void Forget(const CWindowController* controller);
    void Touch(std::size_t fromBottom);
    void TouchFront();
    void PaintBox(const CDamageRect& box, std::size_t from, std::size_t to, std::size_t below);
    void RepaintAll();
    void RepaintEverything();
    CRect WholeBackBuffer() const;
    bool RepaintRegion();
    bool HitCurrent();
    void Present();
    // The screen has outgrown the back buffer: a larger one takes its place, with the old one's
    // picture at its top-left and the background elsewhere. Without memory for it the old stays.
    void GrowBackBuffer(int width, int height);

    int m_state = DS_IDLE;
    std::list<CWindowController*> m_windows;
    std::list<CWindowController*>::iterator m_current;
    CDC* m_pScreenDC;
    CDC* m_pMemDC = nullptr;
    CBitmap* m_pOldBitmap = nullptr;
    int m_backWidth = 0; // the back buffer's size
    int m_backHeight = 0;

    // The screen as the last presentation left it: while its stamp is unchanged it still shows
    // the back buffer as it was then, and only what was drawn since needs copying.
    bool m_presentDamage = true;
    bool m_presented = false;
    CSurfaceStamp m_presentedStamp;
    int m_presentedWidth = 0;
    int m_presentedHeight = 0;
    std::function<void()> m_presentObserver;

    // What the back buffer shows, as the last repaint left it: for each window, bottom to top,
    // what its paint depended on and what it touched; and the region drawn since by anything
    // but a repaint. A repaint clears and paints only where the picture may differ from that.
    struct PaintKey {
        int x, y, width, height, titleHeight, buttonSize, glyphSize;
        int state, controllerState;
        COLORREF colors[6];
        bool operator==(const PaintKey&) const = default;
    };
    struct Painted {
        CWindowController* controller;
        PaintKey key;
        CDamageRect bounds; // what its paint may have written; empty when it painted nothing
        CDamageRect cover;  // what its paint surely wrote
    };
    bool m_regionRepaints = true;
    bool m_known = false;       // the records below describe the back buffer
    CSurfaceStamp m_knownImage; // the back buffer's image they describe
    std::vector<Painted> m_painted;
    std::vector<Painted> m_next;             // scratch of RepaintRegion, kept for its storage
    std::vector<CWindowController*> m_above; // likewise
    std::vector<std::size_t> m_meeting;      // PaintBox's lists of windows, one after another
    std::size_t m_stale = 0; // records from this place up (from the bottom) may be out of date
    CDamage m_drawnOutside;  // drawn into the back buffer outside repaints and presented
    bool m_repainting = false;
    static PaintKey KeyOf(const CWindowController* controller);
};

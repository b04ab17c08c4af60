#pragma once
// One emulated window: geometry, colours and the window state machine. It paints itself into
// the desktop's back buffer in four appearances (EmulatedWindowPaint.cpp), draws the dashed move
// and resize outlines over a saved background, commits moves and resizes on release, and asks
// its desktop for a full repaint whenever it enters one of its two active states.
//
// Start reading at HandleEvent (EmulatedWindow.cpp): one switch holds the whole state table.

#include "surface/DC.h"
#include "window/WindowStates.h"

class CDesktop;

// What a paint request would draw: `bounds` holds every pixel it may write, and every pixel of
// `cover` it writes for sure (so nothing painted before it shows there). Both empty when the
// request draws nothing.
struct CPaintExtent {
    CDamageRect bounds;
    CDamageRect cover;
};

class CEmulatedWindow {
public:
    CEmulatedWindow(CDC* pTargetDC, int x, int y, int width, int height, COLORREF clientColor,
                    CDesktop* pDesktop);
    virtual ~CEmulatedWindow();
    CEmulatedWindow(const CEmulatedWindow&) = delete;
    CEmulatedWindow& operator=(const CEmulatedWindow&) = delete;

    void HandleEvent(int event);

    // What a WE_PAINT would draw in the window's present state and geometry: the expanded or
    // collapsed look in the four states whose rows answer WE_PAINT, nothing in the others.
    CPaintExtent PaintExtent() const;

    // Geometry and state: read directly by the desktop and the controller.
    int m_x;
    int m_y;
    int m_width;
    int m_height; // client area below the title bar
    int m_titleHeight = 22;
    int m_buttonSize = 16;
    int m_glyphSize = 12;
    int m_state = WST_CLOSED;
    CDesktop* m_pDesktop;
    CDC* m_pTargetDC;
    CDC m_saveDC; // holds the background saved under a drag outline

    COLORREF m_activeTitleColor = RGB(100, 100, 100);
    COLORREF m_inactiveTitleColor = RGB(200, 200, 200);
    COLORREF m_frameColor = RGB(0, 0, 0);
    COLORREF m_buttonColor = RGB(0, 0, 0);
    COLORREF m_glyphColor = RGB(255, 255, 255);
    COLORREF m_clientColor;

    // Outline state, set by BeginMove / BeginResize before any track reads it.
    int m_saveWidth = 0;
    int m_saveHeight = 0;
    int m_anchorX = 0;
    int m_anchorY = 0;
    int m_saveX = 0;
    int m_saveY = 0;

private:
    void CommitMove();
    void CommitResize();

    void PaintActive();
    void PaintInactive();
    void PaintCollapsedActive();
    void PaintCollapsedInactive();
    void PaintWindow(COLORREF titleColor, bool expanded);
    template <typename Sink>
    void Layout(Sink& sink, COLORREF titleColor, bool expanded) const;

    void BeginMove();
    void TrackMove();
    void BeginResize();
    void TrackResize();
    void SaveBackground(int sx, int sy);
    void RestoreBackground(int sx, int sy);
};

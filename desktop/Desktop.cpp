#include "desktop/Desktop.h"

#include <algorithm>
#include <iterator>

#include "surface/DC.h"
#include "window/EmulatedWindow.h"
#include "window/RepaintRequest.h"
#include "window/WindowController.h"

void DesktopHandleEvent(CDesktop* pDesktop, int event) { pDesktop->HandleEvent(event); }

// The back buffer is made compatible with the screen, not with the new memory surface, so it
// has the screen's pixel format; it has the size of the whole screen, and grows when the screen
// does (GrowBackBuffer), never shrinks.
CDesktop::CDesktop(CDC* pScreenDC) : m_current(m_windows.end()), m_pScreenDC(pScreenDC)
{
    m_pMemDC = new CDC;
    m_pMemDC->CreateCompatibleDC(pScreenDC);
    const int width = pScreenDC->GetDeviceCaps(HORZRES);
    const int height = pScreenDC->GetDeviceCaps(VERTRES);
    CBitmap image;
    if (image.CreateCompatibleBitmap(pScreenDC, width, height)) {
        m_backWidth = width;
        m_backHeight = height;
    }
    // The surface keeps the image alive while it is selected; it goes with m_pMemDC.
    m_pOldBitmap = m_pMemDC->SelectObject(&image);
}

// The windows keep drawing through m_pMemDC, so the surface stays and only its image changes.
void CDesktop::GrowBackBuffer(int width, int height)
{
    CBitmap image;
    CDC grown;
    if (!image.CreateCompatibleBitmap(m_pScreenDC, width, height) || !grown.CreateCompatibleDC(m_pScreenDC))
        return;
    grown.SelectObject(&image);
    CBrush background;
    const CRect everything(0, 0, width, height);
    grown.FillRect(&everything, &background);
    grown.BitBlt(0, 0, m_backWidth, m_backHeight, m_pMemDC, 0, 0, SRCCOPY);
    // The old image is given back at once rather than kept as the displaced one.
    if (CBitmap* old = m_pMemDC->SelectObject(&image))
        old->DeleteObject();
    m_backWidth = width;
    m_backHeight = height;
}

CDesktop::~CDesktop()
{
    for (CWindowController* controller : m_windows)
        delete controller;
    delete m_pScreenDC; // the frame has already taken its handle out
    delete m_pMemDC;
    m_windows.clear();
}

// Runs the dispatcher until it is idle again. Each pass performs one transition; entering a new
// state runs its entry action. A window's repaint request re-enters this function from inside an
// entry action and leaves m_state at DS_IDLE, which ends the outer call too.
void CDesktop::HandleEvent(int event)
{
    for (;;) {
        const int passState = m_state;
        switch (m_state) {
        case DS_IDLE:
            if (event == EV_PAINT) {
                RepaintAll();
                m_state = DS_IDLE;
            } else if (event == EV_NEWWINDOW) {
                AddWindow();
                m_state = DS_CREATED;
            } else if (m_windows.empty()) {
                m_state = DS_IDLE;
            } else if (event == EV_LBUTTONDOWN) {
                m_current = m_windows.begin();
                m_state = DS_TESTTOP;
            } else if (event == EV_CLOSE || event == EV_MOUSEMOVE || event == EV_LBUTTONUP) {
                m_current = m_windows.begin();
                m_state = DS_DELIVER;
            }
            break;
        case DS_TESTTOP:
            if (HitCurrent()) {
                m_state = DS_DELIVER;
            } else {
                (*m_current)->HandleEvent(EV_DEACTIVATE);
                m_state = DS_SEARCH;
            }
            break;
        case DS_SEARCH:
            if (HitCurrent()) {
                BringToFront();
                m_state = DS_DELIVER;
            } else if (std::next(m_current) != m_windows.end()) {
                ++m_current;
            } else {
                m_state = DS_IDLE;
            }
            break;
        case DS_DELIVER:
            if ((*m_current)->m_pWindow->m_state == WST_CLOSED) {
                delete *m_current;
                m_windows.erase(m_current);
                m_current = m_windows.end();
                RepaintAll();
                m_state = DS_IDLE;
            } else {
                m_state = DS_SETTLE;
            }
            break;
        case DS_CREATED: m_state = DS_IDLE; break;
        case DS_SETTLE:
            if (event == EV_PAINT)
                RepaintAll();
            m_state = DS_IDLE;
            break;
        default: m_state = DS_IDLE; break;
        }

        if (m_state != passState) {
            if (m_state == DS_DELIVER) {
                (*m_current)->HandleEvent(event);
                Present();
            } else if (m_state == DS_CREATED) {
                (*m_current)->HandleEvent(EV_NEWWINDOW);
            }
        }
        if (m_state == DS_IDLE)
            return;
    }
}

void CDesktop::AddWindow()
{
    auto* controller = new CWindowController(m_pMemDC, this);
    if (!m_windows.empty())
        m_windows.front()->HandleEvent(EV_DEACTIVATE);
    m_windows.push_front(controller);
    controller->HandleEvent(EV_NEWWINDOW);
    m_current = m_windows.begin();
}

void CDesktop::BringToFront()
{
    CWindowController* controller = *m_current;
    m_windows.erase(m_current);
    m_windows.push_front(controller);
    m_current = m_windows.begin();
}

// Expanded windows at rest answer over their whole area, right column and bottom row included;
// any other window only over its title bar.
bool CDesktop::HitCurrent()
{
    const CEmulatedWindow& w = *(*m_current)->m_pWindow;
    const long long px = g_mouseX, py = g_mouseY;
    const long long x = w.m_x, y = w.m_y;
    const long long top = y + w.m_titleHeight;
    const bool expanded = w.m_state == WST_INACTIVE || w.m_state == WST_ACTIVE;
    return x <= px && px <= x + w.m_width && y <= py && py <= top + w.m_height && (expanded || py < top);
}

// The fill uses a brush object without a handle, so the back buffer's own brush, white, clears it.
void CDesktop::RepaintAll()
{
    CBrush background;
    const CRect everything(-10000, -10000, 10000, 10000);
    m_pMemDC->FillRect(&everything, &background);
    for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it)
        (*it)->HandleEvent(EV_PAINT);
    Present();
}

// The screen's size is asked at every presentation; the copy reads nothing beyond the back buffer.
// When the screen still holds the last presented picture (same pixels, same size, nothing else
// drew into it) only the back buffer's damage since then is copied, in one block copy of a few
// rectangles; otherwise the whole back buffer. Either way the screen then shows the back buffer.
void CDesktop::Present()
{
    const int width = m_pScreenDC->GetDeviceCaps(HORZRES);
    const int height = m_pScreenDC->GetDeviceCaps(VERTRES);
    if (width > m_backWidth || height > m_backHeight)
        GrowBackBuffer(std::max(width, m_backWidth), std::max(height, m_backHeight));
    const CSurfaceStamp before = m_pScreenDC->GetStamp();
    const bool kept = m_presentDamage && m_presented && before.where != nullptr &&
        before == m_presentedStamp && width == m_presentedWidth && height == m_presentedHeight;
    if (kept)
        m_pScreenDC->BitBltRects(m_pMemDC->GetDamage(), width, height, m_pMemDC);
    else
        m_pScreenDC->BitBlt(0, 0, width, height, m_pMemDC, 0, 0, SRCCOPY);
    m_pMemDC->ClearDamage();
    m_presentedStamp = m_pScreenDC->GetStamp();
    m_presented = m_presentedStamp.where != nullptr;
    m_presentedWidth = width;
    m_presentedHeight = height;
    if (m_presentObserver)
        m_presentObserver();
}

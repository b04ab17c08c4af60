/*
 * Starts the framework on a 640 x 480 headless backend before each test and shuts it down
 * afterwards. A test creates windows, sends them messages or gives input to the backend, and pumps
 * until idle. The logging windows append a line per handled message to a log shared through the
 * fixture, which the test takes and compares. That log has to outlive the windows, as they hold
 * only a pointer to it.
 */
#pragma once
// The framework on the headless backend with no resources, and a window class that logs what
// reaches its handlers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Afx.h"
#include "platform/headless/HeadlessBackend.h"

class CLogWnd : public CWnd {
public:
    explicit CLogWnd(std::vector<std::string>* log, const char* name) : m_log(log), m_name(name) {}

    RECT m_lastPaint {};
    bool m_drawOnPaint = false;
    UINT m_lastKeyFlags = 0;

protected:
    afx_msg void OnPaint()
    {
        // Built even when nothing is drawn, because it supplies the rectangle to be painted.
        CPaintDC dc(this);
        m_lastPaint = dc.m_rcPaint;
        if (m_drawOnPaint) {
            CBrush red(RGB(255, 0, 0));
            const CRect r(0, 0, 4, 4);
            dc.FillRect(&r, &red);
        }
        Log("paint");
    }
    afx_msg void OnLButtonDown(UINT, CPoint p) { Log("down " + Point(p)); }
    afx_msg void OnLButtonUp(UINT, CPoint p) { Log("up " + Point(p)); }
    afx_msg void OnMouseMove(UINT, CPoint p) { Log("move " + Point(p)); }
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
    {
        m_lastKeyFlags = nFlags;
        Log("key " + std::to_string(nChar) + " x" + std::to_string(nRepCnt));
    }
    afx_msg void OnSize(UINT, int cx, int cy)
    {
        Log("size " + std::to_string(cx) + "x" + std::to_string(cy));
    }
    afx_msg void OnSetFocus(CWnd*) { Log("setfocus"); }

    DECLARE_MESSAGE_MAP()

private:
    static std::string Point(CPoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
    void Log(const std::string& what) { m_log->push_back(m_name + ": " + what); }

    std::vector<std::string>* m_log;
    std::string m_name;
};

class FrameworkFixture : public ::testing::Test {
protected:
    // The framework is given pointers to members; TearDown ends it before they are destroyed.
    void SetUp() override { ASSERT_TRUE(AfxWinInit(&m_backend, &m_resources)); }
    void TearDown() override { AfxWinTerm(); }

    bool Pump() { return AfxPumpUntilIdle() != FALSE; }

    // A visible top-level window of its own class at (x, y) on the screen.
    void CreateTop(CWnd& wnd, UINT classStyle, int background, int x, int y, int w, int h,
                   DWORD style = WS_POPUP | WS_VISIBLE)
    {
        // background is a system colour index plus one, or 0 for no erasing. A failed ASSERT
        // leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(classStyle, nullptr, background), "top", style, x, y,
                                 w, h, nullptr, 0));
    }
    void CreateChild(CWnd& wnd, CWnd& parent, UINT classStyle, int background, DWORD exStyle, int x, int y,
                     int w, int h, UINT id)
    {
        // The parent has to be created first, since its handle is passed here.
        ASSERT_TRUE(wnd.CreateEx(exStyle, AfxRegisterWndClass(classStyle, nullptr, background), nullptr,
                                 WS_CHILD | WS_VISIBLE, x, y, w, h, parent.m_hWnd, id));
    }
    std::vector<std::string> Take()
    {
        // The swap leaves m_log empty, so the next call returns only newer lines.
        std::vector<std::string> out;
        out.swap(m_log);
        return out;
    }

    kesta::HeadlessBackend m_backend {640, 480};
    ResourceSet m_resources {};
    CWinApp m_app;
    std::vector<std::string> m_log;
};

#pragma once
// The whole shell on the headless backend: a fresh application object, framework and process
// state for each test. Input is given in the view's client coordinates, the ones the desktop
// sees; pixels are read in the desktop's coordinates (the frame's client area).

#include <gtest/gtest.h>

#include <iterator>
#include <list>
#include <memory>
#include <stdexcept>
#include <vector>

#include "DesktopFixture.h"
#include "app/EmulatorApp.h"
#include "app/MainFrame.h"
#include "app/Resource.h"
#include "platform/headless/HeadlessBackend.h"

struct SpiedMessage {
    UINT message;
    WPARAM wParam;
    int ctrlId;   // the receiver's child id: AFX_IDW_PANE_FIRST for the view
    bool toFrame; // the receiver is the main frame
};

class AppFixture : public ::testing::Test {
protected:
    static constexpr int kMenuBar = 19;
    static constexpr int kEdge = 2;

    void SetUp() override
    {
        ResetProcessState();
        BeforeStart();
        m_app = std::make_unique<CEmulatorApp>();
        ASSERT_TRUE(AfxWinInit(&m_backend, &KestaResources()));
        AfxSetMessageSpy([this](const MSG& m) {
            CWnd* pWnd = CWnd::FromHandle(m.hwnd);
            m_spy.push_back(
                {m.message, m.wParam, GetDlgCtrlID(m.hwnd), pWnd != nullptr && pWnd == AfxGetMainWnd()});
        });
        ASSERT_TRUE(m_app->InitInstance());
        m_frame = m_backend.Windows().front();
        Pump();
    }

    virtual void BeforeStart() {}

    void TearDown() override
    {
        AfxWinTerm();
        m_app.reset();
    }

    // Handles everything queued; false once the program has ended.
    bool Pump() { return AfxPumpUntilIdle(&m_exitCode) != FALSE; }

    CMainFrame* Frame() { return static_cast<CMainFrame*>(AfxGetMainWnd()); }
    const CDesktop* Desktop() { return Frame() ? Frame()->Desktop() : nullptr; }
    std::size_t WindowCount() { return Desktop() ? Desktop()->Windows().size() : 0; }
    // The emulated window at a place in the stack, 0 the top.
    CEmulatedWindow& Window(std::size_t fromTop)
    {
        static const std::list<CWindowController*> none;
        const CDesktop* desktop = Desktop();
        std::size_t i = 0;
        for (CWindowController* c : desktop ? desktop->Windows() : none)
            if (i++ == fromTop)
                return *c->m_pWindow;
        throw std::out_of_range("no emulated window at that place");
    }

    void MoveTo(int x, int y) { m_backend.MouseMove(m_frame, x + kEdge, y + kMenuBar + kEdge); }
    void Press(int x, int y, int clicks = 1)
    {
        m_backend.MouseDown(m_frame, x + kEdge, y + kMenuBar + kEdge, kesta::BUTTON_LEFT, clicks);
    }
    void Release(int x, int y) { m_backend.MouseUp(m_frame, x + kEdge, y + kMenuBar + kEdge); }
    void NewWindow()
    {
        m_backend.Chord(kesta::MOD_ALT, 'N');
        Pump();
    }
    // F4 pressed and handled while the modifiers are held (their live state counts).
    void HeldF4(unsigned mods)
    {
        if (mods & kesta::MOD_CTRL)
            m_backend.KeyDown(VK_CONTROL);
        if (mods & kesta::MOD_SHIFT)
            m_backend.KeyDown(VK_SHIFT);
        m_backend.KeyDown(VK_F4);
        m_backend.KeyUp(VK_F4);
        Pump();
        if (mods & kesta::MOD_SHIFT)
            m_backend.KeyUp(VK_SHIFT);
        if (mods & kesta::MOD_CTRL)
            m_backend.KeyUp(VK_CONTROL);
        Pump();
    }
    void CtrlF4() { HeldF4(kesta::MOD_CTRL); }

    // A presented pixel of the frame's client area (desktop coordinates), 0x00RRGGBB.
    std::uint32_t Screen(int x, int y) { return m_backend.ScreenPixel(m_frame, x, y + kMenuBar); }

    // Messages the view received, by message number.
    std::vector<SpiedMessage> ToView(UINT message) const
    {
        std::vector<SpiedMessage> out;
        for (const SpiedMessage& m : m_spy)
            if (m.message == message && m.ctrlId == static_cast<int>(AFX_IDW_PANE_FIRST))
                out.push_back(m);
        return out;
    }

    kesta::HeadlessBackend m_backend {1024, 768};
    std::unique_ptr<CEmulatorApp> m_app;
    std::vector<SpiedMessage> m_spy;
    int m_frame = 0;
    int m_exitCode = -1;
};

#pragma once
// CWnd: a C++ object attached to one framework window (HWND). Messages reach it through
// WindowProc, which searches its message maps and hands whatever no entry takes to
// DefWindowProc, the framework's default processing.

#include "platform/CmdTarget.h"

class CFrameWnd;
struct CCreateContext;

class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)

public:
    HWND m_hWnd = nullptr;

    CWnd() = default;
    ~CWnd() override; // destroys the window if it still exists
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    static CWnd* FromHandle(HWND hWnd); // the attached object, or null

    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr);
    BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                  int nWidth, int nHeight, HWND hWndParent, UINT nIDorHMenu, LPVOID lpParam = nullptr);
    virtual BOOL DestroyWindow();
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // Whether this window acts on the key message (WM_KEYDOWN or WM_SYSKEYDOWN) were it handled
    // now, in PreTranslateMessage or in its handler, changing nothing. A window that acts on keys
    // of its own answers with the same test its handler makes; the browser leaves every key
    // that no window takes to itself (F5, F11, Ctrl+W, ...).
    virtual BOOL TakesKey(const MSG* pMsg);

    BOOL ShowWindow(int nCmdShow);
    void UpdateWindow();
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetActiveWindow();
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    CWnd* GetParent() const;
    CFrameWnd* GetParentFrame() const;
    CWnd* GetTopLevelParent() const;
    int GetDlgCtrlID() const;
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    void GetClientRect(RECT* lpRect) const;
    void GetWindowRect(RECT* lpRect) const; // screen coordinates
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void Invalidate(BOOL bErase = TRUE);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // Framework entry point for every message sent or dispatched to the window.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

protected:
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Called after the window is gone; frames delete themselves here.
    virtual void PostNcDestroy();
    // Creation from a filled-in structure: PreCreateWindow, then the window and WM_CREATE.
    BOOL CreateFromStruct(CREATESTRUCT& cs);
    // The message being processed handed to the default processing.
    LRESULT Default();

    afx_msg void OnNcDestroy();

    DECLARE_MESSAGE_MAP()

    friend LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
};

// The window procedure of every window with an object attached: the object's WindowProc.
LRESULT AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// The window with the keyboard focus (a dialog control has no CWnd of its own), and a window's
// child id.
HWND GetFocus();
int GetDlgCtrlID(HWND hWnd);

// Registers (or finds) a window class and returns its name; the name stays valid for the run.
// nBackground is a system colour index + 1 (COLOR_WINDOW + 1), 0 for no background.
LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, int nBackground = 0,
                            HICON hIcon = nullptr);

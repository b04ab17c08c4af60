#pragma once
// Windows and their tree: the window records, the window classes, creation and destruction,
// geometry, showing and moving, and the sending of messages to a window's procedure.
//
// Every top-level window is one backend window; child windows live inside their top-level's
// pixels. A window's rectangle is in its parent's client coordinates (screen coordinates for a
// top-level); its non-client part (frame, caption, menu bar, client edge; user/Frame.h) is drawn
// by the window system, its client area by whoever handles WM_PAINT.

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/WinDef.h"
#include "surface/Damage.h"

class CWnd; // the framework object attached to a window; the window system never looks inside

namespace afx {

using WndProc = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct ClassRecord {
    WNDCLASS wc;
    std::string name;
    WndProc proc = nullptr; // the dialog controls' procedures; null for the framework's classes
};

struct MenuBarState; // user/MenuBar.h
struct ControlState; // user/Controls.h

} // namespace afx

struct WindowRecord {
    WindowRecord();
    ~WindowRecord();
    WindowRecord(const WindowRecord&) = delete;
    WindowRecord& operator=(const WindowRecord&) = delete;

    CWnd* pWnd = nullptr; // the attached object; null for the dialog controls
    const afx::ClassRecord* cls = nullptr;
    WindowRecord* parent = nullptr; // child windows
    WindowRecord* owner = nullptr;  // owned top-level windows (a dialog's frame)
    std::vector<WindowRecord*> children;
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT id = 0;
    std::string title;
    CRect rect;                  // parent client coordinates; screen for a top-level
    int backendId = 0;           // top-level windows
    kesta::BackendPixels pixels; // top-level windows
    CRect invalid;               // client coordinates; empty when nothing is invalid
    bool erase = false;          // erase the invalid area at the start of the paint
    bool isDialog = false;
    bool presentPending = false; // top-level: drawn into since the last present
    CDamage damage;              // top-level: what of `pixels` that drawing covered
    bool destroying = false;
    std::unique_ptr<afx::MenuBarState> menuBar;
    std::unique_ptr<afx::ControlState> control;
};

namespace afx {

// The window tree's state (user/Windows.cpp): every live window and every class.
using WindowList = std::list<std::unique_ptr<WindowRecord>>;
void WindowsReset();
const WindowList& AllWindows(); // every live window, in creation order

bool IsWindow(HWND h);
HWND FromBackendId(int id);
HWND TopLevelOf(HWND h);
bool IsTopLevel(HWND h);
bool IsInSubtree(HWND w, HWND root); // w is root or one of its descendants
bool IsVisibleChain(HWND h);         // the window and all its ancestors visible
bool IsEnabled(HWND h);
CRect ClientRect(HWND h);    // (0, 0, width, height) of the client area
CPoint WindowOrigin(HWND h); // the window's top-left corner in its top-level's pixels
CPoint ClientOrigin(HWND h); // the client area's top-left corner in its top-level's pixels
CRect WindowRectOnScreen(HWND h);
CRect VisibleClient(HWND h); // the client area in top-level pixels, clipped by the ancestors

// Creates a window, sends WM_CREATE and WM_SIZE, shows it when WS_VISIBLE is asked for. Null on
// failure; *pNcDestroyed tells whether WM_NCDESTROY was sent (the window got as far as WM_CREATE).
HWND Create(const CREATESTRUCT& cs, CWnd* pWnd, bool* pNcDestroyed);
const ClassRecord* FindClass(const char* name);
const ClassRecord* RegisterClass(const WNDCLASS& wc, const char* name, WndProc proc);
void Destroy(HWND h);
void Show(HWND h, bool show);
void Move(HWND h, const CRect& rect);
void SetTopLevelSize(HWND h, int width, int height); // the backend resized it

// How the window system reaches the framework object attached to a window (the framework
// hands them to SystemInit): a window with an object gets its messages through windowProc; the
// dialog controls through their class's procedure.
struct ObjectHooks {
    WndProc windowProc = nullptr;
    void (*attach)(CWnd* pWnd, HWND h) = nullptr; // the object's window exists, before WM_CREATE
};
void SetObjectHooks(const ObjectHooks& hooks);
LRESULT Send(HWND h, UINT message, WPARAM wParam, LPARAM lParam, unsigned keyState = 0);
void Dispatch(const MSG& msg);
LRESULT DefWindowProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam);
const MSG* CurrentMessage();                             // the message being handled, null outside any
void SetMessageSpy(std::function<void(const MSG&)> spy); // tests: every message a window receives

} // namespace afx

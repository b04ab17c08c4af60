#pragma once
// The window system under the framework classes, internal to platform/: window records, the
// message queue and the translation of backend input into messages, invalidation and paint,
// focus and activation, the menu bar and the two dialog controls.
//
// Every top-level window is one backend window; child windows live inside their top-level's
// pixels. A window's rectangle is in its parent's client coordinates (screen coordinates for a
// top-level); its non-client part (frame, caption, menu bar, client edge) is drawn here, its
// client area by whoever handles WM_PAINT.

#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/WinDef.h"
#include "surface/PixelTarget.h"

class CWnd;
struct ResourceSet;

namespace afx {

using WndProc = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct ClassRecord {
    WNDCLASS wc;
    std::string name;
    WndProc proc = nullptr; // the dialog controls' procedures; null for the framework's classes
};

struct MenuBarState {
    HMENU menu = nullptr;
    std::vector<CRect> items; // item rectangles, window coordinates
    int hot = -1;             // item under the pointer or chosen by the keyboard; -1: none
    bool keyboard = false;    // under keyboard control (F10, a lone Alt)
    bool tracking = false;    // the left button went down on an item and is still held
};

struct ControlState {
    bool isButton = false;
    bool isDefault = false;
    bool pressed = false;  // button: drawn pushed in
    bool tracking = false; // button: the left button went down on it
    bool spaceDown = false;
    UINT iconID = 0;       // static icon
};

} // namespace afx

struct WindowRecord {
    CWnd* pWnd = nullptr;               // the attached object; null for the dialog controls
    const afx::ClassRecord* cls = nullptr;
    WindowRecord* parent = nullptr;     // child windows
    WindowRecord* owner = nullptr;      // owned top-level windows (a dialog's frame)
    std::vector<WindowRecord*> children;
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT id = 0;
    std::string title;
    CRect rect;                         // parent client coordinates; screen for a top-level
    int backendId = 0;                  // top-level windows
    kesta::BackendPixels pixels;        // top-level windows
    CRect invalid;                      // client coordinates; empty when nothing is invalid
    bool erase = false;                 // erase the invalid area at the start of the paint
    bool isDialog = false;
    bool presentPending = false;        // top-level: drawn into since the last present
    CDamage damage;                     // top-level: what of `pixels` that drawing covered
    bool destroying = false;
    std::unique_ptr<afx::MenuBarState> menuBar;
    std::unique_ptr<afx::ControlState> control;
};

namespace afx {

// A device context of a top-level window's client area (GetDC).
struct DcRecord {
    HDC hdc = nullptr;
    HWND hwnd = nullptr;
    CPixelTarget target;
    std::uint64_t blits = 0;  // counters at the last present
    std::uint64_t writes = 0;
};

struct State {
    kesta::IBackend* backend = nullptr;
    const ResourceSet* resources = nullptr;
    std::list<std::unique_ptr<WindowRecord>> windows; // every live window, in creation order
    std::deque<kesta::BackendEvent> input;            // backend events not yet translated
    std::deque<MSG> posted;
    bool quit = false;
    int exitCode = 0;
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr; // the dialog controls only; the shell's windows never capture
    HWND closeTracking = nullptr; // the top-level whose close box the left button went down on
    HWND captionDrag = nullptr;   // the top-level being moved by its caption
    CPoint captionGrab;           // where in it (window coordinates) the caption was pressed
    const MSG* current = nullptr;
    std::list<DcRecord> dcs;
    std::list<ClassRecord> classes;
    int font = 0;        // the dialog and menu font, 8-point sans-serif
    int captionFont = 0; // its bold form
    int dialogFont = 0;  // the font of the dialog open last
    bool altAlone = false; // Alt went down and nothing else happened since
    bool noMoreInput = false;
    std::function<void(const MSG&)> spy; // tests: every message a window receives
};

State& S();
bool Ready();

// Metrics with standard settings.
inline constexpr int kMenuBarHeight = 19;
inline constexpr int kCaptionHeight = 18;
inline constexpr int kDialogFrame = 3;
inline constexpr int kBorder = 1;
inline constexpr int kClientEdge = 2;

// --- Windows (UserWindows.cpp) ---
bool IsWindow(HWND h);
HWND FromBackendId(int id);
HWND TopLevelOf(HWND h);
bool IsTopLevel(HWND h);
bool IsVisibleChain(HWND h); // the window and all its ancestors visible
bool IsEnabled(HWND h);
CRect Insets(HWND h);         // non-client widths: left, top, right, bottom
CRect ClientRect(HWND h);     // (0, 0, width, height) of the client area
CPoint WindowOrigin(HWND h);  // the window's top-left corner in its top-level's pixels
CPoint ClientOrigin(HWND h);  // the client area's top-left corner in its top-level's pixels
CRect WindowRectOnScreen(HWND h);
// Creates a window, sends WM_CREATE and WM_SIZE, shows it when WS_VISIBLE is asked for. Null on
// failure; *pNcDestroyed tells whether WM_NCDESTROY was sent (the window got as far as WM_CREATE).
HWND Create(const CREATESTRUCT& cs, CWnd* pWnd, bool* pNcDestroyed);
const ClassRecord* FindClass(const char* name);
const ClassRecord* RegisterClass(const WNDCLASS& wc, const char* name, WndProc proc);
CRect InsetsFor(DWORD style, DWORD exStyle, bool hasMenu);
CRect VisibleClient(HWND h); // the client area in top-level pixels, clipped by the ancestors
void InvalidateScreenRect(HWND top, const CRect& screen); // every window of top under it
void Destroy(HWND h);
void Show(HWND h, bool show);
void Move(HWND h, const CRect& rect);
void SetTopLevelSize(HWND h, int width, int height); // the backend resized it
LRESULT Send(HWND h, UINT message, WPARAM wParam, LPARAM lParam, unsigned keyState = 0);
void Post(HWND h, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam);
void Dispatch(const MSG& msg);

// --- Focus and activation (UserFocus.cpp) ---
void SetFocus(HWND h);
void SetActive(HWND top);
void Enable(HWND h, bool enable);
void OnBackendFocus(HWND top, bool gained);

// --- Paint (UserPaint.cpp) ---
// client null: the whole client area. The children under it are invalid too, except `skip`.
void Invalidate(HWND h, const CRect* client, bool erase, HWND skip = nullptr);
void InvalidateFrame(HWND h);   // non-client and client, the window and its children
HWND FindPaintWindow();
CRect BeginPaint(HWND h);       // erases and validates; returns the painted area
void UpdateNow(HWND h);
void PaintNonClient(HWND h);
void PaintCloseBoxPushed(HWND top, bool pushed);
void PresentPending();
// `area` (top-level pixel coordinates) of the top-level was drawn on, by `by` or by the window
// system itself (null): it is presented with the next PresentPending, and the other device
// contexts on those pixels learn that their pixels changed under them.
void MarkDrawn(HWND top, const CRect& area, const CPixelTarget* by = nullptr);
// The top-level's pixels may all be new (resized, exposed): its next present, whatever causes
// it, shows all of them.
void MarkAllDrawn(HWND top);
void RefreshTargets(HWND top);  // the top-level's pixels moved or resized

// --- Input and the queue (UserInput.cpp) ---
bool GetMessage(MSG* msg); // false when no input can ever come again
void TranslateBackendEvent(const kesta::BackendEvent& ev);

// --- Menu bar (MenuBar.cpp) ---
void MenuBarLayout(HWND top);
void MenuBarPaint(HWND top);
int MenuBarHit(HWND top, CPoint windowPoint);
bool MenuBarMouse(HWND top, const kesta::BackendEvent& ev, CPoint windowPoint);
bool MenuBarKey(HWND top, const kesta::BackendEvent& ev); // true: the menu took the key
bool MenuBarSysKey(HWND top, UINT message, WPARAM key);
void MenuBarCancel(HWND top);
void MenuBarPointerLeft(HWND top); // the pointer left the window: no item stays lit under it

// --- Dialog controls (Controls.cpp) ---
LRESULT StaticProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ButtonProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam);
void DrawIcon(HWND top, const IconResource* icon, int size, CPoint at, const CRect& clip);
CRect CloseBoxRect(HWND top); // window coordinates; empty without WS_SYSMENU and a caption
CRect CaptionRect(HWND top);  // window coordinates, close box included; empty without a caption

// --- Drawing into a top-level's pixels (Draw.cpp) ---
void Fill(HWND top, const CRect& r, COLORREF color, const CRect& clip);
void Text(HWND top, int font, const char* text, int x, int y, COLORREF color, const CRect& clip);
int TextWidth(int font, const char* text);
int FontHeight(int font);
int FontAscent(int font);
// Draws text with its '&' mnemonic underlined (unless noPrefix); returns the width drawn.
int PrefixText(HWND top, int font, const char* text, int x, int y, COLORREF color,
               const CRect& clip, bool noPrefix = false);
std::string StripPrefix(const char* text);
void Edge3D(HWND top, const CRect& r, COLORREF topLeft, COLORREF bottomRight, const CRect& clip);

CRect Intersect(const CRect& a, const CRect& b);
bool IsEmpty(const RECT& r);
bool Contains(const RECT& r, CPoint p);
CRect Offset(const CRect& r, int dx, int dy);
CRect Union(const CRect& a, const CRect& b);

} // namespace afx

// Whether the message loop has taken WM_QUIT (a nested modal loop passes it on).
bool AfxQuitTaken();

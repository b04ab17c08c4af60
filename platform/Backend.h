#pragma once
// The one interface between our application framework and a window system.
//
// The framework (platform/*.cpp) is the only caller. It owns all window behaviour: menu bar,
// captions, edges, child windows, focus among them, modality, message queue, mouse-move
// coalescing, double-click messages, paints. A backend only gives it plain top-level windows
// with pixels, input events and text. Four implementations: platform/wayland/ (the Wayland
// client library on shared memory, made by CreateWaylandBackend), platform/sdl/ (SDL2 on X11,
// made by CreateSdlBackend), platform/web/ (canvases in a browser, made by CreateWebBackend) and
// platform/headless/ (tests drive it without a display).
//
// Conventions for every operation:
// - One thread: the framework calls everything from its message loop; nothing is re-entered.
//   PostQuit alone may be called from any thread, at any time.
// - Coordinates are integer pixels. Screen coordinates have their origin at the top-left corner
//   of the display; window coordinates at the top-left pixel of the window's own pixel buffer
//   (there is no decoration of the backend's: what the framework draws is the whole window).
// - Pixels are 32-bit words 0x00RRGGBB, row after row; the top byte is ignored on present.
// - A window id is a positive int, unique for the backend's life; 0 means "no window". An
//   operation given an unknown id does nothing and returns false / an empty result.
// - Strings are UTF-8 and NUL-terminated.

#include <algorithm>
#include <cstdint>
#include <memory>

#include "platform/Keys.h"

namespace kesta {

struct BackendRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The part of r inside a width x height window, false when nothing is; 64-bit sums, so that no
// coordinate overflows. Every backend clips the rectangles it is asked to present with it.
inline bool ClipToWindow(const BackendRect& r, int width, int height, BackendRect* out)
{
    const long long left = std::max(0LL, static_cast<long long>(r.x));
    const long long top = std::max(0LL, static_cast<long long>(r.y));
    const long long right = std::min(static_cast<long long>(width), static_cast<long long>(r.x) + r.width);
    const long long bottom = std::min(static_cast<long long>(height), static_cast<long long>(r.y) + r.height);
    if (left >= right || top >= bottom)
        return false;
    *out = BackendRect {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                        static_cast<int>(bottom - top)};
    return true;
}

// A window's pixels as the framework draws into them. Valid until the next PollEvent /
// WaitEvent that reports a resize of that window, or until the window is destroyed; the
// framework asks again after every WindowResized event. Contents persist between presents.
struct BackendPixels {
    std::uint32_t* pixels = nullptr; // 0x00RRGGBB; null when the window has no pixels
    int width = 0;
    int height = 0;
    int pitch = 0; // pixels (not bytes) from one row to the next, >= width
};

// Modifier bits carried by key and mouse events: the state of the modifier keys when the window
// system produced the event (either key of a pair counts).
inline constexpr unsigned MOD_SHIFT = 1u;
inline constexpr unsigned MOD_CTRL = 2u;
inline constexpr unsigned MOD_ALT = 4u;

enum class BackendEventType {
    None,
    Quit,              // the user asked the whole program to end (e.g. the session closes)
    WindowClose,       // a close request for `window` (e.g. the window manager's close)
    WindowExposed,     // part of `window` was uncovered: the framework repaints all of it
    WindowResized,     // `window` now has `width` x `height` pixels (ask GetWindowPixels again)
    WindowFocusGained, // `window` got the keyboard focus of the window system
    WindowFocusLost,   // `window` lost it
    MouseMove,         // the pointer is at (x, y) of `window`
    MouseLeave,        // the pointer left `window` (no button held)
    MouseDown,         // `button` pressed at (x, y) of `window`
    MouseUp,           // `button` released at (x, y) of `window`
    KeyDown,           // `key` pressed, or auto-repeated while held (`repeat` true)
    KeyUp,             // `key` released
};

inline constexpr int BUTTON_LEFT = 1;
inline constexpr int BUTTON_MIDDLE = 2;
inline constexpr int BUTTON_RIGHT = 3;

struct BackendEvent {
    BackendEventType type = BackendEventType::None;
    int window = 0; // the window the event belongs to; 0 for Quit
    // Mouse events: position in window coordinates. While a button is held the pointer may be
    // reported beyond the window (negative or >= size); the framework filters by position.
    int x = 0;
    int y = 0;
    int button = 0; // MouseDown / MouseUp: BUTTON_LEFT, BUTTON_MIDDLE or BUTTON_RIGHT
    // MouseDown: 1 for a single press, 2 for the second press of a double click (same button,
    // within the system's double-click time and a 4-pixel radius of the first), 3 and more for
    // the presses that follow within the same limits. The framework turns an even count into a
    // double click, so a triple click is press, double click, press.
    int clicks = 0;
    int key = 0;         // KeyDown / KeyUp: a virtual-key code of Keys.h; 0 for keys it lacks
    bool repeat = false; // KeyDown: an auto-repeat of a key already down
    unsigned mods = 0;   // key and mouse events: MOD_* bits at the time of the event
    int width = 0;       // WindowResized: the new size
    int height = 0;
};

// What CreateWindow makes. Windows start hidden; ShowWindow makes them visible.
struct BackendWindowSpec {
    const char* title = ""; // shown by the window system (task bar, window list)
    BackendRect rect;       // screen position and size in pixels, width and height >= 1
    bool maximized = false; // cover the work area (GetWorkArea); rect then gives that area too
    int owner = 0;          // a window this one belongs to (a dialog's frame), or 0
    // The window system's icon for the window (task bar, window switcher): iconSize x iconSize
    // pixels 0xAARRGGBB, row after row, alpha 0 transparent; null for none. Read during
    // CreateWindow only: a backend keeps a copy if it needs one.
    const std::uint32_t* icon = nullptr;
    int iconSize = 0;
    // Larger images of the same icon, for dense screens and large task bars: `moreIconCount`
    // images of `moreIconSizes[i]` pixels square at `moreIcons[i]`, as `icon` is. Read during
    // CreateWindow only; a backend that takes one image only uses `icon`.
    const std::uint32_t* const* moreIcons = nullptr;
    const int* moreIconSizes = nullptr;
    int moreIconCount = 0;
};

// A font opened by OpenFont. Sizes are in points at 96 dots per inch.
struct BackendFontSpec {
    const char* face = "MS Sans Serif"; // asked-for face; a backend maps it to what it has
    int pointSize = 8;
    bool bold = false;
};

struct BackendFontMetrics {
    int height = 0; // line height in pixels (ascent + descent); the dialog's vertical base unit
    int ascent = 0; // pixels from the top of a line to its baseline
};

// What the window system says of the screen's density, for the program's scale (Scale.h).
struct BackendScaleHint {
    int output = 0; // the scale the compositor gives the output (Wayland); 0 when it says none
    double dpi = 0; // the dots per inch the desktop's settings give (X11's Xft.dpi); 0 for none
};

class IBackend {
public:
    virtual ~IBackend() = default;

    // --- The display ---

    // The display's full size in pixels. The framework reports it as the screen size
    // (GetDeviceCaps HORZRES / VERTRES), which is the size of the desktop's back buffer.
    virtual void GetDisplaySize(int* width, int* height) = 0;
    // The screen area a maximized window covers: the display minus panels and task bars.
    virtual BackendRect GetWorkArea() = 0;
    // The density the window system asks for, read once before the first window is made.
    virtual BackendScaleHint GetScaleHint() { return {}; }

    // --- Windows ---

    // Creates a hidden, undecorated top-level window; returns its id, or 0 on failure.
    virtual int CreateWindow(const BackendWindowSpec& spec) = 0;
    // Destroys the window; events of it still queued are dropped. Unknown ids are ignored.
    virtual void DestroyWindow(int window) = 0;
    // Shows or hides the window. Showing does not present: the framework presents after it paints.
    virtual void ShowWindow(int window, bool show) = 0;
    // The window's position and size on the screen as the window system has them now.
    virtual BackendRect GetWindowRect(int window) = 0;
    // Puts the window's top-left corner at (x, y) of the screen. Unknown ids are ignored.
    virtual void MoveWindow(int window, int x, int y) = 0;
    // The window's pixels (see BackendPixels); an empty result for an unknown id.
    virtual BackendPixels GetWindowPixels(int window) = 0;
    // Puts the window's pixels on screen: `count` rectangles in window coordinates, or the whole
    // window when count is 0. Rectangles are clipped to the window. Until this call nothing the
    // framework drew is visible; after it, all of it is.
    virtual void Present(int window, const BackendRect* rects, int count) = 0;
    // Raises the window and gives it the window system's keyboard focus. The framework calls it
    // when it activates a window (the frame at start, the About box, the frame again after it).
    virtual void FocusWindow(int window) = 0;
    // Tells the window system that `window` is modal for `owner` (0: no longer modal), so that a
    // window manager keeps it above its owner. A hint only: the framework itself drops the
    // owner's input while it is disabled.
    virtual void SetModalFor(int window, int owner) = 0;

    // --- Input ---

    // Takes the next event from the backend's queue into *event. PollEvent returns false at once
    // when there is none. WaitEvent blocks until there is one and returns true; it returns false
    // only when no event can ever come (a headless backend with an empty queue, or a failure).
    // The framework coalesces pointer moves itself: a backend delivers every move it has.
    virtual bool PollEvent(BackendEvent* event) = 0;
    virtual bool WaitEvent(BackendEvent* event) = 0;
    // The one call another thread may make (the end-signal thread does): a WaitEvent or
    // PollEvent in the main thread soon returns an event of type Quit.
    virtual void PostQuit() = 0;
    // Whether the key (a virtual-key code; VK_SHIFT, VK_CONTROL, VK_MENU mean either key of the
    // pair) is down right now: the live state at the moment of the call, not the state carried by
    // the event being handled. GetAsyncKeyState answers from it.
    virtual bool IsKeyDown(int key) = 0;
    // Where the pointer is on the screen: live, as IsKeyDown is.
    virtual void GetPointerPosition(int* x, int* y) = 0;

    // --- Text ---

    // Opens a font; returns a positive id, or 0 when no font can be had. Asking for the same font
    // twice may return the same id. Fonts live as long as the backend.
    virtual int OpenFont(const BackendFontSpec& spec) = 0;
    virtual BackendFontMetrics GetFontMetrics(int font) = 0;
    // The advance width in pixels of the text on one line (no wrapping, no '&' processing).
    // The framework derives the dialog's horizontal base unit from the width of
    // "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz".
    virtual int MeasureText(int font, const char* text) = 0;
    // Draws one line of text with its top-left corner at (x, y) of `target` in `color`
    // (0x00RRGGBB), blending only the glyphs' own pixels over what is there (no background).
    // Nothing is written outside `clip` (target coordinates) or outside the target.
    virtual void DrawText(int font, const char* text, int x, int y, std::uint32_t color,
                          const BackendPixels& target, const BackendRect& clip) = 0;
};

// The Wayland backend (platform/wayland/). Returns null when no Wayland display can be reached
// (WAYLAND_DISPLAY, or the default socket), saying nothing; when one is reached but cannot host
// the program (no shared memory, no xdg-shell) it writes the reason to stderr and *failed is set.
std::unique_ptr<IBackend> CreateWaylandBackend(bool* failed);
// The SDL2 backend (platform/sdl/), on X11. Returns null when SDL's video subsystem cannot start.
// With `failed`: saying nothing when no X11 display can be opened (DISPLAY unset or naming none),
// and writing the reason to stderr, with *failed set, when one opens but SDL cannot start on it;
// without it, the reason is written in either case.
std::unique_ptr<IBackend> CreateSdlBackend(bool* failed = nullptr);
// The browser backend (platform/web/, Emscripten builds only). Returns null, after writing the
// reason to stderr, when the page cannot host it.
std::unique_ptr<IBackend> CreateWebBackend();

} // namespace kesta

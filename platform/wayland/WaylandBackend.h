#pragma once
// The Wayland backend: plain xdg-shell toplevels whose pixels reach the compositor through
// shared-memory buffers (wl_shm), input from wl_seat with the compositor's keymap through
// xkbcommon, the cursor theme's arrow through libwayland-cursor, text from the shared TtfText.
// It loads no OpenGL library.
//
// Start reading at CreateWaylandBackend (WaylandBackend.cpp). The connection, windows and
// presenting live there; the pointer, the keyboard and key repeat in WaylandInput.cpp.
//
// What this backend keeps to:
// - The framework draws into pixels of the backend's own. Each window has a pool of buffers
//   (two, a third when the compositor holds both); a buffer remembers the rectangles presented
//   since it was last used, so a present copies those and the new rectangles into a free
//   buffer, attaches it, damages only the new rectangles (damage_buffer) and commits. It waits
//   for the compositor only when every buffer is busy.
// - A window's size is what the compositor's configure says: a maximized frame gets the work
//   area (weston keeps its panel free, sway gives its tile). The configure is acknowledged with
//   the first commit of a buffer of that size, never before, since a compositor may check a
//   maximized window's buffer against it.
// - Wayland does not tell a client where its windows are, nor lets it place them or take the
//   focus: positions are the framework's own, the pointer's screen position is the window's
//   position plus the pointer's place in it, and FocusWindow is a no-op. A MoveWindow while a
//   button is held on the window (the framework's caption drag) hands the drag to the compositor
//   (an interactive move), which keeps the pointer till the release: the framework gets that
//   release at once, and the window keeps its position for the framework. A dialog has its owner
//   as parent, so compositors keep it above (sway floats it).
// - While a button is held the compositor sends the pointer's moves and the release to the
//   window it was pressed in, also beyond its edges: the capture a drag needs.
// - Key repeat is the client's: a timer at the compositor's rate and delay.
// - The display gone (the compositor ended or closed the connection) ends the program at once,
//   in whatever state, with a message naming the display and status 1; it is never a quit.
// - Buffers have the output's scale (wl_surface.set_buffer_scale), one of our pixels per pixel of
//   the output: sizes and positions here are buffer pixels, the compositor's surface pixels
//   times that scale (configures, the pointer). The program's own scale is above this.

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Backend.h"

struct wl_buffer;
struct wl_compositor;
struct wl_cursor;
struct wl_cursor_theme;
struct wl_display;
struct wl_keyboard;
struct wl_output;
struct wl_pointer;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct wl_surface;
struct xdg_surface;
struct xdg_toplevel;
struct xdg_wm_base;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct zxdg_decoration_manager_v1;
struct zxdg_toplevel_decoration_v1;

namespace kesta {

class TtfText;

class WaylandBackend final : public IBackend {
public:
    WaylandBackend();
    ~WaylandBackend() override;
    WaylandBackend(const WaylandBackend&) = delete;
    WaylandBackend& operator=(const WaylandBackend&) = delete;

    // Connects to the display. False when none can be reached (*reached false), or when the one
    // reached cannot host the program (*reached true, the reason in *error).
    bool Start(bool* reached, std::string* error);

    void GetDisplaySize(int* width, int* height) override;
    BackendRect GetWorkArea() override;
    BackendScaleHint GetScaleHint() override; // the output's scale
    int BufferScale() const { return m_bufferScale; }

    int CreateWindow(const BackendWindowSpec& spec) override;
    void DestroyWindow(int window) override;
    void ShowWindow(int window, bool show) override;
    BackendRect GetWindowRect(int window) override;
    void MoveWindow(int window, int x, int y) override;
    BackendPixels GetWindowPixels(int window) override;
    void Present(int window, const BackendRect* rects, int count) override;
    void FocusWindow(int window) override;
    void SetModalFor(int window, int owner) override;

    bool PollEvent(BackendEvent* event) override;
    bool WaitEvent(BackendEvent* event) override;
    void PostQuit() override;
    bool IsKeyDown(int key) override;
    void GetPointerPosition(int* x, int* y) override;

    int OpenFont(const BackendFontSpec& spec) override;
    BackendFontMetrics GetFontMetrics(int font) override;
    int MeasureText(int font, const char* text) override;
    void DrawText(int font, const char* text, int x, int y, std::uint32_t color, const BackendPixels& target,
                  const BackendRect& clip) override;

    // For tests: the rectangles each commit of the window damaged since the last call, as handed
    // to the compositor (after clipping).
    std::vector<std::vector<BackendRect>> TakeDamageLog(int window);
    // The number of buffers the window has now.
    int BufferCount(int window);

    // --- Called by the listeners (WaylandBackend.cpp, WaylandInput.cpp) ---
    struct Buffer {
        WaylandBackend* owner = nullptr;
        int window = 0;
        wl_buffer* buffer = nullptr;
        std::uint32_t* data = nullptr;
        std::size_t bytes = 0;
        int width = 0;
        int height = 0;
        bool busy = false;               // attached and not yet released by the compositor
        bool obsolete = false;           // of a size the window no longer has: destroyed once released
        bool whole = true;               // nothing of it is current
        std::vector<BackendRect> missed; // presented since it was last brought up to date
    };
    struct Window {
        WaylandBackend* backend = nullptr;
        int id = 0;
        wl_surface* surface = nullptr;
        xdg_surface* xdg = nullptr;
        xdg_toplevel* toplevel = nullptr;
        zxdg_toplevel_decoration_v1* decoration = nullptr;
        BackendRect rect; // the framework's position; the size of the pixels
        std::vector<std::uint32_t> pixels;
        std::vector<std::unique_ptr<Buffer>> buffers;
        int owner = 0;
        bool maximized = false;
        bool shown = false;
        bool mapped = false;     // a buffer is attached since it was shown
        bool configured = false; // the compositor's first configure since the role was given
        bool ackPending = false;
        std::uint32_t serial = 0;
        int configWidth = 0; // the size of the last toplevel configure; 0 lets the client choose
        int configHeight = 0;
        int resizeWidth = 0; // the size of the last WindowResized queued, until it is taken
        int resizeHeight = 0;
        std::vector<std::vector<BackendRect>> damageLog;
    };

    void OnGlobal(wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version);
    void OnGlobalRemove(std::uint32_t name);
    void OnToplevelConfigure(Window& w, int width, int height);
    void OnSurfaceConfigure(Window& w, std::uint32_t serial);
    void OnToplevelClose(Window& w);
    void OnBufferRelease(Buffer& b);
    void OnSeatCapabilities(std::uint32_t caps);
    void OnOutputMode(int width, int height);
    void OnOutputScale(int scale);
    // Input (WaylandInput.cpp).
    void OnPointerEnter(std::uint32_t serial, wl_surface* surface, double x, double y);
    void OnPointerLeave(wl_surface* surface);
    void OnPointerMotion(double x, double y);
    void OnPointerButton(std::uint32_t serial, std::uint32_t time, std::uint32_t button, bool pressed);
    void OnKeymap(int fd, std::uint32_t size);
    void OnKeyboardEnter(wl_surface* surface, const std::vector<std::uint32_t>& keys);
    void OnKeyboardLeave();
    void OnKey(std::uint32_t key, bool pressed);
    void OnModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                     std::uint32_t group);
    void OnRepeatInfo(int rate, int delay);

private:
    Window* Find(int window);
    int IdOf(wl_surface* surface) const;
    void Push(const BackendEvent& event);
    // Reads and dispatches what the compositor sent; blocks until something arrives (an event
    // of the compositor's, a key repeat, a posted quit) when `block` is set.
    void Pump(bool block);
    // The connection is gone: says so and ends the program with status 1.
    [[noreturn]] void Lost();
    void Flush();
    // Gives the window its role's first commit and waits for the compositor's configure.
    bool Configure(Window& w);
    void Resize(Window& w, int width, int height);
    void AckIfReady(Window& w);
    Buffer* FreeBuffer(Window& w);
    void DestroyBuffer(Buffer* b);
    void DestroyWindowObjects(Window& w);
    // Input state.
    void StopRepeat();
    void StartRepeat(std::uint32_t key);
    void OnRepeatTimer();
    int VirtualKey(std::uint32_t key) const;
    unsigned Mods() const;

    std::string m_name; // the display's name, for messages
    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    wl_compositor* m_compositor = nullptr;
    std::uint32_t m_compositorVersion = 0;
    wl_shm* m_shm = nullptr;
    xdg_wm_base* m_wmBase = nullptr;
    zxdg_decoration_manager_v1* m_decorations = nullptr;
    wl_seat* m_seat = nullptr;
    std::uint32_t m_seatVersion = 0;
    wl_output* m_output = nullptr;
    std::uint32_t m_outputName = 0;
    int m_outputWidth = 0;
    int m_outputHeight = 0;
    int m_outputScale = 1;
    int m_bufferScale = 1; // of every window's buffers, from the output's scale at start
    wl_pointer* m_pointer = nullptr;
    wl_keyboard* m_keyboard = nullptr;
    wl_cursor_theme* m_cursorTheme = nullptr;
    wl_cursor* m_cursor = nullptr;
    wl_surface* m_cursorSurface = nullptr;

    std::map<int, Window> m_windows;
    int m_nextWindow = 1;
    std::deque<BackendEvent> m_queue;
    BackendRect m_workArea; // the last maximized configure's size; empty until there is one

    // The pointer.
    int m_pointerWindow = 0;
    int m_pointerX = 0;
    int m_pointerY = 0;
    int m_lastMotionX = 0; // surface coordinates of the last motion
    int m_lastMotionY = 0;
    int m_buttonsHeld = 0;
    std::uint32_t m_pressSerial = 0; // of the last press, for an interactive move
    int m_lastButton = 0;
    std::uint32_t m_lastPressTime = 0;
    int m_clickX = 0;
    int m_clickY = 0;
    int m_clicks = 0;

    // The keyboard.
    xkb_context* m_xkb = nullptr;
    xkb_keymap* m_keymap = nullptr;
    xkb_state* m_xkbState = nullptr;
    int m_keyboardWindow = 0;
    std::map<std::uint32_t, int> m_keysDown; // evdev code -> virtual key
    int m_repeatRate = 25;                   // per second; 0: no repeat
    int m_repeatDelay = 600;
    std::uint32_t m_repeatKey = 0;
    bool m_repeating = false;
    int m_repeatTimer = -1; // timerfd

    // PostQuit from any thread: the flag, and an eventfd that wakes the wait.
    std::atomic<bool> m_quitPosted {false};
    int m_wake = -1;

    std::unique_ptr<TtfText> m_text;
};

} // namespace kesta

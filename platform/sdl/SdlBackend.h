#pragma once
// The SDL2 backend: plain top-level windows drawn through SDL's window surface, input from SDL's
// event queue, text from SDL2_ttf with the font file that fontconfig picks.
//
// Start reading at CreateSdlBackend (SdlBackend.cpp). Windows and presenting live there, the
// translation of SDL events in SdlEvents.cpp, keys in SdlKeys.cpp; text is the shared TtfText.
//
// What this backend keeps to, learnt from SDL 2.26 on X11:
// - It runs on SDL's X11 driver only: on Wayland the program runs on the Wayland backend
//   (platform/wayland/), since SDL's Wayland driver presents through OpenGL only.
// - Frame-buffer acceleration is off, so a window surface is a plain shared-memory image; the
//   hidden OpenGL path SDL takes otherwise costs several times as much per present.
// - When the window surface is 0x00RRGGBB the framework draws straight into it; otherwise it draws
//   into a shadow image that each present converts.
// - SDL's mouse auto-capture stays on: a release outside the window still arrives, with a
//   position outside it, and SDL's idea of the buttons stays right.
// - Modality and focus are the framework's; SDL only gets hints.
// - Without a display SDL would fall back on a driver that draws nowhere; that counts as no
//   display unless SDL_VIDEODRIVER asks for it (SdlX11.cpp has the one X error it filters).

#include <SDL.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/text/TtfText.h"

namespace kesta {

class SdlBackend final : public IBackend {
public:
    SdlBackend() = default;
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // Starts SDL's video subsystem; false, with SDL's reason in *error, when it cannot, and
    // *reached false when that is for want of an X11 display.
    bool Start(std::string* error, bool* reached);

    void GetDisplaySize(int* width, int* height) override;
    BackendRect GetWorkArea() override;
    BackendScaleHint GetScaleHint() override;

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

private:
    struct Window {
        SDL_Window* sdl = nullptr;
        // The window surface, fetched only in RefreshPixels: SDL frees the old one when it is
        // fetched after a resize, and the framework may still hold pixels of it until then.
        SDL_Surface* surface = nullptr;
        // Where the framework draws when the window surface is not 0x00RRGGBB.
        std::vector<std::uint32_t> shadow;
        BackendPixels pixels;
        bool direct = false;
        bool valid = false; // pixels match the window's current surface
        int owner = 0;      // the window this one is modal for (SetModalFor), or 0
        // The window has grown beyond what a window surface holds: the framework keeps drawing
        // into the pixels it had, which are put on screen without SDL (PutPixelsX11).
        bool oversize = false;
    };

    Window* Find(int window);
    bool RefreshPixels(Window& w);
    // Turns one SDL event into *out; false for events the framework has no use for.
    bool Translate(const SDL_Event& in, BackendEvent* out);
    int IdOf(Uint32 sdlWindowId) const;
    // Blocks until the X connection has input to read (true), or until there is nothing of it to
    // wait on or another thread has queued an event (false: SDL's own wait takes over).
    bool WaitForInput();
    static int SDLCALL OnEventQueued(void* backend, SDL_Event* event);

    std::map<int, Window> m_windows;
    int m_nextWindow = 1;
    std::unique_ptr<TtfText> m_text = std::make_unique<TtfText>();
    bool m_started = false;
    // The X screen's size when a window last grew beyond the display SDL knows (the screen grew
    // under it), 0 before: the display is at least that large.
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    // A pipe that another thread's SDL_PushEvent writes a byte to (OnEventQueued), so that a wait
    // on the X connection wakes for it too; -1 when there is none.
    int m_wake[2] = {-1, -1};
    SDL_threadID m_mainThread = 0;
    static constexpr Uint64 kPumpAtLeastEveryMs = 10;
    Uint64 m_lastPump = 0; // SDL_GetTicks64 at the last pump of the X connection
};

// Drops the one X error that SDL's event wakeups cause when a window has just been destroyed
// (SdlX11.cpp; no-ops in builds without X11). Installed before SDL starts, removed after it.
void InstallX11ErrorFilter();
void RemoveX11ErrorFilter();
// Xft.dpi of the X server's resource database, 0 when there is none (SdlX11.cpp).
double ReadX11Dpi();
// Puts every image of the spec's icon (the first, then the larger ones) in the window's
// _NET_WM_ICON; false where that cannot be done (not X11).
bool SetIconsX11(SDL_Window* window, const BackendWindowSpec& spec);
// Whether the X11 display that DISPLAY names opens (a connection made and closed again).
bool X11DisplayOpens();
// Puts the rectangles of pixels (0x00RRGGBB) into the window's top-left corner straight through
// Xlib, for a window larger than SDL's window surface can be; false where that cannot be done
// (not X11, a visual of another pixel layout).
bool PutPixelsX11(SDL_Window* window, const BackendPixels& pixels, const SDL_Rect* rects, int count);
// The size of the X screen the window is on, as the server has it now (SDL keeps the size it
// found at start when RandR changes it); false where that cannot be asked.
bool ScreenSizeX11(SDL_Window* window, int* width, int* height);
// The work area the window manager gives (_NET_WORKAREA of the window's screen) as it is now;
// false where there is none.
bool WorkAreaX11(SDL_Window* window, BackendRect* area);
// Whether a window surface of width x height pixels can be had at all: SDL multiplies its
// height and pitch in an int.
bool SurfaceCanHold(int width, int height);

// The X connection of SDL's X11 driver behind a window (null on any other driver), its socket,
// and whether Xlib holds events already read from it (asking reads nothing).
void* X11DisplayOf(SDL_Window* window);
int X11Descriptor(void* display);
bool X11EventsQueued(void* display);

// Key translation (SdlKeys.cpp).
int VirtualKeyFromSdl(const SDL_Keysym& key);
bool IsVirtualKeyDown(int key);
unsigned ModsFromSdl(Uint16 mod);

} // namespace kesta

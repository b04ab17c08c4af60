#pragma once
// The SDL2 backend: plain top-level windows drawn through SDL's window surface, input from SDL's
// event queue, text from SDL2_ttf with the font file that fontconfig picks.
//
// Start reading at CreateSdlBackend (SdlBackend.cpp). Windows and presenting live there, the
// translation of SDL events in SdlEvents.cpp, keys in SdlKeys.cpp, fonts and text in SdlText.cpp.
//
// What this backend keeps to, learnt from SDL 2.26 on X11 and on Wayland:
// - Frame-buffer acceleration is off, so a window surface is a plain shared-memory image; the
//   hidden OpenGL path SDL takes otherwise costs several times as much per present.
// - Except on Wayland, where SDL 2.26 has no window surface but that OpenGL path: there the
//   window surface is SDL's streaming texture, presented through OpenGL ES 2 (EGL on the
//   Wayland surface; Mesa's software rasteriser where there is no GPU). Without a working
//   OpenGL driver there is no way to show anything, and CreateWindow fails saying so.
// - Wayland lets the compositor place windows and decide focus: MoveWindow and FocusWindow are
//   requests it may ignore. The About box is a dialog of its frame there (a parent set once it
//   is shown), so that compositors keep it over the frame.
// - When the window surface is 0x00RRGGBB the framework draws straight into it; otherwise it draws
//   into a shadow image that each present converts.
// - SDL's mouse auto-capture stays on: a release outside the window still arrives, with a
//   position outside it, and SDL's idea of the buttons stays right.
// - Modality and focus are the framework's; SDL only gets hints.
// - Without a display SDL would fall back on a driver that draws nowhere; that counts as no
//   display unless SDL_VIDEODRIVER asks for it (SdlX11.cpp has the one X error it filters).

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Backend.h"

namespace kesta {

class SdlBackend final : public IBackend {
public:
    SdlBackend() = default;
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // Starts SDL's video subsystem; false, with SDL's reason in *error, when it cannot.
    bool Start(std::string* error);

    void GetDisplaySize(int* width, int* height) override;
    BackendRect GetWorkArea() override;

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
        bool valid = false;          // pixels match the window's current surface
        int owner = 0;               // the window this one is modal for (SetModalFor), or 0
        bool maximizeOnShow = false; // Wayland: maximized once shown (CreateWindow)
    };
    struct Font {
        std::string file;
        int pointSize = 0;
        bool bold = false;
        TTF_Font* ttf = nullptr; // null: the block font (BlockFont.h)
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
    std::vector<Font> m_fonts; // font id = index + 1
    bool m_started = false;
    bool m_ttfStarted = false;
    bool m_fontconfigStarted = false;
    bool m_noFontReported = false;
    bool m_wayland = false; // SDL runs on its Wayland driver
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

// The X connection of SDL's X11 driver behind a window (null on any other driver), its socket,
// and whether Xlib holds events already read from it (asking reads nothing).
void* X11DisplayOf(SDL_Window* window);
int X11Descriptor(void* display);
bool X11EventsQueued(void* display);

// Key translation (SdlKeys.cpp).
int VirtualKeyFromSdl(const SDL_Keysym& key);
bool IsVirtualKeyDown(int key);
unsigned ModsFromSdl(Uint16 mod);

// Font lookup (SdlText.cpp), after FcInit: the file fontconfig gives for a face, empty when it
// has none.
std::string FindFontFile(const char* face, bool bold);
// Any scalable font file fontconfig knows, empty when it knows none.
std::string FindAnyFontFile();

} // namespace kesta

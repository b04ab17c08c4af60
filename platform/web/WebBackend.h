#pragma once
// The browser backend: every top-level window is a <canvas> of the page, input comes from
// Emscripten's html5 callbacks, text from the canvas's own text drawing with the DejaVu Sans
// files served beside the page.
//
// Start reading at CreateWebBackend (WebBackend.cpp). Windows, presenting and the event queue
// live there, the translation of the browser's mouse, key and focus events in WebEvents.cpp,
// text in WebText.cpp, and the page side of all of it in library_kesta.js.
//
// What this backend keeps to:
// - The display is the screen the browser is on, or the viewport where that is larger (it grows
//   with the viewport, never shrinks); the work area is the browser's viewport; one canvas pixel
//   per CSS pixel. A maximized window follows
//   the viewport's size (a resize event of its own, as a window manager would give).
// - Sizes and positions are device pixels: CSS pixels times the device pixel ratio rounded
//   (1 to 4), so that a canvas holds a device pixel per pixel. When the ratio changes (page zoom,
//   another screen) every window is resized to its new device size.
// - The framework's loop blocks in WaitEvent: with Asyncify the wasm stack is put aside until a
//   browser event lands in the queue, so the page stays responsive and nothing polls.
// - The pointer is captured by the window a press lands in until every button is up, as SDL's
//   auto-capture does: moves and the release arrive there, with positions beyond the window.
// - Modality and focus are the framework's: the backend raises the canvas it is told to focus
//   and sends the keys to it.

#include <emscripten/html5.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Backend.h"

namespace kesta {

class WebBackend final : public IBackend {
public:
    WebBackend() = default;
    ~WebBackend() override;
    WebBackend(const WebBackend&) = delete;
    WebBackend& operator=(const WebBackend&) = delete;

    // Registers the browser's event callbacks; false, with the reason in *error, when the page
    // has no place for the windows.
    bool Start(std::string* error);

    void GetDisplaySize(int* width, int* height) override;
    BackendRect GetWorkArea() override;
    // The device pixel ratio rounded to a whole number from 1 to 4.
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
    // The page runs one thread: the quit joins the queue and wakes a waiting loop.
    void PostQuit() override;
    bool IsKeyDown(int key) override;
    void GetPointerPosition(int* x, int* y) override;

    int OpenFont(const BackendFontSpec& spec) override;
    BackendFontMetrics GetFontMetrics(int font) override;
    int MeasureText(int font, const char* text) override;
    void DrawText(int font, const char* text, int x, int y, std::uint32_t color, const BackendPixels& target,
                  const BackendRect& clip) override;

    // The browser's events (WebEvents.cpp), called from the html5 callbacks.
    void OnMouseButton(bool down, const EmscriptenMouseEvent& e);
    void OnMouseMove(const EmscriptenMouseEvent& e);
    void OnPointerLeftPage();
    // True when the program acts on the key: the browser then does nothing else with it.
    bool OnKey(bool down, const EmscriptenKeyboardEvent& e);
    void OnFocus(bool gained);
    void OnViewportResize(int cssWidth, int cssHeight); // the viewport in CSS pixels

private:
    struct Window {
        BackendRect rect;
        bool maximized = false;
        bool visible = false;
        int owner = 0;
        std::vector<std::uint32_t> pixels; // what the framework draws, 0x00RRGGBB
        std::vector<std::uint32_t> rgba;   // the same for the canvas, byte order R G B A
        BackendPixels view;
    };
    struct Font {
        int pointSize = 0;
        bool bold = false;
        BackendFontMetrics metrics;
    };

    Window* Find(int window);
    // Gives the window pixels of its current size (after a resize is taken from the queue).
    void Resize(int id, Window& w, int width, int height);
    // The visible window topmost at a screen point, or 0.
    int WindowAt(int x, int y) const;
    void Push(const BackendEvent& ev);
    // Takes the next event off the queue, applying what it means for the backend's own state.
    bool Take(BackendEvent* event);
    void Raise(int window);

    std::map<int, Window> m_windows;
    std::vector<int> m_stack; // window ids, bottom first
    int m_nextWindow = 1;
    std::deque<BackendEvent> m_queue;
    std::vector<Font> m_fonts; // font id = index + 1
    int m_scale = 1;           // device pixels to a CSS pixel in each direction
    int m_displayWidth = 0;    // the screen's size, or the largest viewport's
    int m_displayHeight = 0;
    int m_viewportWidth = 0; // the page's, which maximized windows cover
    int m_viewportHeight = 0;
    bool m_started = false;

    // Input state, as of the latest browser event.
    int m_pointerX = 0;
    int m_pointerY = 0;
    unsigned m_buttons = 0; // bit (button - 1) for each button held
    int m_capture = 0;      // the window that took the press while buttons are held
    int m_hover = 0;        // the window the pointer is over (no button held)
    int m_focus = 0;        // the window the keys go to
    bool m_pageFocused = true;
    std::set<std::string> m_keysDown;  // KeyboardEvent.code of each key held
    std::set<std::string> m_keysTaken; // those of them whose press the program kept
    // The last press, for the click count of the next one.
    int m_lastButton = 0;
    int m_lastClicks = 0;
    double m_lastPressTime = 0;
    int m_lastPressX = 0;
    int m_lastPressY = 0;
};

// Key translation (WebEvents.cpp): the virtual-key code of a browser key, 0 for keys the
// framework lacks; and whether a code (KeyboardEvent.code) is one of the keys of `key`.
int VirtualKeyFromBrowser(const char* key, const char* code);
bool CodeIsKey(const std::string& code, int key);

} // namespace kesta

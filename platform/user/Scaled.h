#pragma once
// A dense screen. The window system and everything above it work in desktop pixels; between it
// and the real backend this backend shows each desktop pixel as a scale x scale block of screen
// pixels. Positions and sizes are divided by the scale on the way up (events, window rectangles,
// the display, the work area, the pointer) and multiplied on the way down (new windows, moves,
// presented rectangles). Each window's desktop pixels live here; ScaleUp copies what the
// program drew into them to the screen, and what the window system draws itself (user/Draw.cpp)
// goes straight to ScreenPixels at full resolution, with fonts the scale times the size.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/Backend.h"

namespace afx {

class ScaledBackend final : public kesta::IBackend {
public:
    // With `follow` the scale is the window system's output scale (GetScaleHint), taken again
    // whenever a window is resized: a browser's page zoom or a move to another screen. At
    // scale 1 everything passes straight through.
    ScaledBackend(kesta::IBackend& real, int scale, bool follow = false);

    int Scale() const { return m_scale; }
    // The window's screen pixels: the scale times its desktop pixels in each direction (or a
    // few more where the window system made the window a size that does not divide).
    kesta::BackendPixels ScreenPixels(int window);
    // Copies `area` (desktop pixels of the window, clipped to them) to the screen pixels, every
    // pixel a scale x scale block. Nothing is presented.
    void ScaleUp(int window, const kesta::BackendRect& area);
    // Draws text with the font's scaled form at (x, y) of the screen pixels; x, y and clip are
    // screen pixels.
    void DrawScreenText(int font, const char* text, int x, int y, std::uint32_t color,
                        const kesta::BackendPixels& target, const kesta::BackendRect& clip);

    void GetDisplaySize(int* width, int* height) override;
    kesta::BackendRect GetWorkArea() override;
    int CreateWindow(const kesta::BackendWindowSpec& spec) override;
    void DestroyWindow(int window) override;
    void ShowWindow(int window, bool show) override;
    kesta::BackendRect GetWindowRect(int window) override;
    void MoveWindow(int window, int x, int y) override;
    kesta::BackendPixels GetWindowPixels(int window) override;
    void Present(int window, const kesta::BackendRect* rects, int count) override;
    void FocusWindow(int window) override;
    void SetModalFor(int window, int owner) override;
    bool PollEvent(kesta::BackendEvent* event) override;
    bool WaitEvent(kesta::BackendEvent* event) override;
    void PostQuit() override;
    bool IsKeyDown(int key) override;
    void GetPointerPosition(int* x, int* y) override;
    int OpenFont(const kesta::BackendFontSpec& spec) override;
    kesta::BackendFontMetrics GetFontMetrics(int font) override;
    int MeasureText(int font, const char* text) override;
    void DrawText(int font, const char* text, int x, int y, std::uint32_t color,
                  const kesta::BackendPixels& target, const kesta::BackendRect& clip) override;

private:
    struct Window {
        std::vector<std::uint32_t> pixels; // desktop pixels, row after row
        int width = 0;
        int height = 0;
    };

    int Up(int v) const;   // desktop to screen pixels, held inside int
    int Down(int v) const; // screen to desktop pixels, rounding toward minus infinity
    void Fit(int window);  // sizes the desktop pixels to the screen pixels
    void Translate(kesta::BackendEvent* event);

    kesta::IBackend& m_real;
    int m_scale;
    void Follow(); // takes the window system's scale when it has changed

    std::map<int, Window> m_windows;
    std::map<int, kesta::BackendFontSpec> m_fontSpecs; // font -> as asked for
    std::map<int, std::string> m_faces;                // font -> its face's name
    std::map<std::pair<int, int>, int> m_scaledFonts;  // (font, scale) -> that font at that scale
    bool m_follow;
};

} // namespace afx

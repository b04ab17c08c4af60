#pragma once
// The emulated desktop without a display, made and torn down the way the main frame does it:
// nothing exists until the first "New window" makes a surface on the screen's pixels and the
// desktop on that surface; at the end the frame takes its handle back out of the wrapper and
// deletes the desktop, which deletes the emptied wrapper. kesta-replay, the tests, the
// benchmarks and the desktop fuzz target all drive the desktop through this one class.

#include <cstdint>
#include <functional>
#include <vector>

#include "surface/PixelTarget.h"

class CDC;
class CDesktop;

namespace kesta {

// A screen of pixels in memory: what a desktop presents to when no window system shows it.
struct MemoryScreen {
    MemoryScreen(int width, int height); // 1 or more each
    std::uint32_t Pixel(int x, int y) const
    {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(target.pitch) +
                      static_cast<std::size_t>(x)];
    }
    std::vector<std::uint32_t> pixels;
    CPixelTarget target;
};

class OffscreenDesktop {
public:
    // `target` is the screen; the caller keeps it alive and may check it between calls.
    explicit OffscreenDesktop(CPixelTarget* target) : m_target(target) {}
    ~OffscreenDesktop() { Destroy(); }
    OffscreenDesktop(const OffscreenDesktop&) = delete;
    OffscreenDesktop& operator=(const OffscreenDesktop&) = delete;

    // The frame's first "New window": the screen's surface and the desktop on it. Once only.
    void Create();
    // The frame's teardown. Nothing happens when there is no desktop.
    void Destroy();
    CDesktop* Desktop() const { return m_pDesktop; }
    // Called at the end of every presentation, the screen then showing it; kept for a desktop
    // made later.
    void ObservePresents(std::function<void()> observer);

    // Each of these returns how many presentations the call made; without a desktop they do
    // nothing. Send stores the pointer first, as the view does before it forwards a message;
    // Command leaves it as it is, as the frame's commands do.
    int Send(int event, int x, int y);
    int Command(int event);
    // "New window": the desktop is made on the first, then EV_NEWWINDOW and EV_PAINT.
    int NewWindow();

    // The back buffer, 0x00RRGGBB row after row, screen-sized; black while there is no desktop
    // or when it cannot be read.
    std::vector<std::uint32_t> BackBufferPixels() const;

private:
    CPixelTarget* m_target;
    CDC* m_pScreenDC = nullptr; // owned by the desktop once it exists
    CDesktop* m_pDesktop = nullptr;
    std::function<void()> m_observer;
};

} // namespace kesta

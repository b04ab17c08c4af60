#pragma once
// A target surface inside a larger buffer: a guard border of known pixels around the visible
// area (pitch wider than the width, rows above and below), so a test sees any write that
// escapes the surface.

#include <cstdint>
#include <vector>

#include "surface/DC.h"
#include "surface/PixelTarget.h"

struct GuardedScreen {
    static constexpr int kGuard = 8;
    static constexpr std::uint32_t kGuardPixel = 0xA5C3E1F0; // a high byte no colour has

    GuardedScreen(int w, int h, COLORREF fill = RGB(128, 128, 128))
        : width(w), height(h), pitch(w + 2 * kGuard),
          buffer(static_cast<std::size_t>(pitch) * (h + 2 * kGuard), kGuardPixel)
    {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                At(x, y) = PixelFromColor(fill);
            }
        }
        target.pixels = &buffer[static_cast<std::size_t>(kGuard) * pitch + kGuard];
        target.width = w;
        target.height = h;
        target.pitch = pitch;
        target.screenWidth = w;
        target.screenHeight = h;
        dc.Attach(CreateTargetDC(&target));
    }

    std::uint32_t& At(int x, int y)
    {
        return buffer[static_cast<std::size_t>(y + kGuard) * pitch + (x + kGuard)];
    }
    COLORREF Color(int x, int y) { return ColorFromPixel(At(x, y)); }

    bool GuardIntact() const
    {
        for (int y = -kGuard; y < height + kGuard; ++y) {
            for (int x = -kGuard; x < width + kGuard; ++x) {
                const bool inside = x >= 0 && y >= 0 && x < width && y < height;
                const std::uint32_t p = buffer[static_cast<std::size_t>(y + kGuard) * pitch + (x + kGuard)];
                if (!inside && p != kGuardPixel) {
                    return false;
                }
            }
        }
        return true;
    }

    int width;
    int height;
    int pitch;
    std::vector<std::uint32_t> buffer;
    CPixelTarget target;
    CDC dc;
};

#pragma once
// A screen of pixels inside a larger buffer: kGuard pixels of a value that no colour has on
// every side (rows above and below, a pitch wider than the width), so that a write escaping
// the screen shows. The owner may shrink the target between operations, as a window's owner
// does; the guard stays around the screen as it was made.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "surface/Gdi.h"
#include "surface/PixelTarget.h"

namespace kesta {

class GuardedScreen {
public:
    static constexpr int kGuard = 8;
    static constexpr std::uint32_t kGuardPixel = 0xA5C3E1F0; // a top byte no colour has

    GuardedScreen(int w, int h, std::uint32_t fill = 0)
        : width(w),
          height(h),
          m_pitch(w + 2 * kGuard),
          m_buffer(static_cast<std::size_t>(m_pitch) * static_cast<std::size_t>(h + 2 * kGuard), kGuardPixel)
    {
        target.pixels = &At(0, 0);
        target.width = target.screenWidth = w;
        target.height = target.screenHeight = h;
        target.pitch = m_pitch;
        Clear(fill);
    }
    GuardedScreen(const GuardedScreen&) = delete;
    GuardedScreen& operator=(const GuardedScreen&) = delete;

    void Clear(std::uint32_t fill)
    {
        for (int y = 0; y < height; ++y)
            std::fill(&At(0, y), &At(0, y) + width, fill);
    }

    std::uint32_t& At(int x, int y)
    {
        return m_buffer[static_cast<std::size_t>(y + kGuard) * static_cast<std::size_t>(m_pitch) +
                        static_cast<std::size_t>(x + kGuard)];
    }
    std::uint32_t& Pixel(int x, int y) { return At(x, y); }
    COLORREF Color(int x, int y) { return ColorFromPixel(At(x, y)); }

    // Whether the screen holds exactly `pixels` (row after row, no padding).
    bool Shows(const std::vector<std::uint32_t>& pixels)
    {
        const auto w = static_cast<std::size_t>(width);
        if (pixels.size() != w * static_cast<std::size_t>(height))
            return false;
        for (int y = 0; y < height; ++y)
            if (!std::equal(&At(0, y), &At(0, y) + w,
                            pixels.begin() + static_cast<std::ptrdiff_t>(w * static_cast<std::size_t>(y))))
                return false;
        return true;
    }

    // The guard runs as one stretch above the screen, one below, and one between the end of
    // each row and the start of the next.
    bool GuardIntact()
    {
        const auto guard = [](const std::uint32_t* from, const std::uint32_t* to) {
            return std::all_of(from, to, [](std::uint32_t p) { return p == kGuardPixel; });
        };
        const std::uint32_t* begin = m_buffer.data();
        const std::uint32_t* end = begin + m_buffer.size();
        if (!guard(begin, &At(0, 0)) || !guard(&At(0, height - 1) + width, end))
            return false;
        for (int y = 0; y + 1 < height; ++y)
            if (!guard(&At(0, y) + width, &At(0, y + 1)))
                return false;
        return true;
    }

    const int width;
    const int height;
    CPixelTarget target;

private:
    int m_pitch;
    std::vector<std::uint32_t> m_buffer;
};

} // namespace kesta

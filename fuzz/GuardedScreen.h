#pragma once
// A screen target inside a larger buffer: kGuard pixels of a value that no colour has on
// every side (rows above and below, a pitch wider than the width), so a write that escapes
// the screen shows.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "surface/PixelTarget.h"

class CGuardedScreen {
public:
    static constexpr int kGuard = 4;
    static constexpr std::uint32_t kGuardPixel = 0xA5C3E1F0;

    CGuardedScreen(int width, int height, std::uint32_t fill = 0)
        : m_pitch(width + 2 * kGuard), m_rows(height + 2 * kGuard),
          m_buffer(static_cast<std::size_t>(m_pitch) * static_cast<std::size_t>(m_rows), kGuardPixel)
    {
        target.pixels = Row(0);
        target.width = target.screenWidth = width;
        target.height = target.screenHeight = height;
        target.pitch = m_pitch;
        Clear(fill);
    }
    CGuardedScreen(const CGuardedScreen&) = delete;
    CGuardedScreen& operator=(const CGuardedScreen&) = delete;

    void Clear(std::uint32_t fill)
    {
        for (int y = 0; y < target.height; ++y)
            std::fill(Row(y), Row(y) + target.width, fill);
    }

    std::uint32_t& Pixel(int x, int y) { return Row(y)[x]; }

    // Whether the screen holds exactly `pixels` (row after row, no padding).
    bool Shows(const std::vector<std::uint32_t>& pixels)
    {
        const auto w = static_cast<std::size_t>(target.width);
        if (pixels.size() != w * static_cast<std::size_t>(target.height))
            return false;
        for (int y = 0; y < target.height; ++y)
            if (!std::equal(Row(y), Row(y) + w, pixels.begin() + static_cast<std::ptrdiff_t>(w * static_cast<std::size_t>(y))))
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
        const int w = target.width, h = target.height;
        if (!guard(m_buffer.data(), Row(0)) || !guard(Row(h - 1) + w, m_buffer.data() + m_buffer.size()))
            return false;
        for (int y = 0; y + 1 < h; ++y)
            if (!guard(Row(y) + w, Row(y + 1)))
                return false;
        return true;
    }

    CPixelTarget target;

private:
    std::uint32_t* Row(int y)
    {
        return &m_buffer[static_cast<std::size_t>(y + kGuard) * static_cast<std::size_t>(m_pitch) + kGuard];
    }

    int m_pitch;
    int m_rows;
    std::vector<std::uint32_t> m_buffer;
};

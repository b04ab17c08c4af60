#pragma once
// Surfaces for the benchmarks: a screen of pixels owned by the benchmark, with a surface on it,
// and memory surfaces whose image is stored in full before timing starts.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#include "surface/DC.h"
#include "surface/PixelTarget.h"

namespace kesta::bench {

inline constexpr int kScreenWidth = 1920;
inline constexpr int kScreenHeight = 1080;

// Plain pixels, row after row, `pitch` pixels apart: what memset, memcpy and pixman work on.
// On a cache-line boundary, as the surface's images are, so that no side of a comparison gets
// a luckier alignment from the heap.
struct Pixels {
    Pixels(int w, int h)
        : width(w),
          height(h),
          pitch(w),
          count(static_cast<std::size_t>(w) * static_cast<std::size_t>(h)),
          storage(static_cast<std::uint32_t*>(std::aligned_alloc(64, (count * 4 + 63) / 64 * 64)))
    {
        if (storage == nullptr) {
            throw std::bad_alloc();
        }
        std::fill(storage.get(), storage.get() + count, 0x00808080u);
    }
    std::uint32_t* Data() { return storage.get(); }
    std::uint32_t* Row(int y) { return storage.get() + static_cast<std::ptrdiff_t>(y) * pitch; }
    std::size_t Bytes() const { return count * 4; }

    struct Free {
        void operator()(std::uint32_t* p) const { std::free(p); }
    };
    int width;
    int height;
    int pitch;
    std::size_t count;
    std::unique_ptr<std::uint32_t, Free> storage;
};

// A window's client area as a surface on pixels of its own, the size of the screen.
class ScreenSurface {
public:
    explicit ScreenSurface(int w = kScreenWidth, int h = kScreenHeight) : m_pixels(w, h)
    {
        m_target.pixels = m_pixels.Data();
        m_target.width = m_target.screenWidth = m_target.pitch = w;
        m_target.height = m_target.screenHeight = h;
        m_dc.Attach(CreateTargetDC(&m_target));
    }
    ScreenSurface(const ScreenSurface&) = delete;
    ScreenSurface& operator=(const ScreenSurface&) = delete;

    CDC* DC() { return &m_dc; }
    CPixelTarget& Target() { return m_target; }
    Pixels& Screen() { return m_pixels; }

private:
    Pixels m_pixels;
    CPixelTarget m_target {};
    CDC m_dc;
};

// A memory surface compatible with `screen`, holding a w x h image that is stored in full.
class MemorySurface {
public:
    MemorySurface(CDC* screen, int w, int h)
    {
        m_dc.CreateCompatibleDC(screen);
        CBitmap image;
        image.CreateCompatibleBitmap(screen, w, h);
        m_dc.SelectObject(&image);
        CBrush grey(RGB(128, 128, 128));
        const CRect all(0, 0, w, h);
        m_dc.FillRect(&all, &grey);
    }

    CDC* DC() { return &m_dc; }

private:
    CDC m_dc;
};

} // namespace kesta::bench

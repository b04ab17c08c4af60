#pragma once
// Blending one glyph pixel over what is there, for the backends that draw text into a window's
// pixels: `alpha` 0..255 of `over` on `under`, both 0x00RRGGBB, rounded to the nearest value.

#include <cstdint>

namespace kesta {

inline std::uint32_t Blend(std::uint32_t under, std::uint32_t over, unsigned alpha)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const unsigned u = (under >> shift) & 0xFF;
        const unsigned o = (over >> shift) & 0xFF;
        const unsigned c = (o * alpha + u * (255 - alpha) + 127) / 255;
        out |= static_cast<std::uint32_t>(c) << shift;
    }
    return out;
}

} // namespace kesta

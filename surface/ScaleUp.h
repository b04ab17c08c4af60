#pragma once
// Magnification by a whole number: every pixel of a block becomes a scale x scale square of
// another image, exactly (no filtering). A dense screen shows the desktop this way.

#include <cstddef>
#include <cstdint>

namespace kesta::gdi {

// Writes each pixel of the `width` x `height` block at `in` (rows `inPitch` pixels apart) as a
// `scale` x `scale` square at `out` (rows `outPitch` pixels apart), so that the block covers
// width * scale x height * scale pixels there. The caller clips: every pixel named is written.
// The two blocks lie in different images. scale is 1 to 4; other values write nothing.
void ScaleUp(std::uint32_t* out, std::ptrdiff_t outPitch, const std::uint32_t* in, std::ptrdiff_t inPitch,
             int width, int height, int scale);

} // namespace kesta::gdi

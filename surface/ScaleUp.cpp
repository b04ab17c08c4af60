// Each source row is widened once into the first of its output rows, by a loop the compiler
// vectorises for each scale, and that row is then copied to the scale - 1 rows below it, so
// the cost is about one copy of the output's bytes.

#include "surface/ScaleUp.h"

#include <cstring>

namespace kesta::gdi {

namespace {

template <int S>
void WidenRow(std::uint32_t* __restrict out, const std::uint32_t* __restrict in, int width)
{
    for (int x = 0; x < width; ++x) {
        const std::uint32_t p = in[x];
        for (int k = 0; k < S; ++k)
            out[x * S + k] = p;
    }
}

template <int S>
void ScaleRows(std::uint32_t* out, std::ptrdiff_t outPitch, const std::uint32_t* in, std::ptrdiff_t inPitch,
               int width, int height)
{
    const std::size_t rowBytes = static_cast<std::size_t>(width) * S * sizeof(std::uint32_t);
    for (int y = 0; y < height; ++y) {
        std::uint32_t* first = out + static_cast<std::ptrdiff_t>(y) * S * outPitch;
        WidenRow<S>(first, in + static_cast<std::ptrdiff_t>(y) * inPitch, width);
        for (int k = 1; k < S; ++k)
            std::memcpy(first + k * outPitch, first, rowBytes);
    }
}

} // namespace

void ScaleUp(std::uint32_t* out, std::ptrdiff_t outPitch, const std::uint32_t* in, std::ptrdiff_t inPitch,
             int width, int height, int scale)
{
    if (out == nullptr || in == nullptr || width <= 0 || height <= 0)
        return;
    switch (scale) {
    case 1: ScaleRows<1>(out, outPitch, in, inPitch, width, height); break;
    case 2: ScaleRows<2>(out, outPitch, in, inPitch, width, height); break;
    case 3: ScaleRows<3>(out, outPitch, in, inPitch, width, height); break;
    case 4: ScaleRows<4>(out, outPitch, in, inPitch, width, height); break;
    default: break;
    }
}

} // namespace kesta::gdi

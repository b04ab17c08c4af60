#pragma once
// Row kernels: the loops that fill rows with one pixel and copy rows between two images. The
// raster routines clip first and then hand whole blocks of rows to these, so a kernel sees
// only pixels it may write. The portable kernels run everywhere; on x86-64 processors with
// AVX2 (and prefetchw) wider ones are chosen once, at first use. Only the surface's own .cpp files and its
// tests include this header.

#include <cstddef>
#include <cstdint>
#include <span>

namespace kesta::gdi {

// Fills `height` rows of `width` pixels each, the first at `row`, `pitch` pixels apart.
using FillRowsFn = void(std::uint32_t* row, std::ptrdiff_t pitch, std::int64_t width, std::int64_t height,
                        std::uint32_t pixel);
// Copies `height` rows of `width` pixels from `in` to `out`, stepping `inStep` and `outStep`
// pixels from row to row. The two blocks never overlap: they lie in different images.
using CopyRowsFn = void(std::uint32_t* out, std::ptrdiff_t outStep, const std::uint32_t* in,
                        std::ptrdiff_t inStep, std::int64_t width, std::int64_t height);

struct RowKernels {
    const char* name;
    FillRowsFn* fill;
    CopyRowsFn* copy;
};

// Every kernel set this processor can run, the portable one first.
std::span<const RowKernels> RunnableRowKernels();
// The set the raster routines use: the widest this processor runs.
const RowKernels& ChosenRowKernels();

} // namespace kesta::gdi

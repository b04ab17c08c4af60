// Row kernels. The portable set uses 16-byte stores written as memcpy of a four-pixel value,
// which every compiler turns into plain vector moves. The AVX2 set writes 32 bytes a store to
// 32-byte aligned addresses, four stores (two cache lines) a turn, with one unaligned store at
// each end of a row so that no row needs a pixel-by-pixel head or tail. While it writes a row
// it asks for the cache lines of the next one (for writing, and for reading when copying): the
// processor's own prefetcher stops at each 4 KiB page, and a screen row spans two of them, so
// without this every row of a block larger than the cache starts by waiting for memory.

#include "surface/Rows.h"

#include <array>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#include <immintrin.h>
#define KESTA_ROWS_AVX2 1
#endif

namespace kesta::gdi {
namespace {

// --- Portable ----------------------------------------------------------------------------

// Fills one row with 16-byte stores, the last one overlapping its neighbour when the count is
// not a multiple of four.
[[gnu::always_inline]] inline void FillRow(std::uint32_t* row, std::int64_t count, std::uint32_t pixel)
{
    if (count < 4) {
        for (std::int64_t i = 0; i < count; ++i) {
            row[i] = pixel;
        }
        return;
    }
    const std::uint32_t four[4] = {pixel, pixel, pixel, pixel};
    std::int64_t i = 0;
    for (; i + 16 <= count; i += 16) { // a cache line per turn
        std::memcpy(row + i, four, sizeof four);
        std::memcpy(row + i + 4, four, sizeof four);
        std::memcpy(row + i + 8, four, sizeof four);
        std::memcpy(row + i + 12, four, sizeof four);
    }
    for (; i + 4 <= count; i += 4) {
        std::memcpy(row + i, four, sizeof four);
    }
    if (i < count) {
        std::memcpy(row + count - 4, four, sizeof four);
    }
}

// Rows kCopiedRow pixels or wider are filled by filling the first and copying it to the others
// with memcpy, whose wide stores keep the pixels in the cache for whoever reads them next;
// narrower rows are filled in place. Copied rows at least kLongRow wide take CopyPortable's loop.
constexpr std::int64_t kCopiedRow = 64;
constexpr std::int64_t kLongRow = 512;

// memcpy out of line: with the row length's range known, the compiler would inline it as a
// string move of eight bytes at a time, which is slower than the library's copy.
[[gnu::noinline]] void CopyPixels(std::uint32_t* to, const std::uint32_t* from, std::int64_t count)
{
    std::memcpy(to, from, static_cast<std::size_t>(count) * sizeof(std::uint32_t));
}

void FillPortable(std::uint32_t* row, std::ptrdiff_t pitch, std::int64_t width, std::int64_t height,
                  std::uint32_t pixel)
{
    if (width >= kCopiedRow) {
        const std::uint32_t* first = row;
        FillRow(row, width, pixel);
        for (std::int64_t y = 1; y < height; ++y) {
            row += pitch;
            CopyPixels(row, first, width);
        }
        return;
    }
    for (std::int64_t y = 0; y < height; ++y, row += pitch) {
        FillRow(row, width, pixel);
    }
}

// Four pixels, moved as one 16-byte register.
typedef std::uint32_t Quad __attribute__((vector_size(16)));

// A long row goes 64 bytes a turn to 16-byte aligned destinations, which beats memcpy at these
// lengths when the rows come from memory rather than from the cache; shorter rows take memcpy.
void CopyPortable(std::uint32_t* out, std::ptrdiff_t outStep, const std::uint32_t* in, std::ptrdiff_t inStep,
                  std::int64_t width, std::int64_t height)
{
    for (std::int64_t y = 0; y < height; ++y, out += outStep, in += inStep) {
        if (width < kLongRow) {
            std::memcpy(out, in, static_cast<std::size_t>(width) * sizeof(std::uint32_t));
            continue;
        }
        std::int64_t i = 0;
        for (; reinterpret_cast<std::uintptr_t>(out + i) % 16 != 0; ++i) {
            out[i] = in[i];
        }
        for (; i + 16 <= width; i += 16) {
            Quad a, b, c, d;
            std::memcpy(&a, in + i, sizeof a);
            std::memcpy(&b, in + i + 4, sizeof b);
            std::memcpy(&c, in + i + 8, sizeof c);
            std::memcpy(&d, in + i + 12, sizeof d);
            std::memcpy(out + i, &a, sizeof a);
            std::memcpy(out + i + 4, &b, sizeof b);
            std::memcpy(out + i + 8, &c, sizeof c);
            std::memcpy(out + i + 12, &d, sizeof d);
        }
        std::memcpy(out + i, in + i, static_cast<std::size_t>(width - i) * sizeof(std::uint32_t));
    }
}

#ifdef KESTA_ROWS_AVX2

// --- AVX2 --------------------------------------------------------------------------------
// Pixels are 4-byte aligned, so a row's first 32-byte boundary is at most seven pixels in.
// Prefetches never fault, so the ones beyond a block's last row are harmless.

#define KESTA_AVX2 __attribute__((target("avx2,prfchw")))

// Asks for the two cache lines `step` pixels on from p, for writing (prefetchw) or for reading.
// The address is worked out as an integer: past a block's last row it may lie outside any
// object, where pointer arithmetic would not be defined.
KESTA_AVX2 inline const void* Ahead(const std::uint32_t* p, std::ptrdiff_t step)
{
    return reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(p) +
                                         static_cast<std::uintptr_t>(step) * sizeof(std::uint32_t));
}
KESTA_AVX2 inline void PrefetchForWrite(const std::uint32_t* p, std::ptrdiff_t step)
{
    __builtin_prefetch(Ahead(p, step), 1, 3);
    __builtin_prefetch(Ahead(p, step + 16), 1, 3);
}
KESTA_AVX2 inline void PrefetchForRead(const std::uint32_t* p, std::ptrdiff_t step)
{
    __builtin_prefetch(Ahead(p, step), 0, 3);
    __builtin_prefetch(Ahead(p, step + 16), 0, 3);
}

KESTA_AVX2 inline std::int64_t PixelsToBoundary(const std::uint32_t* p)
{
    return static_cast<std::int64_t>((32 - reinterpret_cast<std::uintptr_t>(p) % 32) % 32 / 4);
}

// A row of fewer than eight pixels: two overlapping 16-byte stores, or single pixels.
KESTA_AVX2 inline void FillShortRow(std::uint32_t* row, std::int64_t width, std::uint32_t pixel)
{
    if (width >= 4) {
        const __m128i v = _mm_set1_epi32(static_cast<int>(pixel));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + width - 4), v);
        return;
    }
    for (std::int64_t i = 0; i < width; ++i) {
        row[i] = pixel;
    }
}

KESTA_AVX2 void FillAvx2(std::uint32_t* row, std::ptrdiff_t pitch, std::int64_t width, std::int64_t height,
                         std::uint32_t pixel)
{
    if (width < 8) {
        for (std::int64_t y = 0; y < height; ++y, row += pitch) {
            FillShortRow(row, width, pixel);
        }
        return;
    }
    const __m256i v = _mm256_set1_epi32(static_cast<int>(pixel));
    if (width < 32) {
        // Narrow rows: unaligned stores from the start, the last one ending at the row's end.
        for (std::int64_t y = 0; y < height; ++y, row += pitch) {
            for (std::int64_t i = 0; i < width - 8; i += 8) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), v);
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + width - 8), v);
        }
        return;
    }
    for (std::int64_t y = 0; y < height; ++y, row += pitch) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row), v);
        std::uint32_t* p = row + PixelsToBoundary(row);
        std::uint32_t* const end = row + width;
        for (; end - p >= 32; p += 32) {
            PrefetchForWrite(p, pitch);
            _mm256_store_si256(reinterpret_cast<__m256i*>(p), v);
            _mm256_store_si256(reinterpret_cast<__m256i*>(p + 8), v);
            _mm256_store_si256(reinterpret_cast<__m256i*>(p + 16), v);
            _mm256_store_si256(reinterpret_cast<__m256i*>(p + 24), v);
        }
        for (; end - p >= 8; p += 8) {
            _mm256_store_si256(reinterpret_cast<__m256i*>(p), v);
        }
        if (p < end) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(end - 8), v);
        }
    }
}

KESTA_AVX2 inline __m256i Load(const std::uint32_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Blocks larger than this are copied with non-temporal stores, as memcpy copies large blocks:
// they go to memory without first reading each destination line into the cache, where such a
// block, with its source beside it, would not stay anyway. A 1920 x 1080 present (8 MiB) stays
// below it and in the cache; a 3840 x 2160 one (33 MiB) goes past any last-level cache here.
constexpr std::int64_t kStreamedBytes = std::int64_t {16} << 20;

template <bool kStream>
KESTA_AVX2 inline void Store(std::uint32_t* p, __m256i v)
{
    if constexpr (kStream) {
        _mm256_stream_si256(reinterpret_cast<__m256i*>(p), v);
    } else {
        _mm256_store_si256(reinterpret_cast<__m256i*>(p), v);
    }
}

// Rows of 32 pixels or more. The two ends unaligned; the aligned stores between them may cover
// them again with the same pixels, which is harmless as the blocks do not overlap.
template <bool kStream>
KESTA_AVX2 void CopyWideRows(std::uint32_t* out, std::ptrdiff_t outStep, const std::uint32_t* in,
                             std::ptrdiff_t inStep, std::int64_t width, std::int64_t height)
{
    for (std::int64_t y = 0; y < height; ++y, out += outStep, in += inStep) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), Load(in));
        std::int64_t i = PixelsToBoundary(out);
        for (; i + 32 <= width; i += 32) {
            PrefetchForRead(in + i, inStep);
            if constexpr (!kStream) {
                PrefetchForWrite(out + i, outStep);
            }
            const __m256i a = Load(in + i);
            const __m256i b = Load(in + i + 8);
            const __m256i c = Load(in + i + 16);
            const __m256i d = Load(in + i + 24);
            Store<kStream>(out + i, a);
            Store<kStream>(out + i + 8, b);
            Store<kStream>(out + i + 16, c);
            Store<kStream>(out + i + 24, d);
        }
        for (; i + 8 <= width; i += 8) {
            Store<kStream>(out + i, Load(in + i));
        }
        if (i < width) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + width - 8), Load(in + width - 8));
        }
    }
    if constexpr (kStream) {
        _mm_sfence(); // the streamed stores are seen before anything written after the copy
    }
}

KESTA_AVX2 void CopyAvx2(std::uint32_t* out, std::ptrdiff_t outStep, const std::uint32_t* in,
                         std::ptrdiff_t inStep, std::int64_t width, std::int64_t height)
{
    if (width < 8) {
        // Two overlapping 16-byte moves, or single pixels.
        for (std::int64_t y = 0; y < height; ++y, out += outStep, in += inStep) {
            if (width < 4) {
                for (std::int64_t i = 0; i < width; ++i) {
                    out[i] = in[i];
                }
                continue;
            }
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + width - 4));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), a);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + width - 4), b);
        }
        return;
    }
    if (width < 32) {
        // Narrow rows: unaligned moves from the start, the last one ending at the row's end.
        for (std::int64_t y = 0; y < height; ++y, out += outStep, in += inStep) {
            for (std::int64_t i = 0; i < width - 8; i += 8) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), Load(in + i));
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + width - 8), Load(in + width - 8));
        }
        return;
    }
    if (width * height * static_cast<std::int64_t>(sizeof(std::uint32_t)) > kStreamedBytes) {
        CopyWideRows<true>(out, outStep, in, inStep, width, height);
    } else {
        CopyWideRows<false>(out, outStep, in, inStep, width, height);
    }
}

#undef KESTA_AVX2

#endif // KESTA_ROWS_AVX2

constexpr RowKernels kPortable {"portable", FillPortable, CopyPortable};
#ifdef KESTA_ROWS_AVX2
constexpr RowKernels kAvx2 {"avx2", FillAvx2, CopyAvx2};
#endif

struct Runnable {
    std::array<RowKernels, 2> sets {};
    std::size_t count = 0;

    Runnable()
    {
        sets[count++] = kPortable;
#ifdef KESTA_ROWS_AVX2
        __builtin_cpu_init(); // may run before the library's own start-up has probed the processor
        unsigned a = 0, b = 0, c = 0, d = 0;
        const bool prefetchw = __get_cpuid(0x80000001u, &a, &b, &c, &d) != 0 && (c & bit_PRFCHW) != 0;
        if (__builtin_cpu_supports("avx2") && prefetchw) {
            sets[count++] = kAvx2;
        }
#endif
    }
};

const Runnable& Probe()
{
    static const Runnable runnable;
    return runnable;
}

} // namespace

std::span<const RowKernels> RunnableRowKernels()
{
    const Runnable& r = Probe();
    return {r.sets.data(), r.count};
}

const RowKernels& ChosenRowKernels()
{
    static const RowKernels& chosen = RunnableRowKernels().back();
    return chosen;
}

} // namespace kesta::gdi

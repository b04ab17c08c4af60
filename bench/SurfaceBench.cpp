// Fills and block copies of the surface, each beside the same pixels written with memset or
// copied with memcpy (the memory's own limit) and with pixman (the pixel library under X
// servers and cairo). All work on a screen-sized buffer, 1920 x 1080 unless named otherwise.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <string>

#include "bench/Paired.h"
#include "bench/Surfaces.h"

namespace kesta::bench {
namespace {

struct Size {
    int width;
    int height;
    int x; // where the block sits in the screen-sized buffer
    int y;
};

constexpr Size kFillSizes[] = {{1920, 1080, 0, 0}, {200, 150, 400, 300}, {16, 16, 1000, 500}};
// Copies: the block and, around it, the screen-sized buffer it is copied from.
struct BlitSize {
    int width;
    int height;
    int x;
    int y;
    int screenWidth;
    int screenHeight;
};
constexpr BlitSize kBlitSizes[] = {
    {1920, 1080, 0, 0, 1920, 1080}, {3840, 2160, 0, 0, 3840, 2160}, {215, 187, 400, 300, 1920, 1080}};
constexpr COLORREF kFillColor = RGB(190, 35, 41);

template <typename S>
std::string Named(const char* base, const S& size)
{
    return std::string(base) + "/" + std::to_string(size.width) + "x" + std::to_string(size.height);
}

void Pixels(benchmark::State& state, const Size& size)
{
    const auto pixels = static_cast<std::int64_t>(size.width) * size.height;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * pixels * 4);
}

// --- Fills -------------------------------------------------------------------------------

void FillRect(benchmark::State& state, Size size)
{
    ScreenSurface screen;
    MemorySurface back(screen.DC(), kScreenWidth, kScreenHeight);
    CBrush brush(kFillColor);
    const CRect rect(size.x, size.y, size.x + size.width, size.y + size.height);
    for (auto _ : state) {
        back.DC()->FillRect(&rect, &brush);
        // An image holds its last fill back until it is read: read it, so it is written.
        benchmark::DoNotOptimize(back.DC()->GetPixel(size.x, size.y));
        benchmark::ClobberMemory();
    }
    Pixels(state, size);
}

void Memset(benchmark::State& state, Size size)
{
    kesta::bench::Pixels buffer(kScreenWidth, kScreenHeight);
    for (auto _ : state) {
        for (int y = size.y; y < size.y + size.height; ++y) {
            std::memset(buffer.Row(y) + size.x, 0x29, static_cast<std::size_t>(size.width) * 4);
        }
        benchmark::ClobberMemory();
    }
    Pixels(state, size);
}

void PixmanFill(benchmark::State& state, Size size)
{
    kesta::bench::Pixels buffer(kScreenWidth, kScreenHeight);
    const std::uint32_t pixel = PixelFromColor(kFillColor);
    for (auto _ : state) {
        pixman_fill(buffer.Data(), buffer.pitch, 32, size.x, size.y, size.width, size.height, pixel);
        benchmark::ClobberMemory();
    }
    Pixels(state, size);
}

// --- Block copies --------------------------------------------------------------------------
// The full screen is the present: back buffer to the window's pixels. The smaller block is a
// saved background: a piece of the back buffer copied into a block of its own size.

void Pixels(benchmark::State& state, const BlitSize& size)
{
    Pixels(state, Size {size.width, size.height, size.x, size.y});
}

// Timed in turn with memcpy and pixman copying the same block between the very same pixels,
// so that all three find the caches alike and the ratios compare runs made under the same
// conditions. Both sides are surfaces on pixels the benchmark owns.
void BitBlt(benchmark::State& state, BlitSize size)
{
    ScreenSurface back(size.screenWidth, size.screenHeight);
    ScreenSurface to(size.width, size.height);
    kesta::bench::Pixels& from = back.Screen();
    kesta::bench::Pixels& into = to.Screen();
    const auto bytes = static_cast<std::size_t>(size.width) * 4;
    RunPaired(state,
              [&] { to.DC()->BitBlt(0, 0, size.width, size.height, back.DC(), size.x, size.y, SRCCOPY); },
              {{"memcpy_ns",
                [&] {
                    for (int y = 0; y < size.height; ++y) {
                        std::memcpy(into.Row(y), from.Row(size.y + y) + size.x, bytes);
                    }
                }},
               {"pixman_ns", [&] {
                    pixman_blt(from.Data(), into.Data(), from.pitch, into.pitch, 32, 32, size.x, size.y, 0, 0,
                               size.width, size.height);
                }}});
    Pixels(state, size);
}

void Memcpy(benchmark::State& state, BlitSize size)
{
    kesta::bench::Pixels from(size.screenWidth, size.screenHeight);
    kesta::bench::Pixels to(size.width, size.height);
    const auto bytes = static_cast<std::size_t>(size.width) * 4;
    for (auto _ : state) {
        for (int y = 0; y < size.height; ++y) {
            std::memcpy(to.Row(y), from.Row(size.y + y) + size.x, bytes);
        }
        benchmark::ClobberMemory();
    }
    Pixels(state, size);
}

void PixmanBlt(benchmark::State& state, BlitSize size)
{
    kesta::bench::Pixels from(size.screenWidth, size.screenHeight);
    kesta::bench::Pixels to(size.width, size.height);
    for (auto _ : state) {
        pixman_blt(from.Data(), to.Data(), from.pitch, to.pitch, 32, 32, size.x, size.y, 0, 0, size.width,
                   size.height);
        benchmark::ClobberMemory();
    }
    Pixels(state, size);
}

template <typename Fn, typename S>
benchmark::internal::Benchmark* Register(const char* name, Fn fn, const S& size)
{
    return benchmark::RegisterBenchmark(Named(name, size).c_str(), fn, size);
}

const bool kRegistered = [] {
    for (const Size& size : kFillSizes) {
        Register("BM_FillRect", FillRect, size);
        Register("BM_Memset", Memset, size);
        Register("BM_PixmanFill", PixmanFill, size);
    }
    for (const BlitSize& size : kBlitSizes) {
        Register("BM_BitBlt", BitBlt, size)->UseManualTime();
        Register("BM_Memcpy", Memcpy, size);
        Register("BM_PixmanBlt", PixmanBlt, size);
    }
    return true;
}();

} // namespace
} // namespace kesta::bench

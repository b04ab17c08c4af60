// Every row kernel this processor runs (the portable ones and any wider ones), over short and
// long rows at every start alignment within a cache line: each writes exactly its block, with
// the right pixels, and nothing beside it.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "surface/Rows.h"

namespace {

using kesta::gdi::RowKernels;
using kesta::gdi::RunnableRowKernels;

constexpr std::uint32_t kOld = 0x00808080u;
constexpr std::uint32_t kPixel = 0x00BE2329u;
constexpr std::ptrdiff_t kPitch = 1100;
constexpr int kRows = 3;

// A plane of kRows + 2 rows on a cache-line boundary; the block starts one row down.
struct Plane {
    struct Free {
        void operator()(std::uint32_t* p) const { std::free(p); }
    };
    static constexpr std::size_t kBytes = (kPitch * (kRows + 2) * sizeof(std::uint32_t) + 63) / 64 * 64;
    std::unique_ptr<std::uint32_t, Free> data {static_cast<std::uint32_t*>(std::aligned_alloc(64, kBytes))};

    explicit Plane(bool numbered)
    {
        for (std::ptrdiff_t i = 0; i < kPitch * (kRows + 2); ++i) {
            data.get()[i] = numbered ? static_cast<std::uint32_t>(i) : kOld;
        }
    }
    std::uint32_t* Row(std::ptrdiff_t y) { return data.get() + y * kPitch; }
};

// Compares the plane with what each pixel should hold, naming the first pixel that differs.
template <typename Want>
::testing::AssertionResult Holds(Plane& plane, Want want)
{
    for (std::ptrdiff_t y = 0; y < kRows + 2; ++y) {
        const std::uint32_t* row = plane.Row(y);
        for (std::ptrdiff_t x = 0; x < kPitch; ++x) {
            if (row[x] != want(x, y)) {
                return ::testing::AssertionFailure()
                    << "pixel " << x << "," << y << " holds " << row[x] << ", not " << want(x, y);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

std::vector<std::int64_t> Widths()
{
    std::vector<std::int64_t> widths;
    for (std::int64_t w = 0; w <= 72; ++w) {
        widths.push_back(w);
    }
    for (const std::int64_t w : {127, 128, 129, 511, 512, 513, 1000, 1083}) {
        widths.push_back(w);
    }
    return widths;
}

TEST(RowKernels, PortableSetComesFirstAndTheChosenOneRuns)
{
    const auto runnable = RunnableRowKernels();
    ASSERT_FALSE(runnable.empty());
    EXPECT_STREQ(runnable.front().name, "portable");
    EXPECT_EQ(&kesta::gdi::ChosenRowKernels(), &runnable.back());
}

TEST(RowKernels, FillWritesExactlyItsBlock)
{
    for (const RowKernels& kernels : RunnableRowKernels()) {
        for (std::int64_t left = 0; left < 16; ++left) {
            for (const std::int64_t width : Widths()) {
                Plane plane(false);
                kernels.fill(plane.Row(1) + left, kPitch, width, kRows, kPixel);
                ASSERT_TRUE(Holds(plane,
                                  [&](std::ptrdiff_t x, std::ptrdiff_t y) {
                                      return y >= 1 && y <= kRows && x >= left && x < left + width ? kPixel
                                                                                                   : kOld;
                                  }))
                    << kernels.name << " left " << left << " width " << width;
            }
        }
    }
}

TEST(RowKernels, CopyMovesExactlyItsBlock)
{
    const Plane source(true);
    for (const RowKernels& kernels : RunnableRowKernels()) {
        for (std::int64_t left = 0; left < 16; ++left) {
            for (const std::int64_t from : {0, 1, 3, 7, 8, 13}) {
                for (const std::int64_t width : Widths()) {
                    Plane plane(false);
                    const std::uint32_t* in = source.data.get() + kPitch + from;
                    kernels.copy(plane.Row(1) + left, kPitch, in, kPitch, width, kRows);
                    ASSERT_TRUE(Holds(
                        plane,
                        [&](std::ptrdiff_t x, std::ptrdiff_t y) {
                            const bool inside = y >= 1 && y <= kRows && x >= left && x < left + width;
                            return inside ? static_cast<std::uint32_t>(y * kPitch + x - left + from) : kOld;
                        }))
                        << kernels.name << " left " << left << " from " << from << " width " << width;
                }
            }
        }
    }
}

// Rows walked backwards, as a copy between images may step: a negative step reaches the rows
// above the first.
TEST(RowKernels, CopyStepsBackwards)
{
    const Plane source(true);
    for (const RowKernels& kernels : RunnableRowKernels()) {
        Plane plane(false);
        kernels.copy(plane.Row(kRows) + 5, -kPitch, source.data.get() + kRows * kPitch + 2, -kPitch, 40,
                     kRows);
        EXPECT_TRUE(Holds(plane, [](std::ptrdiff_t x, std::ptrdiff_t y) {
            const bool inside = y >= 1 && y <= kRows && x >= 5 && x < 45;
            return inside ? static_cast<std::uint32_t>(y * kPitch + x - 3) : kOld;
        })) << kernels.name;
    }
}

} // namespace

namespace {

// A block too large for any cache, which the kernels copy with stores that bypass it: every
// pixel arrives, the rows' ends and the pixels beside the block included.
TEST(RowKernels, ACopyLargerThanTheCachesIsExact)
{
    constexpr std::int64_t kWide = 3001, kTall = 1500, kLargePitch = 3010;
    std::vector<std::uint32_t> from(static_cast<std::size_t>(kLargePitch * (kTall + 2)));
    for (std::size_t i = 0; i < from.size(); ++i)
        from[i] = static_cast<std::uint32_t>(i * 2654435761u);
    for (const RowKernels& kernels : RunnableRowKernels()) {
        std::vector<std::uint32_t> to(from.size(), kOld);
        kernels.copy(to.data() + kLargePitch + 3, kLargePitch, from.data() + kLargePitch + 5, kLargePitch,
                     kWide, kTall);
        bool exact = true;
        for (std::int64_t y = 0; y < kTall + 2 && exact; ++y) {
            for (std::int64_t x = 0; x < kLargePitch && exact; ++x) {
                const bool inside = y >= 1 && y <= kTall && x >= 3 && x < 3 + kWide;
                const std::uint32_t want =
                    inside ? from[static_cast<std::size_t>(y * kLargePitch + x + 2)] : kOld;
                exact = to[static_cast<std::size_t>(y * kLargePitch + x)] == want;
            }
        }
        EXPECT_TRUE(exact) << kernels.name;
    }
}

} // namespace

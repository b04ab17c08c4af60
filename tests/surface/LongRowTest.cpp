// Fills and block copies of rows long enough to take the fast row routines, at every alignment
// of their first pixel: every pixel inside is right, none outside is touched.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "GuardedScreen.h"
#include "surface/DC.h"

namespace {

constexpr int kW = 1100;
constexpr int kH = 6;
constexpr COLORREF kGray = RGB(128, 128, 128);
constexpr COLORREF kRed = RGB(200, 10, 30);

TEST(LongRows, FillAtEveryAlignmentCoversExactlyItsPixels)
{
    for (int left = 0; left < 17; ++left) {
        for (const int width : {512, 513, 515, 600, 1083 - left}) {
            GuardedScreen screen(kW, kH, kGray);
            CBrush brush(kRed);
            const CRect rect(left, 1, left + width, kH - 1);
            screen.dc.FillRect(&rect, &brush);
            for (int y = 0; y < kH; ++y) {
                for (int x = 0; x < kW; ++x) {
                    const bool inside = x >= left && x < left + width && y >= 1 && y < kH - 1;
                    ASSERT_EQ(screen.Color(x, y), inside ? kRed : kGray)
                        << "left " << left << " width " << width << " at " << x << "," << y;
                }
            }
            ASSERT_TRUE(screen.GuardIntact()) << "left " << left << " width " << width;
        }
    }
}

// A source image with a different colour in every pixel, copied to a target at every
// alignment of both ends.
TEST(LongRows, CopyAtEveryAlignmentMovesExactlyItsPixels)
{
    GuardedScreen sourceScreen(kW, kH);
    CDC source;
    source.CreateCompatibleDC(&sourceScreen.dc);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&sourceScreen.dc, kW, kH);
    source.SelectObject(&bitmap);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            sourceScreen.At(x, y) = static_cast<std::uint32_t>(y * kW + x);
        }
    }
    source.BitBlt(0, 0, kW, kH, &sourceScreen.dc, 0, 0, SRCCOPY);

    for (int dx = 0; dx < 9; ++dx) {
        for (int sx = 0; sx < 9; ++sx) {
            const int width = 1050 - dx;
            GuardedScreen screen(kW, kH, kGray);
            screen.dc.BitBlt(dx, 1, width, kH - 2, &source, sx, 0, SRCCOPY);
            for (int y = 0; y < kH; ++y) {
                for (int x = 0; x < kW; ++x) {
                    const bool inside = x >= dx && x < dx + width && y >= 1 && y < kH - 1;
                    const std::uint32_t want = inside
                        ? static_cast<std::uint32_t>((y - 1) * kW + (x - dx + sx))
                        : PixelFromColor(kGray);
                    ASSERT_EQ(screen.At(x, y), want)
                        << "dx " << dx << " sx " << sx << " at " << x << "," << y;
                }
            }
            ASSERT_TRUE(screen.GuardIntact()) << "dx " << dx << " sx " << sx;
        }
    }
}

} // namespace

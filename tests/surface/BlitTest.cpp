// BitBlt: exact block copies clipped against both surfaces, overlapping copies within one
// surface, refused raster operations, and the save and restore of a huge lazily stored image.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "GuardedScreen.h"
#include "surface/DC.h"
#include "surface/SurfaceInternal.h"
#include "tests/support/CaseName.h"

namespace {

// Seeds surfaces with known pixels, works out in plain loops what a copy should leave behind, runs
// the copy and compares the whole destination with that. The wanted pixels come from snapshots
// read before the copy, so the order is seed, snapshot, copy. Target surfaces are seeded straight
// in their guarded memory, while memory images get their pixels through a copy from such a screen.
// The tests on huge images also look at the image's stored box, to see how much of it really takes
// up storage.
constexpr COLORREF kGray = RGB(128, 128, 128);

// Each pixel records where it is: the tag from bit 16 up, y from bit 8 and x below. With tag 2,
// the pixel at (3, 1) is 0x00020103, so a pixel copied from the wrong place or the wrong surface
// shows in the comparison.
void Pattern(GuardedScreen& screen, std::uint32_t tag)
{
    for (int y = 0; y < screen.height; ++y) {
        for (int x = 0; x < screen.width; ++x) {
            screen.At(x, y) =
                (tag << 16) | static_cast<std::uint32_t>(y << 8) | static_cast<std::uint32_t>(x);
        }
    }
}

// Returns the surface row by row without padding, the layout Expected indexes. A failed read marks
// the test as failed but does not stop it.
std::vector<std::uint32_t> Read(CDC& dc)
{
    int w = 0;
    int h = 0;
    std::vector<std::uint32_t> pixels;
    EXPECT_TRUE(ReadSurfacePixels(dc.GetSafeHdc(), &w, &h, &pixels));
    return pixels;
}

// What a copy must give, pixel by pixel, from snapshots of both surfaces.
std::vector<std::uint32_t> Expected(std::vector<std::uint32_t> dst, int dw, int dh,
                                    const std::vector<std::uint32_t>& src, int sw, int sh, int x, int y,
                                    int w, int h, int xs, int ys)
{
    const std::vector<std::uint32_t> before = dst;
    for (int dy = 0; dy < dh; ++dy) {
        for (int dx = 0; dx < dw; ++dx) {
            // The sums are done in 64 bits because the cases use the ends of the int range: with x
            // = INT_MIN and dx = 0, i is 2147483648, one more than an int holds.
            const std::int64_t i = std::int64_t {dx} - x;
            const std::int64_t j = std::int64_t {dy} - y;
            const std::int64_t sx = xs + i;
            const std::int64_t sy = ys + j;
            // A pixel changes only if it lies inside the block and its source pixel exists; the
            // rest keep their old value. A zero or negative w or h fails here for every pixel. For
            // {2, 2, 6, 3, -4, 0}, dx = 6 gives i = 4 and sx = 0, so only columns 6 and 7 are
            // written.
            if (i >= 0 && i < w && j >= 0 && j < h && sx >= 0 && sx < sw && sy >= 0 && sy < sh) {
                dst[static_cast<std::size_t>(dy) * static_cast<std::size_t>(dw) +
                    static_cast<std::size_t>(dx)] =
                    src[static_cast<std::size_t>(sy) * static_cast<std::size_t>(sw) +
                        static_cast<std::size_t>(sx)];
            }
        }
    }
    return dst;
}

// Destination corner, size and source corner, in the order BitBlt takes them.
struct BlitCase {
    int x, y, w, h, xs, ys;
};

// GoogleTest finds this by argument lookup and uses it to print the parameter, so it must stay in
// the same namespace as BlitCase.
void PrintTo(const BlitCase& c, std::ostream* os)
{
    *os << c.w << "x" << c.h << " at " << c.x << "," << c.y << " from " << c.xs << "," << c.ys;
}

// Clipping one surface moves the start in the other. In {-100, 0, 110, 4, -98, 0} the source
// column is dx + 2, so destination columns 0 to 7 get source columns 2 to 9. The block at INT_MIN
// with size INT_MAX ends at -1, left of column 0, and copies nothing.
const BlitCase kBlitCases[] = {
    {2, 3, 5, 4, 1, 1},  // inside both
    {-3, 2, 6, 3, 0, 0}, // past each edge of the destination
    {13, 2, 6, 3, 0, 0},
    {2, -2, 3, 5, 0, 0},
    {2, 10, 3, 5, 0, 0},
    {2, 2, 6, 3, -4, 0}, // past each edge of the source
    {2, 2, 6, 3, 7, 0},
    {2, 2, 3, 6, 0, -3},
    {2, 2, 3, 6, 0, 5},
    {-2, -2, 30, 30, -3, -1}, // past both
    {-100, 0, 110, 4, -98, 0},
    {0, 0, INT_MAX, INT_MAX, 0, 0},
    {INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MIN, INT_MIN},
    {INT_MAX, 0, INT_MAX, 5, 0, 0},
    {0, 0, INT_MAX, INT_MAX, INT_MIN, INT_MIN},
    {-5, -5, INT_MAX, INT_MAX, INT_MAX - 3, 0},
    {INT_MIN, 0, INT_MAX, 4, INT_MAX, 0},
    {2, 2, 0, 3, 0, 0}, // empty blocks
    {2, 2, 3, -1, 0, 0},
    {2, 2, INT_MIN, 3, 0, 0},
};

class BlitClip : public ::testing::TestWithParam<BlitCase> {};

TEST_P(BlitClip, TargetToTargetCopiesExactlyTheOverlap)
{
    const BlitCase& c = GetParam();
    GuardedScreen dst(16, 12);
    GuardedScreen src(10, 8);
    Pattern(dst, 1);
    Pattern(src, 2);
    // Must come before the copy, which overwrites the destination that Expected starts from. The
    // two sizes differ so that mixing up their widths shows.
    const auto expected = Expected(Read(dst.dc), 16, 12, Read(src.dc), 10, 8, c.x, c.y, c.w, c.h, c.xs, c.ys);
    EXPECT_TRUE(dst.dc.BitBlt(c.x, c.y, c.w, c.h, &src.dc, c.xs, c.ys, SRCCOPY));
    EXPECT_EQ(Read(dst.dc), expected);
    EXPECT_TRUE(dst.GuardIntact());
    // The copy succeeds and counts as one even when the block is empty or misses the surfaces.
    EXPECT_EQ(dst.target.blits, 1u);
}

TEST_P(BlitClip, ImageToImageCopiesExactlyTheOverlap)
{
    const BlitCase& c = GetParam();
    GuardedScreen dstSeed(16, 12);
    GuardedScreen srcSeed(10, 8);
    Pattern(dstSeed, 3);
    Pattern(srcSeed, 4);
    CDC dst;
    CDC src;
    CBitmap dstImage;
    CBitmap srcImage;
    ASSERT_TRUE(dst.CreateCompatibleDC(nullptr));
    ASSERT_TRUE(src.CreateCompatibleDC(nullptr));
    ASSERT_TRUE(dstImage.CreateCompatibleBitmap(&dst, 16, 12));
    ASSERT_TRUE(srcImage.CreateCompatibleBitmap(&src, 10, 8));
    dst.SelectObject(&dstImage);
    src.SelectObject(&srcImage);
    // Pattern can write only into a guarded screen, so the images are filled by copying. The
    // expected pixels are then read back from the images themselves, which leaves the clipped copy
    // below as the one being judged.
    dst.BitBlt(0, 0, 16, 12, &dstSeed.dc, 0, 0, SRCCOPY);
    src.BitBlt(0, 0, 10, 8, &srcSeed.dc, 0, 0, SRCCOPY);
    const auto expected = Expected(Read(dst), 16, 12, Read(src), 10, 8, c.x, c.y, c.w, c.h, c.xs, c.ys);
    EXPECT_TRUE(dst.BitBlt(c.x, c.y, c.w, c.h, &src, c.xs, c.ys, SRCCOPY));
    EXPECT_EQ(Read(dst), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, BlitClip, ::testing::ValuesIn(kBlitCases), CaseName());

TEST(Blit, OverlappingCopyWithinOneSurfaceIsCorrect)
{
    // The shifts go in every direction, since the right order of rows and columns depends on it.
    // With {0, 4}, rows 3 to 10 move to 7 and below; copying from the top would overwrite row 7
    // before it was read as the source of row 11.
    const POINT shifts[] = {{3, 2}, {-3, -2}, {5, 0}, {-5, 0}, {0, 4}, {0, -4}, {3, -2}, {-3, 2}, {1, 1}};
    for (const POINT& s : shifts) {
        GuardedScreen screen(20, 14);
        Pattern(screen, 5);
        const auto before = Read(screen.dc);
        // The same snapshot serves as source and destination, so the wanted result is free of any
        // overlap effect.
        const auto expected = Expected(before, 20, 14, before, 20, 14, 4 + s.x, 3 + s.y, 12, 8, 4, 3);
        EXPECT_TRUE(screen.dc.BitBlt(4 + s.x, 3 + s.y, 12, 8, &screen.dc, 4, 3, SRCCOPY));
        EXPECT_EQ(Read(screen.dc), expected) << s.x << "," << s.y;

        // The same within an image.
        CDC mem;
        CBitmap image;
        ASSERT_TRUE(mem.CreateCompatibleDC(&screen.dc));
        ASSERT_TRUE(image.CreateCompatibleBitmap(&mem, 20, 14));
        mem.SelectObject(&image);
        // Brings the unshifted pattern into the image, because the screen's own copy has already
        // been made.
        mem.BitBlt(0, 0, 20, 14, &screen.dc, 0, 0, SRCCOPY);
        const auto imageBefore = Read(mem);
        mem.BitBlt(4 + s.x, 3 + s.y, 12, 8, &mem, 4, 3, SRCCOPY);
        EXPECT_EQ(Read(mem),
                  Expected(imageBefore, 20, 14, imageBefore, 20, 14, 4 + s.x, 3 + s.y, 12, 8, 4, 3));
    }
}

TEST(Blit, RefusesOtherRopsAndMissingSurfaces)
{
    GuardedScreen dst(6, 6, kGray);
    GuardedScreen src(6, 6, RGB(1, 2, 3));
    CDC empty;
    EXPECT_FALSE(dst.dc.BitBlt(0, 0, 6, 6, &src.dc, 0, 0, 0x00EE0086));
    EXPECT_FALSE(dst.dc.BitBlt(0, 0, 6, 6, nullptr, 0, 0, SRCCOPY));
    EXPECT_FALSE(dst.dc.BitBlt(0, 0, 6, 6, &empty, 0, 0, SRCCOPY));
    EXPECT_FALSE(empty.BitBlt(0, 0, 6, 6, &src.dc, 0, 0, SRCCOPY));
    // A refused copy leaves all 36 pixels grey and, as checked next, is not counted.
    EXPECT_EQ(Read(dst.dc), std::vector<std::uint32_t>(36, PixelFromColor(kGray)));
    EXPECT_EQ(dst.target.blits, 0u);
}

TEST(Blit, UnwrittenImagePixelsCopyAsBlack)
{
    GuardedScreen screen(10, 10, kGray);
    CDC mem;
    CBitmap image;
    ASSERT_TRUE(mem.CreateCompatibleDC(&screen.dc));
    ASSERT_TRUE(image.CreateCompatibleBitmap(&screen.dc, 10, 10));
    mem.SelectObject(&image);
    CBrush red(RGB(255, 0, 0));
    const CRect r(2, 2, 4, 4);
    mem.FillRect(&r, &red);
    // The copy has to write black over the grey for pixels the image never stored, not skip them.
    screen.dc.BitBlt(0, 0, 10, 10, &mem, 0, 0, SRCCOPY);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const bool red_ = x >= 2 && x < 4 && y >= 2 && y < 4;
            ASSERT_EQ(screen.Color(x, y), red_ ? RGB(255, 0, 0) : RGB(0, 0, 0)) << x << "," << y;
        }
    }
}

// The part of the image that has storage, as a box whose x1 and y1 are exclusive. The handle must
// still belong to the wrapper and be an image, so call this before the wrapper goes out of scope.
kesta::gdi::Box StoredBox(CBitmap& bitmap)
{
    return static_cast<kesta::gdi::Image*>(bitmap.m_hObject)->stored;
}

// A saved background of a million by a million pixels, taken at a place that reaches past the
// back buffer, stores only what lay inside it and restores exactly that.
TEST(Blit, HugeSaveImageStoresOnlyWhatWasInsideAndRestoresIt)
{
    struct Case {
        int sx, sy;
        kesta::gdi::Box stored;
    };
    // Image column = buffer column - sx. Taken at -50, the 300 buffer columns land on image
    // columns 50 to 349; taken at 250, only 300 - 250 = 50 columns are inside. Rows work the same
    // way with sy and 200.
    const Case cases[] = {{-50, -40, {50, 40, 350, 240}}, {250, 150, {0, 0, 50, 50}}};
    for (const Case& c : cases) {
        GuardedScreen seed(300, 200);
        Pattern(seed, 6);
        CDC back;
        CBitmap backImage;
        ASSERT_TRUE(back.CreateCompatibleDC(&seed.dc));
        ASSERT_TRUE(backImage.CreateCompatibleBitmap(&seed.dc, 300, 200));
        back.SelectObject(&backImage);
        back.BitBlt(0, 0, 300, 200, &seed.dc, 0, 0, SRCCOPY);
        const auto original = Read(back);

        CDC save;
        ASSERT_TRUE(save.CreateCompatibleDC(&back));
        {
            CBitmap huge;
            ASSERT_TRUE(huge.CreateCompatibleBitmap(&back, 1000000, 1000000));
            save.SelectObject(&huge);
            EXPECT_TRUE(save.BitBlt(0, 0, 1000000, 1000000, &back, c.sx, c.sy, SRCCOPY));
            const kesta::gdi::Box stored = StoredBox(huge);
            EXPECT_EQ(stored.x0, c.stored.x0);
            EXPECT_EQ(stored.y0, c.stored.y0);
            EXPECT_EQ(stored.x1, c.stored.x1);
            EXPECT_EQ(stored.y1, c.stored.y1);
        } // the wrapper goes; the saved pixels stay with the surface

        // Turns the first stored pixel back into a buffer index: 0 in the first case, 150 * 300 +
        // 250 = 45250 in the second.
        EXPECT_EQ(save.GetPixel(c.stored.x0, c.stored.y0),
                  ColorFromPixel(
                      original[static_cast<std::size_t>((c.stored.y0 + c.sy) * 300 + c.stored.x0 + c.sx)]));
        // The last pixel of the image was never stored and reads black; one column past the edge
        // is no pixel at all.
        EXPECT_EQ(save.GetPixel(999999, 999999), RGB(0, 0, 0));
        EXPECT_EQ(save.GetPixel(1000000, 0), CLR_INVALID);

        const CRect all(-10000, -10000, 10000, 10000);
        // Whitens the buffer first, so that the pixels put back differ from those the restore must
        // leave alone.
        back.FillRect(&all, nullptr);
        EXPECT_TRUE(back.BitBlt(c.sx, c.sy, 1000000, 1000000, &save, 0, 0, SRCCOPY));
        std::vector<std::uint32_t> expected(original.size(), 0x00FFFFFFu);
        // In the first case the restore covers the whole buffer; in the second only the 50 by 50
        // corner from (250, 150) on, and the rest stays white.
        for (int y = std::max(c.sy, 0); y < 200; ++y) {
            for (int x = std::max(c.sx, 0); x < 300; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * 300 + static_cast<std::size_t>(x);
                expected[at] = original[at];
            }
        }
        EXPECT_EQ(Read(back), expected);
    }
}

TEST(Blit, WritesBeyondTheStorageBudgetAreDropped)
{
    CDC mem;
    CBitmap huge;
    ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
    ASSERT_TRUE(huge.CreateCompatibleBitmap(&mem, 1000000, 1000000));
    mem.SelectObject(&huge);
    CBrush red(RGB(255, 0, 0));
    const CRect all(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    // Clipped to the image this is still 10^12 pixels. The fill is dropped whole, not cut down to
    // what would fit.
    mem.FillRect(&all, &red);
    EXPECT_EQ(mem.GetPixel(0, 0), RGB(0, 0, 0));
    mem.MoveTo(0, 0);
    // A corner to corner diagonal spans the whole image, so it is refused as well, and LineTo
    // reports it.
    EXPECT_FALSE(mem.LineTo(1000000, 1000000));
    EXPECT_TRUE(StoredBox(huge).Empty());

    // Small writes still work afterwards.
    const CRect small(10, 10, 12, 12);
    mem.FillRect(&small, &red);
    EXPECT_EQ(mem.GetPixel(11, 11), RGB(255, 0, 0));
    EXPECT_EQ(mem.GetPixel(12, 11), RGB(0, 0, 0));
}

} // namespace

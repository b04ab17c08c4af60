// Damage: every fill, line and block copy notes its clipped rectangle in the image or target it
// wrote, in a few merged rectangles that cover every written pixel; BitBltRects copies just such
// rectangles in one block copy; a target's stamp changes whenever its pixels may have.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "GuardedScreen.h"
#include "surface/DC.h"
#include "surface/Damage.h"

namespace {

bool Covers(const CDamage& d, std::int64_t x, std::int64_t y)
{
    if (d.All())
        return true;
    for (int i = 0; i < d.Count(); ++i)
        if (d[i].x0 <= x && x < d[i].x1 && d[i].y0 <= y && y < d[i].y1)
            return true;
    return false;
}

std::int64_t Area(const CDamage& d)
{
    std::int64_t area = 0;
    for (int i = 0; i < d.Count(); ++i)
        area += d[i].Area();
    return area;
}

TEST(Damage, MergesWhatIsCloseAndKeepsFarRectanglesApartUpToItsLimit)
{
    CDamage d;
    d.Add({10, 10, 20, 20});
    d.Add({12, 12, 18, 18}); // inside
    d.Add({0, 0, 0, 50});    // empty
    ASSERT_EQ(d.Count(), 1);
    d.Add({20, 10, 30, 20}); // touching: one rectangle
    ASSERT_EQ(d.Count(), 1);
    EXPECT_EQ(d[0].x0, 10);
    EXPECT_EQ(d[0].x1, 30);

    // Four far-apart corners of a big picture stay four rectangles; a fifth makes the two
    // closest one.
    CDamage far;
    far.Add({0, 0, 10, 10});
    far.Add({1000, 0, 1010, 10});
    far.Add({0, 1000, 10, 1010});
    far.Add({1000, 1000, 1010, 1010});
    EXPECT_EQ(far.Count(), CDamage::kMax);
    far.Add({1100, 1100, 1110, 1110});
    EXPECT_EQ(far.Count(), CDamage::kMax);
    EXPECT_LE(Area(far), 4 * 100 + 110 * 110) << "the pair merged is the cheapest one";
    for (const auto& [x, y] :
         std::vector<std::pair<int, int>> {{0, 0}, {1009, 9}, {9, 1009}, {1005, 1005}, {1109, 1109}})
        EXPECT_TRUE(Covers(far, x, y)) << x << ", " << y;

    far.AddAll();
    EXPECT_TRUE(far.All());
    far.Add({0, 0, 1, 1});
    EXPECT_TRUE(far.All());
    far.Clear();
    EXPECT_TRUE(far.Empty());
}

// Whatever the rectangles, the union covers every one of them and there are at most kMax.
TEST(Damage, CoversEveryRectangleAddedWhateverTheOrder)
{
    std::uint32_t seed = 7;
    const auto next = [&](int range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
    };
    for (int round = 0; round < 200; ++round) {
        CDamage d;
        std::vector<CDamageRect> added;
        const int n = 1 + next(12);
        for (int i = 0; i < n; ++i) {
            const int x = next(2000), y = next(2000);
            const CDamageRect r {x, y, x + 1 + next(300), y + 1 + next(round % 2 ? 3 : 300)};
            d.Add(r);
            added.push_back(r);
            ASSERT_LE(d.Count(), CDamage::kMax);
        }
        for (const CDamageRect& r : added)
            for (const auto& [x, y] : std::vector<std::pair<std::int64_t, std::int64_t>> {
                     {r.x0, r.y0}, {r.x1 - 1, r.y0}, {r.x0, r.y1 - 1}, {r.x1 - 1, r.y1 - 1}})
                ASSERT_TRUE(Covers(d, x, y)) << "round " << round << ": " << x << ", " << y;
    }
}

class SurfaceDamage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mem.CreateCompatibleDC(&screen.dc));
        CBitmap image;
        ASSERT_TRUE(image.CreateCompatibleBitmap(&screen.dc, 64, 48));
        mem.SelectObject(&image);
        ASSERT_TRUE(brush.CreateSolidBrush(RGB(10, 20, 30)));
        screen.dc.ClearDamage();
    }

    static void ExpectOne(const CDamage& d, std::int64_t x0, std::int64_t y0, std::int64_t x1,
                          std::int64_t y1)
    {
        ASSERT_FALSE(d.All());
        ASSERT_EQ(d.Count(), 1);
        EXPECT_EQ(d[0].x0, x0);
        EXPECT_EQ(d[0].y0, y0);
        EXPECT_EQ(d[0].x1, x1);
        EXPECT_EQ(d[0].y1, y1);
    }

    GuardedScreen screen {64, 48};
    CDC mem;
    CBrush brush;
};

// Fills, lines and copies each note exactly their clipped rectangle, in an image and in a target.
TEST_F(SurfaceDamage, EachWriteNotesItsClippedRectangle)
{
    for (CDC* dc : {&mem, &screen.dc}) {
        SCOPED_TRACE(dc == &mem ? "image" : "target");
        const CRect offEdge(-30, 40, 5, 1000);
        dc->FillRect(&offEdge, &brush);
        ExpectOne(dc->GetDamage(), 0, 40, 5, 48);
        dc->ClearDamage();

        dc->MoveTo(60, -5);
        dc->LineTo(60, INT_MAX); // a vertical line leaving the surface at the bottom
        ExpectOne(dc->GetDamage(), 60, 0, 61, 48);
        dc->ClearDamage();

        dc->BitBlt(-10, 30, 20, 100, &screen.dc, 0, 0, SRCCOPY);
        ExpectOne(dc->GetDamage(), 0, 30, 10, 48);
        dc->ClearDamage();

        const CRect empty(5, 5, 5, 9);
        dc->FillRect(&empty, &brush);
        dc->BitBlt(100, 100, 5, 5, &screen.dc, 0, 0, SRCCOPY); // wholly outside
        EXPECT_TRUE(dc->GetDamage().Empty());
    }
}

// A multi-rectangle copy writes exactly its rectangles, limited to the given size and the
// surfaces, and counts as one block copy.
TEST_F(SurfaceDamage, BitBltRectsCopiesOnlyItsRectanglesAsOneBlockCopy)
{
    const CRect all(0, 0, 64, 48);
    mem.FillRect(&all, &brush);
    CDamage rects;
    rects.Add({2, 3, 6, 5});
    rects.Add({40, 30, 200, 40}); // runs past the size given below
    rects.Add({-5, 44, 3, 60});   // merged with the first: the union costs little more
    ASSERT_EQ(rects.Count(), 2);
    const std::uint64_t blits = screen.target.blits;
    EXPECT_TRUE(screen.dc.BitBltRects(rects, 50, 46, &mem));
    EXPECT_EQ(screen.target.blits, blits + 1);
    const COLORREF gray = RGB(128, 128, 128), ink = RGB(10, 20, 30);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool inside = (x < 6 && y >= 3 && y < 46) || (x >= 40 && x < 50 && y >= 30 && y < 40);
            ASSERT_EQ(screen.Color(x, y), inside ? ink : gray) << x << ", " << y;
        }
    EXPECT_TRUE(screen.GuardIntact());

    CDamage everything;
    everything.AddAll();
    EXPECT_TRUE(screen.dc.BitBltRects(everything, 64, 48, &mem));
    EXPECT_EQ(screen.Color(63, 47), ink);
    EXPECT_EQ(screen.target.blits, blits + 2);
}

// The stamp of a target moves with every write, every change its owner notes and every new
// placement of its pixels; a memory surface has none.
TEST_F(SurfaceDamage, TheStampOfATargetChangesWithWhateverMayChangeItsPixels)
{
    const CSurfaceStamp start = screen.dc.GetStamp();
    ASSERT_NE(start.where, nullptr);
    EXPECT_EQ(screen.dc.GetStamp(), start);

    CDC other;
    other.Attach(CreateTargetDC(&screen.target));
    const CRect r(1, 1, 2, 2);
    other.FillRect(&r, &brush);
    const CSurfaceStamp written = screen.dc.GetStamp();
    EXPECT_NE(written, start) << "another surface on the target wrote";

    ++screen.target.changes;
    const CSurfaceStamp changed = screen.dc.GetStamp();
    EXPECT_NE(changed, written) << "the owner noted a change";

    screen.target.pixels += 1;
    EXPECT_NE(screen.dc.GetStamp(), changed) << "the pixels moved";
    screen.target.pixels -= 1;
    screen.target.height -= 1;
    EXPECT_NE(screen.dc.GetStamp(), changed) << "the size changed";

    EXPECT_EQ(mem.GetStamp().where, nullptr);
}

} // namespace

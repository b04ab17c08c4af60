// Object lifetime and surfaces: reference counting between wrappers and surfaces, displaced
// objects, Attach / Detach, device capabilities and reading a surface back.

#include <gtest/gtest.h>

#include <vector>

#include "GuardedScreen.h"
#include "surface/DC.h"
#include "surface/SurfaceInternal.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);

// Reads the count from the shared object itself, not from a wrapper, so tests can follow who holds
// a reference as wrappers and surfaces take and drop them. The object must still be alive, which
// is why tests add a reference of their own before letting the other holders go.
long Refs(HGDIOBJ object) { return object->refs; }

TEST(Objects, SelectedImageKeepsItsPixelsAfterItsWrapperGoes)
{
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
    // Allocated with new so that the wrapper can be destroyed in the middle of the test while the
    // surface lives on.
    auto* bitmap = new CBitmap;
    ASSERT_TRUE(bitmap->CreateCompatibleBitmap(&mem, 4, 4));
    mem.SelectObject(bitmap);
    CBrush red(kRed);
    const CRect r(0, 0, 2, 2);
    mem.FillRect(&r, &red);
    delete bitmap;
    EXPECT_EQ(mem.GetPixel(1, 1), kRed);
    // The fill excludes its right and bottom edges, so it covered x and y from 0 to 1 and this
    // pixel is still unwritten.
    EXPECT_EQ(mem.GetPixel(3, 3), RGB(0, 0, 0));
    const CRect more(3, 3, 4, 4);
    // Drawing after the wrapper has gone shows that the image can still be written, not merely
    // read.
    mem.FillRect(&more, &red);
    EXPECT_EQ(mem.GetPixel(3, 3), kRed);

    CBitmap other;
    ASSERT_TRUE(other.CreateCompatibleBitmap(&mem, 4, 4));
    other.DeleteObject(); // deleting while selected elsewhere leaves that surface alone
    EXPECT_EQ(mem.GetPixel(1, 1), kRed);
}

TEST(Objects, DisplacedImageIsHeldUntilTheNextSelectionThenFreed)
{
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
    CBitmap a;
    CBitmap b;
    CBitmap c;
    ASSERT_TRUE(a.CreateCompatibleBitmap(&mem, 2, 2));
    ASSERT_TRUE(b.CreateCompatibleBitmap(&mem, 2, 2));
    ASSERT_TRUE(c.CreateCompatibleBitmap(&mem, 2, 2));
    // Saved now because a.m_hObject no longer leads to the image once a is deleted.
    HGDIOBJ image = a.m_hObject;
    image->AddRef(); // the test's own reference, to watch the others come and go
    EXPECT_EQ(Refs(image), 2);

    CBitmap* first = mem.SelectObject(&a);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->m_hObject, nullptr); // the memory surface's own 1 x 1 image
    EXPECT_EQ(Refs(image), 3);
    // Gives up the wrapper's reference alone; the surface's and the test's remain.
    a.DeleteObject();
    EXPECT_EQ(Refs(image), 2);

    CBitmap* displaced = mem.SelectObject(&b);
    EXPECT_EQ(displaced->m_hObject, image); // the surface's reference moved to the wrapper
    EXPECT_EQ(Refs(image), 2);
    // The wrapper returned for displaced objects is reused: it now takes b's image and drops its
    // reference to a's. A caller who wants to restore a displaced image must therefore select it
    // back before another bitmap is selected.
    mem.SelectObject(&c);
    EXPECT_EQ(Refs(image), 1); // nothing but the test refers to it any more
    // Gives up the last reference, so image must not be used after this.
    kesta::gdi::Object::Release(image);

    // Selecting the displaced wrapper back swaps the two.
    CBitmap* back = mem.SelectObject(displaced);
    ASSERT_EQ(back, displaced);
    EXPECT_EQ(back->m_hObject, c.m_hObject);
    EXPECT_EQ(Refs(b.m_hObject), 2); // b's wrapper and the surface
    EXPECT_EQ(Refs(c.m_hObject), 2); // c's wrapper and the displaced wrapper
}

TEST(Objects, DefaultImageIsOnePixelOfBlack)
{
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
    EXPECT_EQ(mem.GetPixel(0, 0), RGB(0, 0, 0));
    // Reading outside the image yields CLR_INVALID, which other tests use to tell how large the
    // selected image is.
    EXPECT_EQ(mem.GetPixel(1, 0), CLR_INVALID);
    EXPECT_EQ(mem.GetPixel(0, -1), CLR_INVALID);
    const CRect all(-5, -5, 5, 5);
    // The rectangle reaches past the image on all sides and is clipped to its one pixel; a null
    // brush fills with white.
    mem.FillRect(&all, nullptr);
    EXPECT_EQ(mem.GetPixel(0, 0), RGB(255, 255, 255));
}

TEST(Objects, SelectRefusesWhatItCannotUse)
{
    GuardedScreen screen(4, 4);
    CDC none;
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(&screen.dc));
    CBitmap empty;
    CBitmap image;
    ASSERT_TRUE(image.CreateCompatibleBitmap(&mem, 2, 2));
    CPen pen(PS_SOLID, 1, kRed);
    CPen emptyPen;
    EXPECT_EQ(none.SelectObject(&image), nullptr);
    EXPECT_EQ(none.SelectObject(&pen), nullptr);
    // The cast picks the bitmap overload, since a bare nullptr would fit the pen overload equally
    // well.
    EXPECT_EQ(mem.SelectObject(static_cast<CBitmap*>(nullptr)), nullptr);
    EXPECT_EQ(mem.SelectObject(&empty), nullptr);
    EXPECT_EQ(mem.SelectObject(&emptyPen), nullptr);
    EXPECT_EQ(screen.dc.SelectObject(&image), nullptr); // a target has no image to swap
    // A 2 x 2 image would have a pixel at (1, 1), so CLR_INVALID shows that the refused selections
    // left the default image in place.
    EXPECT_EQ(mem.GetPixel(1, 1), CLR_INVALID);         // still the 1 x 1 image
}

TEST(Objects, DisplacedPenIsTheDefaultBlackPenAndCanBeSelectedBack)
{
    GuardedScreen screen(8, 2, RGB(128, 128, 128));
    CPen red(PS_SOLID, 1, kRed);
    CPen* old = screen.dc.SelectObject(&red);
    ASSERT_NE(old, nullptr);
    screen.dc.MoveTo(0, 0);
    screen.dc.LineTo(4, 0);
    EXPECT_EQ(screen.Color(0, 0), kRed);
    // Selecting the displaced pen back makes black current again and hands out the red one. The
    // second line uses another row, so its colour cannot come from the first.
    CPen* back = screen.dc.SelectObject(old);
    EXPECT_EQ(back->m_hObject, red.m_hObject);
    screen.dc.MoveTo(0, 1);
    screen.dc.LineTo(4, 1);
    EXPECT_EQ(screen.Color(0, 1), RGB(0, 0, 0));
}

TEST(Objects, CreateCompatibleBitmapNeedsAPositiveSize)
{
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
    // The pair of INT_MIN values has a positive product, so testing width times height would let
    // it through; each dimension has to be checked by itself.
    const int sizes[][2] = {{0, 5}, {5, 0}, {-1, 5}, {5, -1}, {INT_MIN, INT_MIN}};
    for (const auto& s : sizes) {
        CBitmap bitmap;
        EXPECT_FALSE(bitmap.CreateCompatibleBitmap(&mem, s[0], s[1]));
        EXPECT_EQ(bitmap.m_hObject, nullptr);
    }
    CBitmap big;
    // At four bytes a pixel this size comes to nearly 2^64 bytes, so success means that creation
    // does not allocate the full image up front.
    EXPECT_TRUE(big.CreateCompatibleBitmap(&mem, INT_MAX, INT_MAX));
}

TEST(Objects, DestructorDeletesAnAttachedSurfaceAndDetachHandsItOut)
{
    GuardedScreen screen(4, 4, RGB(128, 128, 128));
    HDC hDC = nullptr;
    {
        CDC wrapper;
        EXPECT_TRUE(wrapper.Attach(CreateTargetDC(&screen.target)));
        // Detach empties the wrapper, so its destructor at the end of this block has no surface to
        // delete.
        hDC = wrapper.Detach();
        EXPECT_EQ(wrapper.GetSafeHdc(), nullptr);
    }
    CDC again;
    ASSERT_TRUE(again.Attach(hDC)); // still alive: the first wrapper let go of it
    EXPECT_FALSE(again.Attach(CreateTargetDC(nullptr)));
    HDC spare = CreateTargetDC(&screen.target);
    EXPECT_FALSE(again.Attach(spare)); // holds one already; the caller keeps the other
    // A refused Attach leaves ownership with the caller, so spare needs another wrapper to delete
    // it when the test ends.
    CDC owner;
    EXPECT_TRUE(owner.Attach(spare));
    EXPECT_FALSE(again.CreateCompatibleDC(nullptr));
    EXPECT_TRUE(again.DeleteDC());
    // The first DeleteDC emptied the wrapper. From here on its calls report failure through their
    // return values.
    EXPECT_FALSE(again.DeleteDC());
    EXPECT_EQ(again.GetPixel(0, 0), CLR_INVALID);
    EXPECT_FALSE(again.LineTo(1, 1));
}

TEST(Objects, DeviceCapsComeFromTheScreenThroughCompatibleSurfaces)
{
    GuardedScreen screen(4, 4);
    screen.target.screenWidth = 1920;
    screen.target.screenHeight = 1080;
    EXPECT_EQ(screen.dc.GetDeviceCaps(HORZRES), 1920);
    EXPECT_EQ(screen.dc.GetDeviceCaps(VERTRES), 1080);
    // An index other than HORZRES and VERTRES gives 0, on a target and, further down, on a
    // compatible surface.
    EXPECT_EQ(screen.dc.GetDeviceCaps(12), 0);

    CDC back;
    ASSERT_TRUE(back.CreateCompatibleDC(&screen.dc));
    CDC save;
    // Made from back rather than from the screen, so the size has to pass through two levels of
    // compatible surfaces.
    ASSERT_TRUE(save.CreateCompatibleDC(&back));
    CDC orphan;
    ASSERT_TRUE(orphan.CreateCompatibleDC(nullptr));
    screen.target.screenWidth = 800; // read live from the target only
    EXPECT_EQ(screen.dc.GetDeviceCaps(HORZRES), 800);
    // Compatible surfaces copied the size when they were created, so the change to 800 does not
    // reach them.
    EXPECT_EQ(back.GetDeviceCaps(HORZRES), 1920);
    EXPECT_EQ(save.GetDeviceCaps(HORZRES), 1920);
    EXPECT_EQ(save.GetDeviceCaps(VERTRES), 1080);
    EXPECT_EQ(save.GetDeviceCaps(0), 0);
    EXPECT_EQ(orphan.GetDeviceCaps(HORZRES), 0);
    EXPECT_EQ(orphan.GetDeviceCaps(VERTRES), 0);
    CDC none;
    EXPECT_EQ(none.GetDeviceCaps(HORZRES), 0);
}

TEST(Objects, ReadSurfacePixelsHasNoPaddingAndBlackWhereUnwritten)
{
    GuardedScreen screen(3, 2, RGB(1, 2, 3));
    int w = 0;
    int h = 0;
    std::vector<std::uint32_t> pixels;
    ASSERT_TRUE(ReadSurfacePixels(screen.dc.GetSafeHdc(), &w, &h, &pixels));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    // Six words for 3 x 2 pixels, so rows follow each other without gaps. A pixel word has red in
    // its high colour byte, the reverse of a COLORREF, where red is lowest.
    EXPECT_EQ(pixels, std::vector<std::uint32_t>(6, 0x00010203u));

    CDC mem;
    CBitmap image;
    ASSERT_TRUE(mem.CreateCompatibleDC(&screen.dc));
    ASSERT_TRUE(image.CreateCompatibleBitmap(&mem, 3, 2));
    mem.SelectObject(&image);
    CBrush red(kRed);
    // With its edges reversed, the rectangle still includes left and top and excludes right and
    // bottom: x = 2 but not 1, y = 1 but not 0. Merely swapping the edges would fill (1, 0)
    // instead. In the result the pixel is at index 1 * 3 + 2 = 5.
    const CRect one(2, 1, 1, 0); // the pixel (2, 1)
    mem.FillRect(&one, &red);
    ASSERT_TRUE(ReadSurfacePixels(mem.GetSafeHdc(), &w, &h, &pixels));
    EXPECT_EQ(pixels, (std::vector<std::uint32_t> {0, 0, 0, 0, 0, 0x00FF0000u}));
    EXPECT_FALSE(ReadSurfacePixels(nullptr, &w, &h, &pixels));
    EXPECT_FALSE(ReadSurfacePixels(mem.GetSafeHdc(), nullptr, &h, &pixels));
}

TEST(Objects, PensAndBrushesReplaceTheirObjectWhenCreatedAgain)
{
    CPen pen(PS_DASH, 1, kRed);
    HGDIOBJ first = pen.m_hObject;
    // Keeps the first pen object alive after it is replaced, so its address cannot be reused and
    // the comparison below means something.
    first->AddRef();
    EXPECT_TRUE(pen.CreatePen(PS_SOLID, 1, kRed));
    EXPECT_NE(pen.m_hObject, first);
    EXPECT_EQ(Refs(first), 1);
    kesta::gdi::Object::Release(first);

    // Detach hands the reference out; Attach takes it into another wrapper.
    CPen other;
    HGDIOBJ moved = pen.Detach();
    EXPECT_EQ(pen.m_hObject, nullptr);
    EXPECT_TRUE(other.Attach(moved));
    // Detach and Attach move one reference between wrappers without changing the count.
    EXPECT_EQ(Refs(moved), 1);
    CPen third(PS_SOLID, 1, kRed);
    // Had this been accepted, two wrappers would each release the single reference that third
    // owns.
    EXPECT_FALSE(other.Attach(third.m_hObject)); // already holds one
    // pen is empty after Detach, so it is the null handle itself that is refused.
    EXPECT_FALSE(pen.Attach(nullptr));

    CBrush brush;
    EXPECT_TRUE(brush.CreateSolidBrush(kRed));
    EXPECT_NE(brush.m_hObject, nullptr);
    EXPECT_TRUE(brush.DeleteObject());
    // The first deletion emptied the wrapper, so a second has nothing to release and reports
    // false.
    EXPECT_FALSE(brush.DeleteObject());
}

} // namespace

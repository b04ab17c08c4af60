// Drawing whose pixels cannot be stored (no memory for an image, or an image beyond the size
// images may have) would leave a wrong picture: the run ends with status 1 instead, the program
// is told once, and nothing more is presented.

#include "AppFixture.h"
#include "surface/DC.h"
#include "surface/GdiObject.h"

namespace {

class DrawingLostTest : public AppFixture {
protected:
    void TearDown() override
    {
        AfxSetDrawingLostHandler(nullptr);
        AppFixture::TearDown();
    }
};

// A fill that covers more pixels than an image may store, as a back buffer beyond the memory.
void LoseAFill()
{
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(nullptr));
    CBitmap image;
    ASSERT_TRUE(image.CreateCompatibleBitmap(&memory, 12000, 12000));
    CBitmap* old = memory.SelectObject(&image);
    CBrush brush(RGB(1, 2, 3));
    const RECT all {0, 0, 12000, 12000};
    memory.FillRect(&all, &brush);
    memory.SelectObject(old);
}

TEST_F(DrawingLostTest, EndsTheRunWithStatusOneAndPresentsNothingMore)
{
    int calls = 0, width = 0, height = 0;
    AfxSetDrawingLostHandler([&](int w, int h) {
        ++calls;
        width = w;
        height = h;
    });
    NewWindow();
    ASSERT_EQ(WindowCount(), 1u);
    const int presents = m_backend.PresentCount(m_frame);
    LoseAFill();
    m_backend.Chord(kesta::MOD_ALT, 'N');
    EXPECT_FALSE(Pump());
    EXPECT_EQ(m_exitCode, 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(width, 12000);
    EXPECT_EQ(height, 12000);
    EXPECT_EQ(m_backend.PresentCount(m_frame), presents);
}

TEST_F(DrawingLostTest, WithEveryFillStoredNothingChanges)
{
    int calls = 0;
    AfxSetDrawingLostHandler([&](int, int) { ++calls; });
    for (int i = 0; i < 3; ++i)
        NewWindow();
    EXPECT_TRUE(Pump());
    EXPECT_EQ(WindowCount(), 3u);
    EXPECT_EQ(calls, 0);
}

} // namespace

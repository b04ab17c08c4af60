// Long runs keep memory flat: windows that close give back everything they had, and a drag's
// saved background is released by the next save and by the window's end.

#include <cstddef>

#include "DesktopFixture.h"
#include "HeapInUse.h"

namespace {

constexpr int kRounds = 100000;
constexpr int kWarmUp = 1000;
// Far less than one small object a round would add up to over the rounds after the warm-up.
constexpr std::size_t kSlack = 64 * 1024;

// A screen of few rows keeps each round cheap (every row costs a copy per presentation).
class Steadiness : public DesktopFixture {
protected:
    void SetUp() override
    {
        DesktopFixture::SetUp();
        Create(64, 16);
    }
};

TEST_F(Steadiness, CreatingAndClosingWindowsKeepsTheHeapFlat)
{
    NewWindow(); // one that stays, beneath the ones that come and go
    std::size_t baseline = 0;
    for (int i = 0; i < kRounds; ++i) {
        if (i == kWarmUp)
            baseline = HeapInUse();
        NewWindow();
        Command(EV_CLOSE);
        Command(EV_PAINT);
    }
    ASSERT_EQ(Count(), 1u);
    EXPECT_LE(HeapInUse(), baseline + kSlack);
}

// A move there and back, then a resize from the grip and back, so the window ends as it
// began; every track saves a new background image. The window is first put in the screen's
// corner, so the saves hold real pixels.
TEST_F(Steadiness, DraggingOneWindowKeepsTheHeapFlat)
{
    NewWindow();
    NewWindow();
    Drag(60, 55, 10, 5);
    std::size_t baseline = 0;
    for (int i = 0; i < kRounds; ++i) {
        if (i == kWarmUp)
            baseline = HeapInUse();
        switch (i % 4) {
        case 0: Drag(10, 5, 17, 12); break;       // to (7, 7)
        case 1: Drag(17, 12, 10, 5); break;       // back to (0, 0)
        case 2: Drag(190, 160, 197, 167); break;  // to 197 x 145
        default: Drag(190, 160, 200, 172); break; // back to 200 x 150
        }
    }
    const CEmulatedWindow& w = Window(0);
    EXPECT_EQ(w.m_x, 0);
    EXPECT_EQ(w.m_y, 0);
    EXPECT_EQ(w.m_width, 200);
    EXPECT_EQ(w.m_height, 150);
    EXPECT_EQ(w.m_state, WST_ACTIVE);
    EXPECT_LE(HeapInUse(), baseline + kSlack);
}

} // namespace

// New windows stay inside the display however far the cascade counters have run, also once
// they have wrapped past the int range (some 43 million windows into a run).

#include <climits>

#include "DesktopFixture.h"

namespace {

class Placement : public DesktopFixture {};

TEST_F(Placement, NewWindowsStayInsideTheDisplayWhenTheCountersWrap)
{
    Create(1024, 768);
    g_cascadeX = g_cascadeY = INT_MAX - 101; // even, as every value the counters take
    for (int i = 0; i < 4; ++i) {
        NewWindow();
        const CEmulatedWindow& w = Window(0);
        EXPECT_GE(w.m_x, 50) << "window " << i;
        EXPECT_LE(w.m_x, 1024 - 251) << "window " << i;
        EXPECT_GE(w.m_y, 50) << "window " << i;
        EXPECT_LE(w.m_y, 768 - 201) << "window " << i;
    }
}

} // namespace

// Where new windows go and what colour they get.

#include "DesktopFixture.h"

namespace {

struct Place {
    int x, y;
};

class Placement : public DesktopFixture {
protected:
    // Returns the corners in order of creation. Window(0) is the newest window each time, so
    // afterwards places[0] belongs to the highest index, n - 1.
    std::vector<Place> Places(int width, int height, int n)
    {
        Create(width, height);
        std::vector<Place> out;
        for (int i = 0; i < n; ++i) {
            NewWindow();
            out.push_back({Window(0).m_x, Window(0).m_y});
        }
        return out;
    }
};

TEST_F(Placement, FirstThreeWindowsCascadeWithKnownColours)
{
    const auto places = Places(1024, 768, 3);
    EXPECT_EQ(places[0].x, 110);
    EXPECT_EQ(places[1].x, 160);
    EXPECT_EQ(places[2].y, 210);
    EXPECT_EQ(Window(2).m_clientColor, kFirstClient);
    EXPECT_EQ(Window(1).m_clientColor, kSecondClient);
    EXPECT_EQ(Window(0).m_clientColor, kThirdClient);
    EXPECT_EQ(Window(0).m_width, 200);
    EXPECT_EQ(Window(0).m_height, 150);
    EXPECT_EQ(Window(0).m_titleHeight, 22);
}

// The expected values fit 50 + (60 + 50 * i) mod room, where room is the width less 300 or the
// height less 250. On 1024 x 768, window 10 gets x = 50 + 560 mod 724 = 610 but y = 50 + 560 mod
// 518 = 92.
TEST_F(Placement, CoordinatesWrapOnTheirOwn)
{
    auto places = Places(1024, 768, 11);
    EXPECT_EQ(places[9].x, 560);
    EXPECT_EQ(places[9].y, 560);
    EXPECT_EQ(places[10].x, 610);
    EXPECT_EQ(places[10].y, 92);

    // Starts the cascade over, so that the indices below count from 0 again.
    ResetProcessState();
    places = Places(800, 600, 10);
    EXPECT_EQ(places[6].x, 410);
    EXPECT_EQ(places[6].y, 60);
    EXPECT_EQ(places[9].x, 60);
    EXPECT_EQ(places[9].y, 210);
}

TEST_F(Placement, ColoursDoNotDependOnTheDisplay)
{
    Places(320, 260, 1);
    EXPECT_EQ(Window(0).m_clientColor, kFirstClient);
}

// Displays without room for the cascade put windows at 50 on the axis that has none.
TEST_F(Placement, TinyDisplaysPlaceWindowsSafely)
{
    struct Case {
        int width, height;
        int x, y;
    };
    for (const Case c : {Case {300, 250, 50, 50}, Case {1, 1, 50, 50}, Case {301, 250, 50, 50},
                         Case {1024, 100, 110, 50}, Case {200, 768, 50, 110}}) {
        ResetProcessState();
        const auto places = Places(c.width, c.height, 2);
        EXPECT_EQ(places[0].x, c.x) << c.width << "x" << c.height;
        EXPECT_EQ(places[0].y, c.y) << c.width << "x" << c.height;
        // Offset (100, 100) is in the client area and (50, 10) in the title bar. On the 1 x 1
        // display both points are off the screen, and still neither window may be lost.
        Click(places[0].x + 100, places[0].y + 100);
        Drag(places[0].x + 50, places[0].y + 10, 5, 5);
        EXPECT_EQ(Count(), 2u);
    }
}

} // namespace

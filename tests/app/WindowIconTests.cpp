// The icon the window system shows for Kesta's top-level windows (task bar, window switcher):
// the program's icon 128 in its 32 x 32 image, opaque where the icon is drawn and transparent
// where its mask is set, on the frame and on the About box alike.

#include "AppFixture.h"
#include "WindowIcon.h"

namespace {

class WindowIconTest : public AppFixture {};

TEST_F(WindowIconTest, FrameCarriesTheProgramIcon)
{
    ASSERT_EQ(m_backend.IconSize(m_frame), 32);
    const std::vector<std::uint32_t> icon = m_backend.Icon(m_frame);
    ASSERT_EQ(icon.size(), 32u * 32u);
    EXPECT_EQ(icon, ExpectedWindowIcon());
    // Spot checks in plain numbers: the transparent corner, the black edge of the back window,
    // its navy title bar, its yellow client area, the front window's green client area.
    EXPECT_EQ(icon[0 * 32 + 0], 0x00000000u);
    EXPECT_EQ(icon[1 * 32 + 0], 0xFF000000u);
    EXPECT_EQ(icon[2 * 32 + 1], 0xFF000080u);
    EXPECT_EQ(icon[5 * 32 + 1], 0xFFFFFF00u);
    EXPECT_EQ(icon[25 * 32 + 20], 0xFF00FF00u);
    EXPECT_EQ(icon[31 * 32 + 31], 0x00000000u);
}

TEST_F(WindowIconTest, AboutBoxCarriesItToo)
{
    int box = 0;
    m_backend.AtIdle([&] {
        for (int id : m_backend.Windows())
            if (id != m_frame)
                box = id;
        if (box != 0) {
            EXPECT_EQ(m_backend.IconSize(box), 32);
            EXPECT_EQ(m_backend.Icon(box), ExpectedWindowIcon());
        }
        m_backend.Chord(0, VK_ESCAPE);
    });
    m_backend.Chord(kesta::MOD_ALT, 'A');
    ASSERT_TRUE(Pump());
    EXPECT_NE(box, 0) << "the About box did not open";
}

} // namespace

// The icon the window system shows for Kesta's top-level windows (task bar, window switcher):
// the program's icon 128 in its 32 x 32 image, opaque where the icon is drawn and transparent
// where its mask is set, on the frame and on the About box alike.

#include "AppFixture.h"
#include "WindowIcon.h"
#include "app/Icon.h"
#include "platform/Resources.h"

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
    // For dense screens the same at 64 and 128, every pixel a 2 x 2 and a 4 x 4 block.
    const IconResource* resource = nullptr;
    for (const IconResource& candidate : MainIcons())
        if (candidate.nID == IDR_MAINFRAME)
            resource = &candidate;
    for (int size : {64, 128}) {
        EXPECT_EQ(m_backend.Icon(m_frame, size), IconPixelsAtSize(resource, size)) << size;
        EXPECT_EQ(m_backend.Icon(m_frame, size).size(),
                  static_cast<std::size_t>(size) * static_cast<std::size_t>(size))
            << size;
    }
    EXPECT_TRUE(m_backend.Icon(m_frame, 48).empty());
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

namespace {

// The icon at the sizes dense screens and the icon theme ask for, from the resource's 16 and
// 32 pixel images, every pixel kept whole.
TEST(IconAtSize, MadeFromTheResourcesImages)
{
    const IconResource* icon = nullptr;
    for (const IconResource& candidate : MainIcons())
        if (candidate.nID == IDR_MAINFRAME)
            icon = &candidate;
    ASSERT_NE(icon, nullptr);
    const std::vector<std::uint32_t> i16 = IconPixels(icon, 16);
    const std::vector<std::uint32_t> i32 = IconPixels(icon, 32);
    ASSERT_EQ(i16.size(), 16u * 16u);
    ASSERT_EQ(i32.size(), 32u * 32u);
    struct Case {
        int size;
        const std::vector<std::uint32_t>* from;
        int fromSize;
    };
    // An exact multiple where there is one (the largest image it is a multiple of), else the
    // nearest larger image resampled.
    for (const Case c : {Case {16, &i16, 16}, Case {24, &i32, 32}, Case {32, &i32, 32}, Case {48, &i16, 16},
                         Case {64, &i32, 32}, Case {128, &i32, 32}, Case {256, &i32, 32}}) {
        const std::vector<std::uint32_t> got = IconPixelsAtSize(icon, c.size);
        ASSERT_EQ(got.size(), static_cast<std::size_t>(c.size) * static_cast<std::size_t>(c.size)) << c.size;
        int wrong = 0;
        for (int y = 0; y < c.size; ++y)
            for (int x = 0; x < c.size; ++x)
                if (got[static_cast<std::size_t>(y) * static_cast<std::size_t>(c.size) +
                        static_cast<std::size_t>(x)] !=
                    (*c.from)[static_cast<std::size_t>(y * c.fromSize / c.size) *
                                  static_cast<std::size_t>(c.fromSize) +
                              static_cast<std::size_t>(x * c.fromSize / c.size)])
                    ++wrong;
        EXPECT_EQ(wrong, 0) << c.size;
    }
    for (int bad : {0, -1, 5000})
        EXPECT_TRUE(IconPixelsAtSize(icon, bad).empty()) << bad;
    EXPECT_TRUE(IconPixelsAtSize(nullptr, 64).empty());
}

} // namespace

// The real kesta under Xvfb hands its icon to the X server: _NET_WM_ICON on the frame, as xprop
// reads it, holds icon 128's 32 x 32 image pixel for pixel, then the same magnified to 64 x 64
// and 128 x 128 (every pixel a 2 x 2 and a 4 x 4 block) for dense screens.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "WindowIcon.h"
#include "tests/e2e/KestaSession.h"

namespace e2e {
namespace {

TEST(KestaWindowIcon, FrameCarriesTheProgramIcon)
{
    if (!HaveProgram("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs it)";
    ASSERT_TRUE(HaveProgram("xprop")) << "xprop is not installed (scripts/deps.sh installs it)";
    KestaSession kesta;
    ASSERT_TRUE(kesta.Start(640, 480, "FrameCarriesTheProgramIcon")) << kesta.Error();

    // The frame is the window named after the program; 32c prints the property as plain numbers.
    const std::string out = kesta.Folder() + "/xprop.txt";
    std::remove(out.c_str()); // the log of a program is appended to
    Child xprop;
    ASSERT_TRUE(kesta.X().Launch(
        xprop, {"xprop", "-name", "Kesta", "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON"}, out));
    ASSERT_EQ(xprop.Wait(10s), 0);
    std::ifstream file(out);
    std::stringstream text;
    text << file.rdbuf();
    const std::string property = text.str();
    const std::string head = "_NET_WM_ICON(CARDINAL) = ";
    ASSERT_EQ(property.rfind(head, 0), 0u) << property;

    std::vector<std::uint32_t> words;
    std::stringstream numbers(property.substr(head.size()));
    for (std::string item; std::getline(numbers, item, ',');)
        words.push_back(static_cast<std::uint32_t>(std::stoul(item)));
    constexpr std::size_t kWords = 2u + 32u * 32u + 2u + 64u * 64u + 2u + 128u * 128u;
    ASSERT_EQ(words.size(), kWords) << "images of 32, 64 and 128 expected: " << property.substr(0, 200);
    EXPECT_EQ(words[0], 32u);
    EXPECT_EQ(words[1], 32u);
    const std::vector<std::uint32_t> pixels(words.begin() + 2, words.begin() + 2 + 32 * 32);
    EXPECT_EQ(pixels, ExpectedWindowIcon());
    EXPECT_EQ(pixels[2 * 32 + 1], 0xFF000080u) << "the back window's navy title bar";
    EXPECT_EQ(pixels[0], 0u) << "the transparent corner";
    std::size_t at = 2 + 32 * 32;
    for (const std::uint32_t size : {64u, 128u}) {
        ASSERT_EQ(words[at], size);
        ASSERT_EQ(words[at + 1], size);
        const std::uint32_t k = size / 32;
        int wrong = 0;
        for (std::uint32_t y = 0; y < size; ++y)
            for (std::uint32_t x = 0; x < size; ++x)
                if (words[at + 2 + y * size + x] != pixels[(y / k) * 32 + x / k])
                    ++wrong;
        EXPECT_EQ(wrong, 0) << "the " << size << " x " << size << " image is not the 32 x 32 one magnified";
        at += 2 + size * size;
    }
}

} // namespace
} // namespace e2e

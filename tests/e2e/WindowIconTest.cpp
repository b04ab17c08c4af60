// The real kesta under Xvfb hands its icon to the X server: _NET_WM_ICON on the frame, as xprop
// reads it, holds icon 128's 32 x 32 image pixel for pixel.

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
    ASSERT_EQ(words.size(), 2u + 32u * 32u) << "one 32 x 32 image expected: " << property.substr(0, 200);
    EXPECT_EQ(words[0], 32u);
    EXPECT_EQ(words[1], 32u);
    const std::vector<std::uint32_t> pixels(words.begin() + 2, words.end());
    EXPECT_EQ(pixels, ExpectedWindowIcon());
    EXPECT_EQ(pixels[2 * 32 + 1], 0xFF000080u) << "the back window's navy title bar";
    EXPECT_EQ(pixels[0], 0u) << "the transparent corner";
}

} // namespace
} // namespace e2e

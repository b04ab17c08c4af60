// The script parser on good input: line numbering, comments, line ends, number forms.

#include <gtest/gtest.h>

#include <string>

#include "tools/replay/Script.h"

namespace {

std::vector<CReplayCommand> ParseOk(std::string_view text)
{
    std::vector<CReplayCommand> commands;
    CReplayError error;
    EXPECT_TRUE(ParseScript(text, &commands, &error))
        << "line " << error.line << ": " << error.reason;
    return commands;
}

TEST(ReplayScript, CountsEveryLineAndSkipsBlanksAndComments)
{
    const auto commands = ParseOk("# opening comment\n"
                                  "\n"
                                  "new\n"
                                  "   \t  \n"
                                  "\tdown\t12  -34 # a press\n"
                                  "#move 1 2\n"
                                  "event 7");
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].op, EReplayOp::New);
    EXPECT_EQ(commands[0].line, 3u);
    EXPECT_EQ(commands[1].op, EReplayOp::Down);
    EXPECT_EQ(commands[1].line, 5u);
    EXPECT_EQ(commands[1].a, 12);
    EXPECT_EQ(commands[1].b, -34);
    EXPECT_EQ(commands[2].op, EReplayOp::Event);
    EXPECT_EQ(commands[2].line, 7u); // last line without a line end
    EXPECT_EQ(commands[2].a, 7);
}

TEST(ReplayScript, AcceptsCrLfLineEnds)
{
    const auto commands = ParseOk("new\r\nmove 5 6\r\n\r\nclose\r\n");
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[1].op, EReplayOp::Move);
    EXPECT_EQ(commands[1].b, 6);
    EXPECT_EQ(commands[2].op, EReplayOp::Close);
    EXPECT_EQ(commands[2].line, 4u);
}

TEST(ReplayScript, NumbersAreDecimalWithinTheLimits)
{
    const auto commands =
        ParseOk("down -1000000 1000000\nup 007 -0\nevent -000000000000000000000000001\n");
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].a, -1000000);
    EXPECT_EQ(commands[0].b, 1000000);
    EXPECT_EQ(commands[1].a, 7);
    EXPECT_EQ(commands[1].b, 0);
    EXPECT_EQ(commands[2].a, -1);
}

TEST(ReplayScript, VeryLongLinesAreFine)
{
    const std::string padding(1 << 20, ' ');
    const auto commands = ParseOk(padding + "paint" + padding + "#" + std::string(1 << 20, 'x'));
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].op, EReplayOp::Paint);
}

TEST(ReplayScript, AnErrorReportsTheFirstBadLineAndKeepsNoCommands)
{
    std::vector<CReplayCommand> commands;
    CReplayError error;
    EXPECT_FALSE(ParseScript("new\nnew\n\nwobble\nfrobnicate\n", &commands, &error));
    EXPECT_EQ(error.line, 4u);
    EXPECT_EQ(error.reason, "unknown command 'wobble'");
    EXPECT_TRUE(commands.empty());
}

} // namespace

// The script parser on good input: line numbering, comments, line ends, number forms.

#include <gtest/gtest.h>

#include <string>

#include "tools/replay/Script.h"

using namespace kesta;

namespace {

// Returns whatever was parsed even when the parse failed: the EXPECT records the failure, with the
// line and reason, but does not stop the caller. Callers therefore assert the number of commands
// before they index into the result.
std::vector<ReplayCommand> ParseOk(std::string_view text)
{
    std::vector<ReplayCommand> commands;
    ReplayError error;
    EXPECT_TRUE(ParseScript(text, &commands, &error)) << "line " << error.line << ": " << error.reason;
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
    EXPECT_EQ(commands[0].op, ReplayOp::New);
    EXPECT_EQ(commands[0].line, 3u);
    EXPECT_EQ(commands[1].op, ReplayOp::Down);
    EXPECT_EQ(commands[1].line, 5u);
    EXPECT_EQ(commands[1].a, 12);
    EXPECT_EQ(commands[1].b, -34);
    EXPECT_EQ(commands[2].op, ReplayOp::Event);
    EXPECT_EQ(commands[2].line, 7u); // last line without a line end
    EXPECT_EQ(commands[2].a, 7);
}

TEST(ReplayScript, AcceptsCrLfLineEnds)
{
    const auto commands = ParseOk("new\r\nmove 5 6\r\n\r\nclose\r\n");
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[1].op, ReplayOp::Move);
    EXPECT_EQ(commands[1].b, 6);
    EXPECT_EQ(commands[2].op, ReplayOp::Close);
    EXPECT_EQ(commands[2].line, 4u);
}

TEST(ReplayScript, NumbersAreDecimalWithinTheLimits)
{
    // Leading zeros do not count against a number: 007 is 7, and the long run of zeros before the
    // last 1 still gives -1. Both ends, -1000000 and 1000000, are accepted.
    const auto commands = ParseOk("down -1000000 1000000\nup 007 -0\nevent -000000000000000000000000001\n");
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
    // Three runs of 1 MiB each around a single five-byte word: neither the blanks nor the comment
    // may make the line too long.
    const auto commands = ParseOk(padding + "paint" + padding + "#" + std::string(1 << 20, 'x'));
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].op, ReplayOp::Paint);
}

TEST(ReplayScript, AnErrorReportsTheFirstBadLineAndKeepsNoCommands)
{
    std::vector<ReplayCommand> commands;
    ReplayError error;
    EXPECT_FALSE(ParseScript("new\nnew\n\nwobble\nfrobnicate\n", &commands, &error));
    EXPECT_EQ(error.line, 4u);
    EXPECT_EQ(error.reason,
              "unknown command 'wobble'; the commands are new, close, paint, down X Y, move X Y, up X Y, "
              "event CODE");
    EXPECT_TRUE(commands.empty());
}

TEST(ReplayScript, AByteOrderMarkMayOpenTheScriptOnly)
{
    const auto commands = ParseOk("\xEF\xBB\xBFnew # and a comment\n");
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].op, ReplayOp::New);
    for (const char* text : {"new\n\xEF\xBB\xBFnew\n", "\xEF\xBB\xBF\xEF\xBB\xBFnew\n", " \xEF\xBB\xBFnew\n",
                             "\xEF\xBB\xBF\n\xEF\xBB\xBF#\n"}) {
        std::vector<ReplayCommand> bad;
        ReplayError error;
        EXPECT_FALSE(ParseScript(text, &bad, &error)) << text;
        EXPECT_FALSE(error.tooLong);
    }
}

// The words of a line may have up to the limit's bytes; one more is refused at once, whatever
// follows, and blanks between words count as one.
TEST(ReplayScript, LineLimitCountsTheWordsOnly)
{
    // "event " is 6 bytes, so limit - 6 zeros fill the line exactly and limit - 5 go one over. In
    // the third row the 3 * limit blanks count as one, which again gives 5 + 1 + (limit - 6) =
    // limit. The last row shows that NUL bytes count like others and do not end the text.
    const std::size_t limit = kReplayLineLimit;
    struct Row {
        std::string text;
        bool ok;
    } rows[] = {
        {"event " + std::string(limit - 6, '0'), true},
        {"event " + std::string(limit - 5, '0'), false},
        {"event" + std::string(3 * limit, ' ') + std::string(limit - 6, '0'), true},
        {std::string(limit + 1, 'x') + "\nwobble", false},
        {std::string(limit + 1, '\0'), false},
    };
    for (const Row& row : rows) {
        std::vector<ReplayCommand> commands;
        ReplayError error;
        EXPECT_EQ(ParseScript(row.text, &commands, &error), row.ok)
            << row.text.size() << ": " << error.reason;
        if (!row.ok) {
            EXPECT_EQ(error.line, 1u);
            EXPECT_EQ(error.reason, "line too long");
            // An overlong line is an error in the script; tooLong is kept for a script with too
            // many commands.
            EXPECT_FALSE(error.tooLong);
        }
    }
}

// Fed a byte at a time, in odd pieces, or whole: the same commands, or the same error.
TEST(ReplayScript, PiecesOfAnySizeGiveTheSameResult)
{
    const std::string texts[] = {
        "\xEF\xBB\xBF new # c\r\n\tdown 1 -2\n\n#x\nmove 3 4\nup 5 6\nevent 7",
        "new\nmove 1\n",
        "new # t=1.5\r\ndown 1 2\t#t=12.034  \nup 1 2 # t=3 extra\nmove 1 1 #                           t=9\n"
        "paint # t=4294967.294",
    };
    for (const std::string& text : texts) {
        std::vector<ReplayCommand> whole;
        ReplayError wholeError;
        const bool wholeOk = ParseScript(text, &whole, &wholeError);
        // Pieces of one byte split the byte order mark and each CR LF, so the reader has to carry
        // its state from one Feed to the next.
        for (std::size_t piece : {std::size_t {1}, std::size_t {3}, std::size_t {7}}) {
            ScriptReader reader;
            bool ok = true;
            for (std::size_t at = 0; ok && at < text.size(); at += piece)
                ok = reader.Feed(std::string_view(text).substr(at, piece));
            // The first and third texts have no final line end, so only Finish can tell that their
            // last command is complete. It is not called once a Feed has failed.
            ok = ok && reader.Finish();
            ASSERT_EQ(ok, wholeOk) << piece;
            if (!ok) {
                EXPECT_EQ(reader.Error().line, wholeError.line);
                EXPECT_EQ(reader.Error().reason, wholeError.reason);
                continue;
            }
            ASSERT_EQ(reader.Script().Size(), whole.size());
            for (std::size_t i = 0; i < whole.size(); ++i) {
                const ReplayCommand c = reader.Script()[i];
                EXPECT_EQ(c.op, whole[i].op);
                EXPECT_EQ(c.line, whole[i].line);
                EXPECT_EQ(c.a, whole[i].a);
                EXPECT_EQ(c.b, whole[i].b);
                EXPECT_EQ(c.timeMs, whole[i].timeMs);
            }
        }
    }
    std::vector<ReplayCommand> commands;
    ReplayError error;
    ASSERT_TRUE(ParseScript(texts[0], &commands, &error)) << error.reason;
    ASSERT_EQ(commands.size(), 5u);
    EXPECT_EQ(commands[1].line, 2u);
    EXPECT_EQ(commands[1].b, -2);
    EXPECT_EQ(commands[4].line, 7u);
    EXPECT_EQ(commands[4].a, 7);
}

// A recording's times: "t=SECONDS" alone in a command's comment, up to three decimals; anything
// else is a comment without a time.
TEST(ReplayScript, RecordedTimesComeFromTheCommandsComment)
{
    struct Row {
        const char* comment;
        // Milliseconds, or -1 for no time. The largest time accepted, 4294967294 (2^32 - 2), does
        // not fit a signed 32-bit integer.
        std::int64_t timeMs;
    } rows[] = {
        {"t=0", 0},
        {"t=1.5", 1500},
        {" \tt=12.034\t ", 12034},
        {"t=3.04", 3040},
        {"t=0.001", 1},
        {"t=4294967.294", 4294967294},
        {"t=4294967.295", -1}, // beyond the limit
        {"t=99999999999", -1},
        {"t=1.2345", -1},
        {"t=1.", -1},
        {"t=.5", -1},
        {"t=", -1},
        {"t=-1", -1},
        {"T=1", -1},
        {"t = 1", -1},
        {"t=1 s", -1},
        {"t=1e3", -1},
        {"time 1", -1},
        {"", -1},
    };
    for (const Row& row : rows) {
        // ParseOk also checks that a malformed time is no error: the move is kept and just has no
        // time.
        const auto commands = ParseOk(std::string("move 1 2 #") + row.comment + "\n");
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].timeMs, row.timeMs) << "'" << row.comment << "'";
    }
    // A comment line of its own holds no command and so no time; a long comment holds none.
    const auto commands = ParseOk("# t=5\nnew\nnew # t=1" + std::string(40, ' ') + "\n");
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].timeMs, -1);
    EXPECT_EQ(commands[1].timeMs, -1);
}

// The script holds at most kReplayCommandLimit commands: one more is "too long", not wrong.
TEST(ReplayScript, OneCommandBeyondTheLimitIsTooLongToHold)
{
    ScriptReader reader;
    std::string block;
    for (int i = 0; i < 4096; ++i)
        block += "paint\n";
    // The exact count checked below relies on the limit being a multiple of 4096.
    for (std::size_t i = 0; i < kReplayCommandLimit / 4096; ++i)
        ASSERT_TRUE(reader.Feed(block));
    ASSERT_TRUE(reader.Finish());
    EXPECT_EQ(reader.Script().Size(), kReplayCommandLimit);
    // The reader takes more text after Finish. The comment and the empty line add no command but
    // do count as lines, so the paint too many is on line limit + 3. Its failure also drops all
    // the commands held so far.
    EXPECT_FALSE(reader.Feed("# a comment is fine\n\npaint\n"));
    EXPECT_TRUE(reader.Error().tooLong);
    EXPECT_EQ(reader.Error().line, kReplayCommandLimit + 3);
    EXPECT_EQ(reader.Script().Size(), 0u);
}

} // namespace

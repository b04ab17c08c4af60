// The real kesta-replay: exit statuses, messages, standard output and the image files.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/tools/ImageRead.h"
#include "tools/replay/Runner.h"
#include "window/Events.h"
#include "window/ProcessState.h"
#include "window/WindowController.h"

using namespace kesta;

namespace {

namespace fs = std::filesystem;

// What one run of the tool left behind. A status of -1 means it did not exit normally, for example
// because a signal ended it.
struct CToolResult {
    int status = -1;
    std::string out;
    std::string err;
};

// A file that does not exist reads as empty text, so a stream that was never captured compares
// equal to "".
std::string ReadText(const fs::path& path) { return ReadFileBytes(path.string()); }

class ReplayTool : public ::testing::Test {
protected:
    // The state reset matters for tests that also drive a ReplayRunner inside this process; the
    // tool itself starts as a new process each time. mkdtemp replaces the X's in pattern with a
    // unique suffix, so the array must be writable and is read only after the call.
    void SetUp() override
    {
        ResetProcessState();
        char pattern[] = "/tmp/kesta-replay-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the tool with `args` (already shell-safe) and `script` on standard input.
    CToolResult Tool(const std::string& args, const std::string& script = "",
                     const std::string& stdoutPath = "")
    {
        // The temporary stream closes at the end of this statement, so the whole script is on disk
        // before the shell opens it. Binary mode keeps carriage returns and NUL bytes as given.
        std::ofstream(dir / "stdin", std::ios::binary) << script;
        // With stdoutPath given, the run does not touch the "out" file, so result.out then holds
        // the output of an earlier call in the same test, or nothing.
        const std::string out = stdoutPath.empty() ? (dir / "out").string() : stdoutPath;
        const std::string command = std::string(KESTA_REPLAY_EXE) + " " + args + " <" +
            (dir / "stdin").string() + " >" + out + " 2>" + (dir / "err").string();
        const int raw = std::system(command.c_str());
        CToolResult result;
        // The raw value from system() is a wait status, not an exit code, and has to be unpacked
        // before it can be compared with 1 or 2.
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = ReadText(dir / "out");
        result.err = ReadText(dir / "err");
        return result;
    }

    std::string Path(const char* name) const { return (dir / name).string(); }

    fs::path dir;
};

TEST_F(ReplayTool, ScriptErrorsNameTheLineAndRunNothing)
{
    struct Case {
        std::string script;
        std::string message;
    };
    // Far longer than any integer type can hold; the message is expected to quote only the first
    // 40 digits, followed by "...".
    const std::string longNumber(5000, '7');
    const std::string kKnown = "; the commands are new, close, paint, down X Y, move X Y, up X Y, event CODE";
    // The cases cover unknown commands, operand counts, number syntax and number range. Carriage
    // returns must not show up in a message, and the script with a NUL needs its explicit length
    // of 5, since a plain literal would end at the NUL. 18446744073709551617 is 2^64 + 1: a parser
    // that wrapped at 64 bits would take it for 1 and accept it.
    const Case cases[] = {
        {"new\nbogus\n", "-:4: unknown command 'bogus'" + kKnown},
        {"NEW\n", "-:3: unknown command 'NEW'" + kKnown},
        {"new\r\nnew\r\nbogus\r\n", "-:5: unknown command 'bogus'" + kKnown},
        {std::string("new\0\n", 5), "-:3: unknown command 'new\\x00'" + kKnown},
        {"move 1 2 # t=x\nt=1.5\n", "-:4: unknown command 't=1.5'" + kKnown},
        {"new\n\n# note\ndown 1\n", "-:6: missing operand; usage: down X Y"},
        {"down 1#2\n", "-:3: missing operand; usage: down X Y"},
        {"event", "-:3: missing operand; usage: event CODE"},
        {"new 1\n", "-:3: extra operand '1'; usage: new"},
        {"\tclose\t5  # five\n", "-:3: extra operand '5'; usage: close"},
        {"up 1 2 3\n", "-:3: extra operand '3'; usage: up X Y"},
        {"move 1 y\n", "-:3: not an integer: 'y'"},
        {"down +1 2\n", "-:3: not an integer: '+1'"},
        {"down 1.5 2\n", "-:3: not an integer: '1.5'"},
        {"down - 2\n", "-:3: not an integer: '-'"},
        {"down 0x10 2\n", "-:3: not an integer: '0x10'"},
        {"down 1000001 0\n", "-:3: number out of range -1000000..1000000: '1000001'"},
        {"event -1000001", "-:3: number out of range -1000000..1000000: '-1000001'"},
        {"event 18446744073709551617\n",
         "-:3: number out of range -1000000..1000000: '18446744073709551617'"},
        {"event " + longNumber + "\n",
         "-:3: number out of range -1000000..1000000: '" + longNumber.substr(0, 40) + "...'"},
    };
    for (const Case& c : cases) {
        // Two good lines go first: a bad line stops everything, even what comes before it.
        const CToolResult result = Tool("--screen " + Path("screen.png"), "new\npaint\n" + c.script);
        // Status 2 stands for bad input, whether script or options; a run that worked but could
        // not save its output gives 1.
        EXPECT_EQ(result.status, 2) << c.message;
        EXPECT_EQ(result.err, c.message + "\n");
        EXPECT_EQ(result.out, "") << c.message;
        EXPECT_FALSE(fs::exists(Path("screen.png"))) << c.message;
    }

    // A script read from a file is named as the command line names it.
    std::ofstream(dir / "bad.kesta") << "new\n# two\nmove 1\n";
    const CToolResult named = Tool(Path("bad.kesta"));
    EXPECT_EQ(named.status, 2);
    EXPECT_EQ(named.err, Path("bad.kesta") + ":3: missing operand; usage: move X Y\n");
}

// Each bad command line must give status 2, a first line naming the exact fault, the usage text
// after it, and no JSON, although a valid script is waiting on standard input.
TEST_F(ReplayTool, BadOptionsAreUsageErrors)
{
    struct Case {
        std::string args;
        std::string firstLine;
    };
    // Sizes just outside 1..10000 are tried on both sides, along with a number too big for 64
    // bits, a capital X and a plus sign. Options appear both as "--size V" and "--size=V". A bare
    // ".webp" is refused even though it ends in the right letters, because nothing stands before
    // the extension.
    const Case cases[] = {
        {"--size 0x5", "kesta-replay: bad size '0x5': expected WxH, each side 1..10000"},
        {"--size 5x0", "kesta-replay: bad size '5x0': expected WxH, each side 1..10000"},
        {"--size 10001x1", "kesta-replay: bad size '10001x1': expected WxH, each side 1..10000"},
        {"--size 1x10001", "kesta-replay: bad size '1x10001': expected WxH, each side 1..10000"},
        {"--size=99999999999999999999x5",
         "kesta-replay: bad size '99999999999999999999x5': expected WxH, each side 1..10000"},
        {"--size garbage", "kesta-replay: bad size 'garbage': expected WxH, each side 1..10000"},
        {"--size 640X480", "kesta-replay: bad size '640X480': expected WxH, each side 1..10000"},
        {"--size +640x480", "kesta-replay: bad size '+640x480': expected WxH, each side 1..10000"},
        {"--size", "kesta-replay: option '--size' needs a value"},
        {"--frobnicate", "kesta-replay: unknown option '--frobnicate'"},
        {"--screen out.jpg", "kesta-replay: 'out.jpg' for --screen must end in .png or .ppm"},
        {"--buffer out", "kesta-replay: 'out' for --buffer must end in .png or .ppm"},
        {"a.kesta b.kesta", "kesta-replay: more than one script: 'a.kesta' and 'b.kesta'"},
        {"--json some", "kesta-replay: bad value 'some' for --json: expected all, last or none"},
        {"--json=ALL", "kesta-replay: bad value 'ALL' for --json: expected all, last or none"},
        {"--json", "kesta-replay: option '--json' needs a value"},
        {"--frames=", "kesta-replay: option '--frames' needs a folder"},
        {"--animation run.gif", "kesta-replay: 'run.gif' for --animation must end in .webp or .png"},
        {"--animation run.apng", "kesta-replay: 'run.apng' for --animation must end in .webp or .png"},
        {"--animation .webp", "kesta-replay: '.webp' for --animation must end in .webp or .png"},
        {"-x", "kesta-replay: unknown option '-x'"},
    };
    for (const Case& c : cases) {
        const CToolResult result = Tool(c.args, "new\n");
        EXPECT_EQ(result.status, 2) << c.args;
        // Only the first line is compared exactly; the usage text that follows is just searched
        // for.
        EXPECT_EQ(result.err.substr(0, result.err.find('\n')), c.firstLine);
        EXPECT_NE(result.err.find("usage: kesta-replay [--size WxH]"), std::string::npos) << c.args;
        EXPECT_EQ(result.out, "") << c.args;
    }

    // The accepted counterparts: both ends of the size range, a leading zero and a repeated --size
    // must all run without a message.
    for (const char* args : {"--size 1x1", "--size 10000x1", "--size=1x10000", "--size 0640x480",
                             "--size 9x9 --size 2x3", "--help"}) {
        const CToolResult result = Tool(args, "paint\n");
        EXPECT_EQ(result.status, 0) << args << ": " << result.err;
        EXPECT_EQ(result.err, "") << args;
    }
    // -h is --help; the help lists every command with its operands.
    const CToolResult help = Tool("--help");
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(help.out.rfind("usage: kesta-replay [--size WxH]", 0), 0u);
    EXPECT_EQ(Tool("-h").out, help.out);
    for (const char* usage :
         {"\n  new ", "\n  close ", "\n  paint ", "\n  down X Y ", "\n  move X Y ", "\n  up X Y ",
          "\n  event CODE ", "--json MODE", "--frames DIR", "--animation FILE", "# t=SECONDS"})
        EXPECT_NE(help.out.find(usage), std::string::npos) << usage;

    // An unreadable script counts as bad input with status 2, and the message carries the system's
    // reason without the usage text.
    const CToolResult missing = Tool(Path("no-such.kesta"));
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err,
              "kesta-replay: cannot read '" + Path("no-such.kesta") + "': No such file or directory\n");
}

TEST_F(ReplayTool, PrintsOneJsonLinePerCommand)
{
    std::ofstream(dir / "s.kesta") << "new\n\nnew\r\ndown 5 5\n";
    const std::string first = R"({"x": 110, "y": 110, "w": 200, "h": 150, "state": 1, "ctl": 1, )"
                              R"("color": "#be2329"})";
    const std::string expected =
        R"({"line": 1, "presents": 2, "stack": [{"x": 110, "y": 110, "w": 200, "h": 150, )"
        R"("state": 3, "ctl": 1, "color": "#be2329"}]})"
        "\n"
        R"({"line": 3, "presents": 2, "stack": [{"x": 160, "y": 160, "w": 200, "h": 150, )"
        R"("state": 3, "ctl": 1, "color": "#6ce184"}, )" +
        first + "]}\n" +
        R"({"line": 4, "presents": 0, "stack": [{"x": 160, "y": 160, "w": 200, "h": 150, )"
        R"("state": 1, "ctl": 1, "color": "#6ce184"}, )" +
        first + "]}\n";
    // A named file, "-" and no argument at all must give identical output; the last two read the
    // script from standard input.
    for (const std::string& source : {Path("s.kesta"), std::string("-"), std::string("")}) {
        const CToolResult result = Tool(source, ReadText(dir / "s.kesta"));
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, expected) << "script from '" << source << "'";
        EXPECT_EQ(result.err, "");
    }
    // An empty script is valid and prints nothing, not even an empty line.
    EXPECT_EQ(Tool("", "").out, "");
}

// Runs the same script through a ReplayRunner in this process and through the tool, then compares
// the decoded files with the runner's pixels. Size and script must be the same on both sides for
// this to mean anything.
TEST_F(ReplayTool, ImagesHoldTheExactPixels)
{
    const std::string script = "new\nnew\nnew\ndown 170 170\nmove 400 300\nup 400 300\n"
                               "down 5 5\n"; // leaves the back buffer ahead of the screen
    ReplayRunner runner(320, 240);
    std::vector<ReplayCommand> commands;
    ReplayError error;
    ASSERT_TRUE(ParseScript(script, &commands, &error));
    for (const ReplayCommand& command : commands)
        runner.Run(command);
    // Guards the checks below: if screen and back buffer were equal, a tool that mixed up --screen
    // and --buffer would still pass.
    ASSERT_NE(runner.ScreenPixels(), runner.BackBufferPixels());

    const CToolResult result =
        Tool("--size 320x240 --screen " + Path("s.png") + " --buffer=" + Path("b.ppm"), script);
    ASSERT_EQ(result.status, 0) << result.err;
    CDecodedImage screen;
    ASSERT_TRUE(ReadPng(Path("s.png"), &screen));
    EXPECT_EQ(screen.width, 320);
    EXPECT_EQ(screen.height, 240);
    EXPECT_EQ(screen.pixels, runner.ScreenPixels());
    CDecodedImage buffer;
    ASSERT_TRUE(ReadPpm(Path("b.ppm"), &buffer));
    EXPECT_EQ(buffer.width, 320);
    EXPECT_EQ(buffer.pixels, runner.BackBufferPixels());

    // The formats are swapped, so each picture is written once as PNG and once as PPM. The capital
    // .PPM shows that the case of the extension does not matter.
    ASSERT_EQ(Tool("--size 320x240 --screen " + Path("s.PPM") + " --buffer " + Path("b.png"), script).status,
              0);
    ASSERT_TRUE(ReadPpm(Path("s.PPM"), &screen));
    EXPECT_EQ(screen.pixels, runner.ScreenPixels());
    ASSERT_TRUE(ReadPng(Path("b.png"), &buffer));
    EXPECT_EQ(buffer.pixels, runner.BackBufferPixels());

    // Nothing presented: a black screen; no desktop: a black back buffer.
    ASSERT_EQ(Tool("--size 3x2 --screen " + Path("e.ppm") + " --buffer " + Path("e.png"), "paint\n").status,
              0);
    ASSERT_TRUE(ReadPpm(Path("e.ppm"), &screen));
    // 3 x 2 gives six pixels, all zero.
    EXPECT_EQ(screen.pixels, std::vector<std::uint32_t>(6, 0));
    ASSERT_TRUE(ReadPng(Path("e.png"), &buffer));
    EXPECT_EQ(buffer.pixels, std::vector<std::uint32_t>(6, 0));
}

// Failing to write one output must not cancel the run or the other outputs; it only turns the exit
// status into 1.
TEST_F(ReplayTool, UnwritableOutputIsNamedWithExitOne)
{
    const std::string missingDir = Path("no-such-dir/screen.png");
    CToolResult result = Tool("--screen " + missingDir + " --buffer " + Path("b.ppm"), "new\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "kesta-replay: cannot write '" + missingDir + "': No such file or directory\n");
    EXPECT_NE(result.out.find("\"line\": 1"), std::string::npos); // the run itself went through
    EXPECT_TRUE(fs::exists(Path("b.ppm")));                       // the other output is written

    // Errors that only show when the data is flushed count too.
    fs::create_symlink("/dev/full", dir / "full.png");
    fs::create_symlink("/dev/full", dir / "full.ppm");
    // Opening /dev/full works, but writing to it fails with "No space left on device". The links
    // give the device a name with an accepted extension, and both image writers have to report the
    // failure under that name.
    for (const char* name : {"full.png", "full.ppm"}) {
        result = Tool("--buffer " + Path(name), "new\n");
        EXPECT_EQ(result.status, 1) << name;
        EXPECT_EQ(result.err, "kesta-replay: cannot write '" + Path(name) + "': No space left on device\n");
    }
    // Here the JSON lines themselves cannot be written. Standard error still goes to its own file,
    // so the message can be checked.
    result = Tool("", "new\n", "/dev/full");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "kesta-replay: cannot write standard output: No space left on device\n");
}

} // namespace

// kesta's command line, on the real program: without arguments it goes on to start (here with no
// display, so it says that there is none and ends with 1, as the end-to-end tests show it starting
// where there is one); --help (-h) and --version print and end with 0 without needing a display;
// --record FILE that cannot be created ends with 1 before any display is tried; any other
// argument gets a short usage on standard error and 2.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ResourceVersion.h"
#include "Run.h"

namespace {

const std::vector<std::string> kNoDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "KESTA_BACKEND"};
const std::string kUsage = "usage: kesta [--scale N] [--record FILE] | --help | --version\n";

struct CommandLineCase {
    std::vector<std::string> args;
    int status;
    std::string out; // exactly, or the start of it when `outPrefix`
    bool outPrefix;
    std::string err; // exactly, or a part of it when `errPart`
    bool errPart = false;
};

TEST(KestaCommandLine, EachCase)
{
    const std::string version = "kesta " + ResourceVersion() + "\n";
    const std::vector<CommandLineCase> cases = {
        {{}, 1, "", false, "kesta: no display: neither WAYLAND_DISPLAY nor DISPLAY is set\n"},
        {{"--help"}, 0, kUsage + "\n", true, ""},
        {{"--version"}, 0, version, false, ""},
        {{"--frobnicate"}, 2, "", false, "kesta: unknown option '--frobnicate'\n" + kUsage},
        {{"-h"}, 0, kUsage + "\n", true, ""},
        {{"-help"}, 2, "", false, "kesta: unknown option '-help'\n" + kUsage},
        {{"--record"}, 2, "", false, "kesta: option '--record' needs a file\n" + kUsage},
        {{"--record="}, 2, "", false, "kesta: option '--record' needs a file\n" + kUsage},
        {{"--record", "/no/such/dir/run.kesta"},
         1,
         "",
         false,
         "kesta: cannot record to '/no/such/dir/run.kesta': No such file or directory\n"},
        {{"--record=/"}, 1, "", false, "kesta: cannot record to '/': Is a directory\n"},
        {{"--record=/dev/full"},
         1,
         "",
         false,
         "kesta: cannot record to '/dev/full': No space left on device\n"},
        {{"--record", "a", "--help"}, 2, "", false, "kesta: unexpected argument '--help'\n" + kUsage},
        {{"--record", "a", "b"}, 2, "", false, "kesta: unexpected argument 'b'\n" + kUsage},
        {{"--record", "a", "--record", "b"},
         2,
         "",
         false,
         "kesta: unexpected argument '--record'\n" + kUsage},
        {{"extra"}, 2, "", false, "kesta: unexpected argument 'extra'\n" + kUsage},
        {{"--version", "extra"}, 2, "", false, "kesta: unexpected argument 'extra'\n" + kUsage},
        {{"--help", "--version"}, 2, "", false, "kesta: unexpected argument '--version'\n" + kUsage},
        {{"--version", "--bogus"}, 2, "", false, "kesta: unknown option '--bogus'\n" + kUsage},
        // A good scale goes on to start; a bad one ends before any display is sought.
        {{"--scale", "2"}, 1, "", false, "no display", true},
        {{"--scale=4"}, 1, "", false, "no display", true},
        {{"--scale", "0"}, 2, "", false, "kesta: --scale takes a whole number from 1 to 4, not '0'\n"},
        {{"--scale", "9"}, 2, "", false, "kesta: --scale takes a whole number from 1 to 4, not '9'\n"},
        {{"--scale", "x"}, 2, "", false, "kesta: --scale takes a whole number from 1 to 4, not 'x'\n"},
        {{"--scale=2.0"}, 2, "", false, "kesta: --scale takes a whole number from 1 to 4, not '2.0'\n"},
        {{"--scale"}, 2, "", false, "kesta: option '--scale' needs a whole number from 1 to 4\n" + kUsage},
        {{"--scale="}, 2, "", false, "kesta: --scale takes a whole number from 1 to 4, not ''\n"},
        {{"--scale", "2", "--help"}, 2, "", false, "kesta: unexpected argument '--help'\n" + kUsage},
        {{"--scale", "2", "extra"}, 2, "", false, "kesta: unexpected argument 'extra'\n" + kUsage},
        {{"--scale", "2", "--scale", "3"}, 2, "", false, "kesta: unexpected argument '--scale'\n" + kUsage},
        {{"--scale", "3", "--record", "/no/such/dir/run.kesta"},
         1,
         "",
         false,
         "kesta: cannot record to '/no/such/dir/run.kesta': No such file or directory\n"},
    };
    for (const CommandLineCase& c : cases) {
        std::string shown = "kesta";
        for (const std::string& a : c.args)
            shown += " " + a;
        std::vector<std::string> argv = {KESTA_EXE};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const RunResult r = RunProgram(argv, kNoDisplay);
        EXPECT_EQ(r.status, c.status) << shown << "\n" << r.err;
        if (c.outPrefix)
            EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << shown << "\n" << r.out;
        else
            EXPECT_EQ(r.out, c.out) << shown;
        if (c.errPart) {
            EXPECT_NE(r.err.find(c.err), std::string::npos) << shown << "\n" << r.err;
            EXPECT_EQ(r.err.find("usage:"), std::string::npos) << shown << "\n" << r.err;
        } else {
            EXPECT_EQ(r.err, c.err) << shown;
        }
    }
}

// KESTA_SCALE must be a scale when it is set; --scale wins over it, so then it is not read.
TEST(KestaCommandLine, ScaleFromTheEnvironment)
{
    struct EnvCase {
        std::string value;
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const std::vector<EnvCase> cases = {
        {"3", {}, 1, "no display"},
        {"", {}, 1, "no display"},
        {"0", {}, 2, "kesta: KESTA_SCALE takes a whole number from 1 to 4, not '0'\n"},
        {"9", {}, 2, "kesta: KESTA_SCALE takes a whole number from 1 to 4, not '9'\n"},
        {"x", {}, 2, "kesta: KESTA_SCALE takes a whole number from 1 to 4, not 'x'\n"},
        {"x", {"--scale", "2"}, 1, "no display"},
    };
    for (const EnvCase& c : cases) {
        std::vector<std::string> argv = {KESTA_EXE};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const RunResult r = RunProgram(argv, kNoDisplay, "", {"KESTA_SCALE=" + c.value});
        EXPECT_EQ(r.status, c.status) << "KESTA_SCALE=" << c.value << "\n" << r.err;
        if (c.status == 2)
            EXPECT_EQ(r.err, c.err) << "KESTA_SCALE=" << c.value;
        else
            EXPECT_NE(r.err.find(c.err), std::string::npos) << "KESTA_SCALE=" << c.value << "\n" << r.err;
    }
}

TEST(KestaCommandLine, HelpNamesBothOptionsAndTheManualPage)
{
    const RunResult r = RunProgram({KESTA_EXE, "--help"}, kNoDisplay);
    ASSERT_EQ(r.status, 0);
    for (const char* word : {"--help", "--version", "--record FILE", "kesta-replay", "--scale", "KESTA_SCALE",
                             "GDK_SCALE", "Xft.dpi", "Alt+N", "Ctrl+F4", "kesta(1)"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

// One place holds the version: the resource, the package and both programs agree.
TEST(KestaCommandLine, VersionsAgree)
{
    EXPECT_EQ(ResourceVersion(), KESTA_PACKAGE_VERSION);
    const RunResult replay = RunProgram({KESTA_REPLAY_EXE, "--version"}, kNoDisplay);
    EXPECT_EQ(replay.status, 0);
    EXPECT_EQ(replay.out, "kesta-replay " + ResourceVersion() + "\n");
    EXPECT_EQ(replay.err, "");
}

} // namespace

// The runner in-process: the JSON lines, the presentations each command causes, and the
// pictures it leaves on the screen and in the back buffer.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tools/replay/Runner.h"
#include "tools/replay/Script.h"
#include "window/Events.h"
#include "window/ProcessState.h"
#include "window/WindowController.h"

using namespace kesta;

namespace {

class ReplayRunnerTest : public ::testing::Test {
protected:
    void SetUp() override { ResetProcessState(); }

    // Runs the script on a fresh runner of the given size; returns one JSON line per command.
    std::vector<std::string> Run(std::string_view script, int width = 1024, int height = 768)
    {
        std::vector<ReplayCommand> commands;
        ReplayError error;
        EXPECT_TRUE(ParseScript(script, &commands, &error)) << error.reason;
        runner = std::make_unique<ReplayRunner>(width, height);
        std::vector<std::string> lines;
        lines.reserve(commands.size());
        for (const ReplayCommand& command : commands)
            lines.push_back(runner->Run(command));
        return lines;
    }

    std::uint32_t ScreenAt(int x, int y) const
    {
        return runner->ScreenPixels()[static_cast<std::size_t>(y) * runner->Width() + x];
    }

    std::unique_ptr<ReplayRunner> runner;
};

TEST_F(ReplayRunnerTest, FirstThreeWindowsCascadeWithTheirColours)
{
    const auto lines = Run("new\n# second\nnew\nnew\n");
    ASSERT_EQ(lines.size(), 3u);
    // A new window of the default size, at rest, its controller idle.
    const auto window = [](int xy, int state, const char* color) {
        const std::string at = std::to_string(xy);
        return "{\"x\": " + at + ", \"y\": " + at +
            ", \"w\": 200, \"h\": 150, \"state\": " + std::to_string(state) + ", \"ctl\": 1, \"color\": \"" +
            color + "\"}";
    };
    EXPECT_EQ(lines[0],
              R"({"line": 1, "presents": 2, "stack": [)"
              R"({"x": 110, "y": 110, "w": 200, "h": 150, "state": 3, "ctl": 1, )"
              R"("color": "#be2329"}]})");
    EXPECT_EQ(lines[1],
              R"({"line": 3, "presents": 2, "stack": [)" + window(160, 3, "#6ce184") + ", " +
                  window(110, 1, "#be2329") + "]}");
    EXPECT_EQ(lines[2],
              R"({"line": 4, "presents": 2, "stack": [)" + window(210, 3, "#52aed6") + ", " +
                  window(160, 1, "#6ce184") + ", " + window(110, 1, "#be2329") + "]}");
}

TEST_F(ReplayRunnerTest, PresentationsOfTheLastCommand)
{
    struct Case {
        const char* script;
        const char* presents;
    };
    // The first window spans 110..310 by 110..282: close button 291..307 by 113..129, title
    // rows 110..131. The second lies at 160..360 by 160..332.
    const Case cases[] = {
        {"paint", "\"presents\": 0"},        // no desktop yet
        {"event 1", "\"presents\": 0"},      // no desktop yet
        {"new", "\"presents\": 2"},          // EV_NEWWINDOW 1, EV_PAINT 1
        {"new\nevent 1", "\"presents\": 1"}, // EV_NEWWINDOW alone
        {"new\npaint", "\"presents\": 1"},
        {"new\ndown 5 5", "\"presents\": 0"}, // outside every window
        {"new\ndown 5 5\ndown 5 5", "\"presents\": 0"},
        {"new\nmove 5 5", "\"presents\": 1"},
        {"new\nup 5 5", "\"presents\": 1"},
        {"new\ndown 200 200", "\"presents\": 1"},      // body of the active top window
        {"new\nnew\ndown 150 250", "\"presents\": 2"}, // activates the lower window
        {"new\ndown 150 120\nmove 200 150", "\"presents\": 1"},
        {"new\ndown 150 120\nup 200 150", "\"presents\": 2"}, // drop asks for a repaint
        {"new\ndown 299 121", "\"presents\": 2"},             // close button: close path
        {"new\nclose", "\"presents\": 3"},                    // EV_CLOSE 2, EV_PAINT 1
        {"new\nclose\nclose", "\"presents\": 1"},             // empty stack: only the paint
        {"new\nevent 6", "\"presents\": 0"},
        {"new\nevent 7", "\"presents\": 0"},
        {"new\nevent -1000000", "\"presents\": 0"},
        {"new\nevent 1000000", "\"presents\": 0"},
    };
    for (const Case& c : cases) {
        SetUp();
        const auto lines = Run(c.script);
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.back().find(c.presents), std::string::npos)
            << "script: " << c.script << "\ngot: " << lines.back();
    }
}

TEST_F(ReplayRunnerTest, NothingHappensBeforeTheFirstNew)
{
    const auto lines = Run("down 5 7\nmove 8 9\nup 1 2\nevent 0\nclose\npaint\n");
    for (const std::string& line : lines)
        EXPECT_NE(line.find("\"presents\": 0, \"stack\": []}"), std::string::npos) << line;
    EXPECT_EQ(g_mouseX, 0);
    EXPECT_EQ(g_mouseY, 0);
    EXPECT_TRUE(std::all_of(runner->ScreenPixels().begin(), runner->ScreenPixels().end(),
                            [](std::uint32_t p) { return p == 0; }));
    EXPECT_EQ(runner->BackBufferPixels(), runner->ScreenPixels());
}

TEST_F(ReplayRunnerTest, PointerFollowsMouseCommandsOnly)
{
    Run("new\ndown 33 44");
    EXPECT_EQ(g_mouseX, 33);
    EXPECT_EQ(g_mouseY, 44);
    SetUp();
    Run("new\nmove 33 44\nclose\nnew\nevent 0");
    EXPECT_EQ(g_mouseX, 33);
    EXPECT_EQ(g_mouseY, 44);
    SetUp();
    Run("new\nmove 33 44\npaint");
    EXPECT_EQ(g_mouseX, 0);
    EXPECT_EQ(g_mouseY, 0);
}

TEST_F(ReplayRunnerTest, ScreenShowsWhatWasPresented)
{
    Run("new");
    EXPECT_EQ(ScreenAt(5, 5), 0xFFFFFFu);     // white desktop
    EXPECT_EQ(ScreenAt(210, 207), 0xBE2329u); // middle of the first window's client area
    EXPECT_EQ(ScreenAt(1023, 767), 0xFFFFFFu);
    EXPECT_EQ(runner->BackBufferPixels(), runner->ScreenPixels());

    // A press outside deactivates the top window in the back buffer only.
    SetUp();
    Run("new\ndown 5 5");
    EXPECT_NE(runner->BackBufferPixels(), runner->ScreenPixels());
}

TEST_F(ReplayRunnerTest, MoveAndResizeFromAScript)
{
    auto lines = Run("new\ndown 150 120\nmove -1000000 5\nup -1000000 1000000\n");
    EXPECT_NE(lines.back().find(R"({"x": -1000040, "y": 999990, "w": 200, "h": 150, "state": 3)"),
              std::string::npos)
        << lines.back();

    // A resize as large as a script can ask for; the outline's saved background must not
    // need the whole of it.
    SetUp();
    lines = Run("new\ndown 299 271\nmove 1000000 1000000\nmove 500 500\nup 1000000 1000000\n");
    EXPECT_NE(lines.back().find(R"({"x": 110, "y": 110, "w": 999890, "h": 999868, "state": 3)"),
              std::string::npos)
        << lines.back();
    EXPECT_EQ(ScreenAt(1023, 767), 0xBE2329u); // the client now reaches past the corner

    SetUp();
    lines = Run("new\ndown 299 271\nup -1000000 -1000000\n");
    EXPECT_NE(lines.back().find(R"("w": 48, "h": 24, "state": 3)"), std::string::npos) << lines.back();
}

TEST_F(ReplayRunnerTest, EveryScreenSizeRunsAScript)
{
    const char* script = "new\nnew\nnew\ndown 60 60\nmove 70 70\nup 80 80\n"
                         "down 0 0\nmove 1000000 -1000000\nup 1 1\nclose\npaint\n";
    const int sizes[][2] = {{1, 1}, {1, 10000}, {10000, 1}, {300, 250}, {301, 251}, {361, 311}};
    for (const auto& size : sizes) {
        SetUp();
        const auto lines = Run(script, size[0], size[1]);
        ASSERT_EQ(lines.size(), 11u);
        EXPECT_EQ(lines[2].find("\"presents\": 2"), 12u) << size[0] << "x" << size[1];
        EXPECT_EQ(runner->ScreenPixels().size(), static_cast<std::size_t>(size[0]) * size[1]);
    }
}

} // namespace

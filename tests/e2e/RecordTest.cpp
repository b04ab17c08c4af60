// kesta --record under Xvfb: a run driven by real input through xdotool is recorded, and
// kesta-replay of the recording at the size its header names gives the view's pixels on the
// screen exactly, at every point where kesta waits for input; a killed run's recording replays
// up to its last line; a recording file that cannot be made, and a disk that fills up during
// the run.

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/e2e/KestaSession.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct ReplayImage {
    int status = -1;
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;
    std::string err;
};

// kesta-replay's screen after the script, as a binary PPM read back.
ReplayImage Replay(const std::string& script, const std::string& size, const std::string& folder)
{
    ReplayImage image;
    const std::string ppm = folder + "/replay.ppm";
    unlink(ppm.c_str());
    const std::string command = std::string(KESTA_REPLAY_EXE) + " --json none --size " + size + " --screen " +
        ppm + " " + script + " 2>" + folder + "/replay.err";
    const int raw = std::system(command.c_str());
    image.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    image.err = ReadText(folder + "/replay.err");
    const std::string bytes = ReadText(ppm);
    int maxval = 0;
    int used = 0;
    if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", &image.width, &image.height, &maxval, &used) != 3 ||
        maxval != 255)
        return image;
    const std::size_t start = static_cast<std::size_t>(used) + 1;
    const std::size_t count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    if (bytes.size() != start + 3 * count)
        return image;
    image.pixels.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + start + 3 * i);
        image.pixels[i] = MakeRgb(p[0], p[1], p[2]);
    }
    return image;
}

class KestaRecord : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveProgram("Xvfb"))
            GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs it)";
        ASSERT_TRUE(HaveProgram("xdotool")) << "xdotool is not installed (scripts/deps.sh installs it)";
    }

    void Start(const std::string& recording)
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        ASSERT_TRUE(
            m_kesta.Start(kWidth, kHeight, std::string("Record") + info->name(), {"--record", recording}))
            << m_kesta.Error();
        m_recording = recording;
    }

    // The size the recording's header names, checked against the screen.
    std::string HeaderSize()
    {
        const std::string text = ReadText(m_recording);
        EXPECT_EQ(text.rfind("# kesta 1.", 0), 0u) << text.substr(0, 200);
        const std::string line = "\n# screen 1024x768: kesta-replay --size 1024x768 FILE\n";
        EXPECT_NE(text.find(line), std::string::npos) << text.substr(0, 200);
        return "1024x768";
    }

    // Waits until the screen's view (the frame's client area under the menu bar) shows exactly
    // the replay of the recording as it stands: both are complete whenever kesta waits for input.
    void Checkpoint(const std::string& label)
    {
        const int menu = m_kesta.MenuBarHeight();
        std::string why;
        const auto deadline = std::chrono::steady_clock::now() + 15s;
        for (;;) {
            const Shot shot = m_kesta.Grab();
            const ReplayImage replay = Replay(m_recording, HeaderSize(), m_kesta.Folder());
            why.clear();
            if (replay.status != 0 || replay.width != kWidth || replay.height != kHeight) {
                why = "kesta-replay ended with " + std::to_string(replay.status) + ": " + replay.err;
            } else {
                int differ = 0;
                for (int y = 0; y + menu < kHeight; ++y)
                    for (int x = 0; x < kWidth; ++x)
                        if (shot.At(x, y + menu) != replay.pixels[static_cast<std::size_t>(y) * kWidth + x] &&
                            differ++ == 0)
                            why = "first at (" + std::to_string(x) + ", " + std::to_string(y) + "): screen " +
                                RgbText(shot.At(x, y + menu)) + ", replay " +
                                RgbText(replay.pixels[static_cast<std::size_t>(y) * kWidth + x]);
                if (differ == 0) {
                    m_lastShot = shot;
                    return;
                }
                why = std::to_string(differ) + " pixels differ, " + why;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                m_kesta.Save(shot, label);
                FAIL() << label << ": " << why << "; screenshot " << m_kesta.Folder() << "/" << label
                       << ".png, recording " << m_recording;
            }
            std::this_thread::sleep_for(20ms); // a poll interval: the condition is the pixels above
        }
    }

    KestaSession m_kesta;
    std::string m_recording;
    Shot m_lastShot;
};

TEST_F(KestaRecord, ReplayShowsWhatTheProgramShowed)
{
    ASSERT_NO_FATAL_FAILURE(Start(std::string(KESTA_E2E_OUT) + "/record-run.kesta"));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(m_kesta.Key("alt+n"));
    ASSERT_NO_FATAL_FAILURE(Checkpoint("three-windows"));
    // The third window (210, 210) dragged by its title bar to (348, 288).
    ASSERT_TRUE(m_kesta.Press(262, 222) && m_kesta.MoveTo(330, 260) && m_kesta.MoveTo(400, 300) &&
                m_kesta.Release());
    ASSERT_NO_FATAL_FAILURE(Checkpoint("dragged"));
    // Its grip pulled out.
    ASSERT_TRUE(m_kesta.Press(539, 451) && m_kesta.MoveTo(580, 480) && m_kesta.MoveTo(620, 520) &&
                m_kesta.Release());
    ASSERT_NO_FATAL_FAILURE(Checkpoint("resized"));
    // The second window's collapse button, the first one's close button.
    ASSERT_TRUE(m_kesta.Click(332, 173));
    ASSERT_NO_FATAL_FAILURE(Checkpoint("collapsed"));
    ASSERT_TRUE(m_kesta.Click(301, 123));
    ASSERT_NO_FATAL_FAILURE(Checkpoint("closed-by-button"));
    ASSERT_TRUE(m_kesta.Key("ctrl+F4"));
    ASSERT_NO_FATAL_FAILURE(Checkpoint("closed-by-ctrl-f4"));
    // The About box over the desktop, and closed again: the view repainted under it.
    const Shot before = m_kesta.Grab();
    ASSERT_TRUE(m_kesta.Key("alt+a"));
    ASSERT_TRUE(m_kesta.WaitScreen(
        [&](const Shot& s) { return s.At(kWidth / 2, kHeight / 2) != before.At(kWidth / 2, kHeight / 2); },
        "about-open"))
        << m_kesta.Error();
    ASSERT_TRUE(m_kesta.Key("Escape"));
    ASSERT_NO_FATAL_FAILURE(Checkpoint("about-closed"));
    // Clicks outside every window, and one more window.
    ASSERT_TRUE(m_kesta.Click(900, 600) && m_kesta.Click(40, 700) && m_kesta.Key("alt+n"));
    ASSERT_NO_FATAL_FAILURE(Checkpoint("end"));

    // Every kind of command came, each with its time.
    const std::string text = ReadText(m_recording);
    for (const char* command : {"\nnew # t=", "\nclose # t=", "\npaint # t=", "\ndown ", "\nmove ", "\nup "})
        EXPECT_NE(text.find(command), std::string::npos) << command;
    ASSERT_TRUE(m_kesta.Key("alt+x"));
    EXPECT_EQ(m_kesta.Program().Wait(10s), std::optional<int>(0));
    EXPECT_EQ(ReadText(m_kesta.Folder() + "/kesta.log"), "");
}

// At scale 2 on a 2048x1536 screen the recording is in the desktop's pixels: its header names
// 1024x768, and its replay is the screen's view with every pixel one 2 x 2 block there.
TEST_F(KestaRecord, AtScaleTwoTheRecordingIsInDesktopPixels)
{
    m_recording = std::string(KESTA_E2E_OUT) + "/record-scaled.kesta";
    KestaStart how;
    how.env = {"KESTA_SCALE=2"};
    how.args = {"--record", m_recording};
    how.scale = 2;
    ASSERT_TRUE(m_kesta.StartWith(2 * kWidth, 2 * kHeight, "RecordAtScaleTwo", how)) << m_kesta.Error();
    ASSERT_TRUE(m_kesta.Key("alt+n") && m_kesta.Key("alt+n"));
    ASSERT_TRUE(m_kesta.WaitProbes(WindowProbes(160, 160, kActiveTitle, kClient2), "two-windows"))
        << m_kesta.Error();
    // The second window by its title bar, in desktop pixels: 100 right, 50 down.
    ASSERT_TRUE(m_kesta.Press(210, 172) && m_kesta.MoveTo(260, 200) && m_kesta.MoveTo(310, 222) &&
                m_kesta.Release());
    ASSERT_TRUE(m_kesta.WaitProbes(WindowProbes(260, 210, kActiveTitle, kClient2), "dragged"))
        << m_kesta.Error();
    const int menu = m_kesta.MenuBarHeight();
    std::string why = "not compared";
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    for (;;) {
        const Shot shot = m_kesta.Grab();
        const ReplayImage replay = Replay(m_recording, HeaderSize(), m_kesta.Folder());
        int differ = 0;
        if (replay.status == 0 && replay.width == kWidth && replay.height == kHeight) {
            for (int y = 0; y + menu < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    for (int b = 0; b < 4; ++b)
                        if (shot.At(2 * x + b % 2, 2 * (y + menu) + b / 2) !=
                                replay.pixels[static_cast<std::size_t>(y) * kWidth + x] &&
                            differ++ == 0)
                            why = "first at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            if (differ == 0)
                break;
            why = std::to_string(differ) + " screen pixels differ, " + why;
        } else {
            why = "kesta-replay ended with " + std::to_string(replay.status) + ": " + replay.err;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            m_kesta.Save(shot, "scaled");
            FAIL() << why << "; recording " << m_recording;
        }
        std::this_thread::sleep_for(20ms); // a poll interval: the condition is the pixels above
    }
}

TEST_F(KestaRecord, AKilledRunReplaysUpToItsLastLine)
{
    ASSERT_NO_FATAL_FAILURE(Start(std::string(KESTA_E2E_OUT) + "/record-killed.kesta"));
    ASSERT_TRUE(m_kesta.Key("alt+n") && m_kesta.Key("alt+n"));
    ASSERT_TRUE(m_kesta.Press(212, 172) && m_kesta.MoveTo(300, 250));
    ASSERT_NO_FATAL_FAILURE(Checkpoint("mid-drag"));
    kill(m_kesta.Program().Pid(), SIGKILL);
    ASSERT_TRUE(m_kesta.Program().Wait(10s).has_value());
    const std::string text = ReadText(m_recording);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    const ReplayImage replay = Replay(m_recording, "1024x768", m_kesta.Folder());
    ASSERT_EQ(replay.status, 0) << replay.err;
    const int menu = m_kesta.MenuBarHeight();
    int differ = 0;
    for (int y = 0; y + menu < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            differ += m_lastShot.At(x, y + menu) != replay.pixels[static_cast<std::size_t>(y) * kWidth + x];
    EXPECT_EQ(differ, 0);
}

TEST(KestaRecordFile, AFileThatCannotBeMadeEndsTheStartWithOne)
{
    if (!HaveProgram("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs it)";
    const std::string folder = std::string(KESTA_E2E_OUT) + "/RecordUnwritable";
    fs::create_directories(folder);
    unlink((folder + "/kesta.log").c_str()); // a log is added to, not replaced
    XSession x;
    ASSERT_TRUE(x.Start(320, 240, folder)) << x.Error();
    Child kesta;
    ASSERT_TRUE(
        x.Launch(kesta, {KESTA_EXE, "--record", folder + "/no-such-dir/run.kesta"}, folder + "/kesta.log"));
    EXPECT_EQ(kesta.Wait(20s), std::optional<int>(1));
    EXPECT_EQ(ReadText(folder + "/kesta.log"),
              "kesta: cannot record to '" + folder + "/no-such-dir/run.kesta': No such file or directory\n");
    // No window was opened: the screen is the server's own black.
    const Shot shot = x.Grab();
    EXPECT_EQ(shot.At(310, 5), kBlack);
    EXPECT_EQ(shot.At(160, 120), kBlack);
}

// The disk fills up during the run: one message, the recording stops with whole lines only,
// and Kesta goes on.
TEST_F(KestaRecord, AFullDiskStopsTheRecordingOnly)
{
    const std::string mnt = std::string(KESTA_E2E_OUT) + "/record-full";
    fs::create_directories(mnt);
    if (mount("kesta-record-full", mnt.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs on " << mnt << ": " << std::strerror(errno)
                     << " (the case needs root)";
    struct Unmount {
        std::string dir;
        ~Unmount() { umount2(dir.c_str(), MNT_DETACH); }
    } unmount {mnt};
    // Three of the four pages taken: about 4 kB are left for the recording.
    std::ofstream(mnt + "/filler", std::ios::binary) << std::string(12288, 'x');
    ASSERT_NO_FATAL_FAILURE(Start(mnt + "/run.kesta"));
    ASSERT_TRUE(m_kesta.Key("alt+n"));
    const std::string log = m_kesta.Folder() + "/kesta.log";
    const std::string message = "kesta: cannot write the recording '" + mnt +
        "/run.kesta': No space left on device; recording stopped\n";
    for (int round = 0; round < 40 && ReadText(log).empty(); ++round) {
        std::vector<std::string> moves;
        for (int i = 0; i < 60; ++i) {
            moves.insert(moves.end(),
                         {"mousemove", std::to_string(300 + (i % 2) * 200),
                          std::to_string(300 + m_kesta.MenuBarHeight() + round)});
            moves.insert(moves.end(), {"sleep", "0.002"});
        }
        ASSERT_TRUE(m_kesta.X().Xdotool(moves));
    }
    ASSERT_EQ(ReadText(log), message);
    // Kesta goes on: a new window shows, and nothing more is said.
    ASSERT_TRUE(m_kesta.Key("alt+n"));
    ASSERT_TRUE(m_kesta.WaitProbes(WindowProbes(160, 160, kActiveTitle, kClient2), "after-full"))
        << m_kesta.Error();
    EXPECT_EQ(ReadText(log), message);
    // The recording holds whole lines and replays.
    const std::string text = ReadText(m_recording);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    EXPECT_GT(text.size(), 3000u);
    EXPECT_EQ(Replay(m_recording, "1024x768", m_kesta.Folder()).status, 0);
    ASSERT_TRUE(m_kesta.Key("alt+x"));
    EXPECT_EQ(m_kesta.Program().Wait(10s), std::optional<int>(0));
}

} // namespace
} // namespace e2e

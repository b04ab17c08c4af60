// kesta --record on the headless backend: the lines each event writes, that they are out in the
// file whenever the loop waits, and that kesta-replay of the file shows the frame's pixels then.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "AppFixture.h"
#include "app/Recorder.h"
#include "window/Events.h"

namespace {

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The commands of a recording without their times, one a line, its comment lines left out.
std::string Commands(const std::string& text)
{
    std::istringstream lines(text);
    std::string out;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t time = line.find(" # t=");
        EXPECT_NE(time, std::string::npos) << line;
        out += line.substr(0, time) + "\n";
    }
    return out;
}

class RecordTest : public AppFixture {
protected:
    void BeforeStart() override
    {
        char name[] = "/tmp/kesta-record-test-XXXXXX";
        const int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        m_path = name;
        std::string reason;
        ASSERT_TRUE(kesta::StartRecording(m_path, &reason)) << reason;
        int width = 0;
        int height = 0;
        m_backend.GetDisplaySize(&width, &height);
        kesta::RecordScreenSize(width, height);
        AfxSetIdleHook(kesta::FlushRecording);
    }
    void TearDown() override
    {
        AppFixture::TearDown();
        kesta::StopRecording();
        AfxSetIdleHook(nullptr);
        std::remove(m_path.c_str());
        std::remove((m_path + ".ppm").c_str());
    }

    // kesta-replay's screen of the recording as it is now equals the frame's client area.
    void ReplayShowsTheScreen()
    {
        const std::string ppm = m_path + ".ppm";
        const std::string command =
            std::string(KESTA_REPLAY_EXE) + " --size 1024x768 --json none --screen " + ppm + " " + m_path;
        const int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << command;
        const std::string bytes = ReadText(ppm);
        const std::string header = "P6\n1024 768\n255\n";
        ASSERT_EQ(bytes.size(), header.size() + 1024u * 768u * 3u);
        ASSERT_EQ(bytes.substr(0, header.size()), header);
        int differ = 0;
        for (int y = 0; y < 768 - kMenuBar; ++y)
            for (int x = 0; x < 1024; ++x) {
                const auto* p = reinterpret_cast<const unsigned char*>(
                    bytes.data() + header.size() + 3 * (static_cast<std::size_t>(y) * 1024 + x));
                const std::uint32_t replay =
                    (std::uint32_t {p[0]} << 16) | (std::uint32_t {p[1]} << 8) | p[2];
                differ += Screen(x, y) != replay;
            }
        EXPECT_EQ(differ, 0);
    }

    std::string m_path;
};

TEST_F(RecordTest, EachEventIsALineOutBeforeTheLoopWaits)
{
    const std::string text = ReadText(m_path);
    EXPECT_EQ(text.rfind("# kesta 1.", 0), 0u) << text;
    EXPECT_NE(text.find("\n# screen 1024x768: kesta-replay --size 1024x768 FILE\n"), std::string::npos)
        << text;
    // Before the first window no event reaches the desktop, so none is written.
    MoveTo(300, 300);
    Pump();
    EXPECT_EQ(Commands(ReadText(m_path)), "");

    NewWindow();
    NewWindow();
    EXPECT_EQ(Commands(ReadText(m_path)), "new\nnew\n");
    // A drag of the top window (160, 160) by its title bar, in the view's coordinates.
    Press(200, 165);
    Pump();
    MoveTo(260, 220);
    Pump();
    Release(260, 220);
    Pump();
    EXPECT_EQ(Commands(ReadText(m_path)), "new\nnew\ndown 200 165\nmove 260 220\nup 260 220\n");
    ASSERT_NO_FATAL_FAILURE(ReplayShowsTheScreen());

    CtrlF4();
    // The window system lost the picture: the view is painted again.
    kesta::BackendEvent exposed;
    exposed.type = kesta::BackendEventType::WindowExposed;
    exposed.window = m_frame;
    m_backend.Inject(exposed);
    Pump();
    const std::string commands = Commands(ReadText(m_path));
    EXPECT_EQ(commands.substr(0, commands.find("close\n") + 6),
              "new\nnew\ndown 200 165\nmove 260 220\nup 260 220\nclose\n");
    EXPECT_NE(commands.find("paint\n"), std::string::npos) << commands;
    ASSERT_NO_FATAL_FAILURE(ReplayShowsTheScreen());

    // Times only grow.
    std::istringstream lines(ReadText(m_path));
    double last = -1;
    for (std::string line; std::getline(lines, line);)
        if (const std::size_t at = line.find(" # t="); at != std::string::npos) {
            const double time = std::stod(line.substr(at + 5));
            EXPECT_GE(time, last) << line;
            last = time;
        }
}

// A recording longer than one reservation of the file: every line in order, and the file cut to
// the lines when the recording stops.
TEST_F(RecordTest, ALongRecordingIsWholeAndCutToItsLinesAtTheEnd)
{
    NewWindow();
    constexpr int kMoves = 20000; // some 400 kB of lines
    for (int i = 0; i < kMoves; ++i) {
        MoveTo(300 + i % 200, 400 + i % 3);
        Pump();
    }
    const std::string during = ReadText(m_path);
    kesta::StopRecording();
    const std::string after = ReadText(m_path);
    // While it runs the file may hold newlines after the lines; they are cut at the end.
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after.substr(after.size() - 2, 1).find('\n'), std::string::npos) << "empty lines at the end";
    EXPECT_EQ(during.substr(0, after.size()), after);
    EXPECT_EQ(during.find_first_not_of('\n', after.size()), std::string::npos);
    std::string expected = "new\n";
    for (int i = 0; i < kMoves; ++i)
        expected += "move " + std::to_string(300 + i % 200) + " " + std::to_string(400 + i % 3) + "\n";
    EXPECT_EQ(Commands(after), expected);
}

// A recording that cannot be mapped (here a pipe, as in `kesta --record /dev/stdout | ...`) is
// written out whenever the loop waits instead.
class RecordToPipeTest : public RecordTest {
protected:
    void BeforeStart() override
    {
        char dir[] = "/tmp/kesta-record-pipe-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_dir = dir;
        m_path = m_dir + "/run.kesta";
        ASSERT_EQ(mkfifo(m_path.c_str(), 0600), 0);
        m_reader = open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(m_reader, 0);
        std::string reason;
        ASSERT_TRUE(kesta::StartRecording(m_path, &reason)) << reason;
        kesta::RecordScreenSize(1024, 768);
        AfxSetIdleHook(kesta::FlushRecording);
    }
    void TearDown() override
    {
        RecordTest::TearDown();
        if (m_reader >= 0)
            close(m_reader);
        rmdir(m_dir.c_str());
    }
    // What came through the pipe since the last call.
    std::string Received()
    {
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = read(m_reader, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }

    std::string m_dir;
    int m_reader = -1;
};

TEST_F(RecordToPipeTest, EachEventIsALineOutBeforeTheLoopWaits)
{
    const std::string header = Received();
    EXPECT_EQ(header.rfind("# kesta 1.", 0), 0u) << header;
    EXPECT_NE(header.find("\n# screen 1024x768: kesta-replay --size 1024x768 FILE\n"), std::string::npos)
        << header;
    NewWindow();
    EXPECT_EQ(Commands(Received()), "new\n");
    Press(200, 165);
    Pump();
    EXPECT_EQ(Commands(Received()), "down 200 165\n");
    MoveTo(260, 220);
    Pump();
    Release(260, 220);
    Pump();
    EXPECT_EQ(Commands(Received()), "move 260 220\nup 260 220\n");
    kesta::StopRecording();
    EXPECT_EQ(Received(), "");
}

// Killed at any moment, in the middle of a line or of the file's growth too, a recording holds
// whole lines (the last one perhaps still a comment) and replays.
TEST(RecordKilled, AtAnyMomentTheRecordingReplays)
{
    char dir[] = "/tmp/kesta-record-kill-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/run.kesta";
    const std::string err = path + ".err";
    for (int round = 0; round < 16; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::string reason;
            const char go = 1;
            if (!kesta::StartRecording(path, &reason) || write(ready[1], &go, 1) != 1)
                _exit(1);
            // Lines as fast as they come, up to what a replay holds; then it waits for the kill.
            for (int i = 0; i < 200000; ++i)
                kesta::RecordViewEvent(EV_MOUSEMOVE, i % 1000, i % 700);
            for (;;)
                pause();
        }
        close(ready[1]);
        char go = 0;
        const bool started = read(ready[0], &go, 1) == 1;
        close(ready[0]);
        // The moment of the kill, spread over the first few reservations of the file.
        if (started)
            std::this_thread::sleep_for(std::chrono::microseconds(300 + 450 * round));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(started) << "the recording did not start";
        const std::string command =
            std::string(KESTA_REPLAY_EXE) + " --size 64x64 --json none " + path + " 2>" + err;
        const int raw = std::system(command.c_str());
        const std::string text = ReadText(path);
        const std::string lines = text.substr(0, text.find_last_not_of('\n') + 1);
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0)
            << "round " << round << ": " << ReadText(err) << "the lines end with "
            << lines.substr(lines.size() > 200 ? lines.size() - 200 : 0);
        EXPECT_EQ(text.rfind("# kesta 1.", 0), 0u);
    }
    std::remove(path.c_str());
    std::remove(err.c_str());
    rmdir(dir);
}

} // namespace

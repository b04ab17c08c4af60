// One table of failures, each met by a real kesta or kesta-replay process: it must end when told
// to, say what went wrong, return the status that says so, and leave no wrong result behind.

#include <gtest/gtest.h>
// After GoogleTest, whose names Xlib's macros (None) would replace.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/KestaSession.h"
#include "tests/e2e/XSession.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer reserves terabytes of address space: an address-space limit cannot apply.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

std::string Folder(const std::string& name)
{
    std::string dir = std::string(KESTA_E2E_OUT) + "/" + name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// A process of the test: its environment changed by `set` and `unset`, standard output and error
// to files, optionally an address-space limit and standard input from a file. Killed by its id
// when the test is done with it.
class Process {
public:
    struct Options {
        std::vector<std::string> argv;
        std::vector<std::string> set;   // NAME=value
        std::vector<std::string> unset; // NAME
        std::string out;                // standard output, "/dev/null" when empty
        std::string err;                // standard error
        std::string in = "/dev/null";
        rlim_t addressSpace = RLIM_INFINITY;
    };

    ~Process()
    {
        if (m_pid > 0 && !m_reaped) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    bool Start(const Options& o)
    {
        const pid_t parent = getpid();
        m_pid = fork();
        if (m_pid < 0)
            return false;
        if (m_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent)
                _exit(126);
            const int in = open(o.in.c_str(), O_RDONLY);
            const int out =
                open(o.out.empty() ? "/dev/null" : o.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open(o.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(in, STDIN_FILENO);
            dup2(out, STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
            for (int fd = 3; fd < 256; ++fd)
                close(fd);
            // Signals the test process ignores or blocks must reach the program as usual.
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            for (const std::string& name : o.unset)
                unsetenv(name.c_str());
            for (const std::string& entry : o.set)
                putenv(const_cast<char*>(entry.c_str()));
            if (o.addressSpace != RLIM_INFINITY) {
                const rlimit limit {o.addressSpace, o.addressSpace};
                setrlimit(RLIMIT_AS, &limit);
            }
            std::vector<char*> args;
            for (const std::string& a : o.argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        return true;
    }

    // The wait status once the process has ended, or nothing when it is still running after
    // `timeout` (which only guards against a hang).
    std::optional<int> Wait(std::chrono::milliseconds timeout)
    {
        const Clock::time_point end = Clock::now() + timeout;
        while (!m_reaped) {
            const pid_t r = waitpid(m_pid, &m_status, WNOHANG);
            if (r == m_pid) {
                m_reaped = true;
                break;
            }
            if (r < 0 || Clock::now() >= end)
                return std::nullopt;
            std::this_thread::sleep_for(5ms);
        }
        return m_status;
    }

    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    bool m_reaped = false;
    int m_status = 0;
};

std::string Describe(std::optional<int> status)
{
    if (!status)
        return "still running";
    if (WIFEXITED(*status))
        return "exit status " + std::to_string(WEXITSTATUS(*status));
    if (WIFSIGNALED(*status))
        return std::string("killed by ") + strsignal(WTERMSIG(*status));
    return "stopped";
}

// Sends `sig` and expects the program to end of that very signal after its teardown; prints how
// long that took (a measurement, not a condition).
void ExpectEndsBySignal(pid_t pid, const std::function<std::optional<int>()>& wait, int sig,
                        const std::string& log)
{
    const Clock::time_point sent = Clock::now();
    ASSERT_EQ(kill(pid, sig), 0);
    const std::optional<int> status = wait();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
    std::printf("[ MEASURED ] %s ended %.0f ms after %s\n",
                ::testing::UnitTest::GetInstance()->current_test_info()->name(), ms, strsignal(sig));
    ASSERT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == sig)
        << "after " << strsignal(sig) << ": " << Describe(status) << "\n"
        << ReadText(log);
}

// --- A display that accepts the connection and never answers ---

// A listening socket under a free display number: the kernel completes a client's connection,
// nobody ever reads it.
class SilentDisplay {
public:
    ~SilentDisplay()
    {
        if (m_fd >= 0)
            close(m_fd);
        if (!m_socket.empty())
            unlink(m_socket.c_str());
        if (!m_lock.empty())
            unlink(m_lock.c_str());
    }

    bool Start()
    {
        mkdir("/tmp/.X11-unix", 01777);
        for (int n = 600 + getpid() % 2000, tries = 0; tries < 500; ++n, ++tries) {
            // The lock file claims the number, as an X server does, so no Xvfb takes it meanwhile.
            const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            const std::string socketPath = "/tmp/.X11-unix/X" + std::to_string(n);
            const int fd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0444);
            if (fd < 0)
                continue;
            char pid[16];
            const int len = std::snprintf(pid, sizeof pid, "%10d\n", static_cast<int>(getpid()));
            [[maybe_unused]] const ssize_t w = write(fd, pid, static_cast<size_t>(len));
            close(fd);
            m_lock = lock;
            if (access(socketPath.c_str(), F_OK) == 0) {
                unlink(lock.c_str());
                m_lock.clear();
                continue;
            }
            m_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un addr {};
            addr.sun_family = AF_UNIX;
            std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
            if (bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(m_fd, 8) != 0)
                return false;
            m_socket = socketPath;
            m_name = ":" + std::to_string(n);
            return true;
        }
        return false;
    }

    // A client has connected (and waits for an answer that never comes).
    bool WaitForClient(std::chrono::milliseconds timeout)
    {
        pollfd p {m_fd, POLLIN, 0};
        return poll(&p, 1, static_cast<int>(timeout.count())) == 1;
    }

    const std::string& Name() const { return m_name; }

private:
    int m_fd = -1;
    std::string m_socket;
    std::string m_lock;
    std::string m_name;
};

void SignalWhileTheDisplayNeverAnswers(int sig)
{
    SilentDisplay display;
    ASSERT_TRUE(display.Start()) << "no free display number for a silent display";
    const std::string dir = Folder(std::string("silent-display-") + sigabbrev_np(sig));
    Process kesta;
    ASSERT_TRUE(kesta.Start({{KESTA_EXE},
                             {"DISPLAY=" + display.Name(), "SDL_VIDEODRIVER=x11"},
                             {"WAYLAND_DISPLAY"},
                             "",
                             dir + "/kesta.log"}));
    ASSERT_TRUE(display.WaitForClient(20s)) << "kesta never connected to " << display.Name();
    ExpectEndsBySignal(
        kesta.Pid(), [&] { return kesta.Wait(20s); }, sig, dir + "/kesta.log");
}

// --- Signals while Kesta runs ---

// Kesta on its own Xvfb, started as the end-to-end tests start it; the test reaps it itself to
// see the whole wait status.
struct Running {
    e2e::KestaSession session;
    std::string log;

    bool Start(const std::string& name)
    {
        if (!session.Start(640, 480, name))
            return false;
        log = session.Folder() + "/kesta.log";
        return true;
    }
    std::optional<int> Wait(std::chrono::milliseconds timeout)
    {
        const pid_t pid = session.Program().Pid();
        const Clock::time_point end = Clock::now() + timeout;
        int status = 0;
        for (;;) {
            const pid_t r = waitpid(pid, &status, WNOHANG);
            if (r == pid)
                return status;
            if (r < 0 || Clock::now() >= end)
                return std::nullopt;
            std::this_thread::sleep_for(5ms);
        }
    }
};

#define START_KESTA(run, name)                                                                               \
    do {                                                                                                     \
        if (!e2e::HaveProgram("Xvfb") || !e2e::HaveProgram("xdotool"))                                       \
            GTEST_SKIP() << "Xvfb or xdotool is not installed";                                              \
        ASSERT_TRUE((run).Start(name)) << (run).session.Error();                                             \
    } while (0)

void SignalWhileIdle(int sig)
{
    Running run;
    START_KESTA(run, std::string("idle-") + sigabbrev_np(sig));
    ExpectEndsBySignal(
        run.session.Program().Pid(), [&] { return run.Wait(20s); }, sig, run.log);
}

void SignalDuringADrag()
{
    Running run;
    START_KESTA(run, "drag");
    e2e::KestaSession& k = run.session;
    ASSERT_TRUE(k.Key("alt+n"));
    ASSERT_TRUE(k.WaitProbes(e2e::WindowProbes(110, 110, e2e::kActiveTitle, e2e::kClient1), "window"))
        << k.Error();
    ASSERT_TRUE(k.Press(162, 122));
    ASSERT_TRUE(k.MoveTo(212, 172));
    ASSERT_TRUE(k.MoveTo(262, 222));
    // The dashed outline follows while the window stays: the drag is under way.
    ASSERT_TRUE(k.WaitProbes({{210, 210, e2e::kBlack}, {112, 134, e2e::kClient1}}, "outline")) << k.Error();
    ExpectEndsBySignal(
        k.Program().Pid(), [&] { return run.Wait(20s); }, SIGTERM, run.log);
}

void SignalWithTheAboutBoxOpen()
{
    Running run;
    START_KESTA(run, "about");
    e2e::KestaSession& k = run.session;
    ASSERT_TRUE(k.Key("alt+a"));
    // The box covers the middle of the view, which was white.
    ASSERT_TRUE(k.WaitScreen([](const e2e::Shot& s) { return s.At(320, 240) != e2e::kWhite; }, "about"))
        << k.Error();
    ExpectEndsBySignal(
        k.Program().Pid(), [&] { return run.Wait(20s); }, SIGINT, run.log);
}

void SignalBehindABacklogOfKeys()
{
    Running run;
    START_KESTA(run, "backlog");
    e2e::KestaSession& k = run.session;
    std::vector<std::string> args {"key", "--delay", "0"};
    for (int i = 0; i < 1500; ++i)
        args.push_back("alt+n");
    ASSERT_TRUE(k.X().Xdotool(args));
    ExpectEndsBySignal(
        k.Program().Pid(), [&] { return run.Wait(60s); }, SIGTERM, run.log);
}

void ExitStillEndsWithStatusZero()
{
    Running run;
    START_KESTA(run, "exit");
    ASSERT_TRUE(run.session.Key("alt+x"));
    const std::optional<int> status = run.Wait(20s);
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << Describe(status);
}

// --- Screens Kesta cannot draw on ---

void EightBitScreen()
{
    if (!e2e::HaveProgram("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed";
    const std::string dir = Folder("eight-bit");
    e2e::XSession x;
    ASSERT_TRUE(x.Start(800, 600, dir, 8)) << x.Error();
    Process kesta;
    ASSERT_TRUE(kesta.Start(
        {{KESTA_EXE},
         {"DISPLAY=" + x.DisplayName(), "SDL_VIDEODRIVER=x11", "DBUS_SESSION_BUS_ADDRESS=disabled:"},
         {"WAYLAND_DISPLAY"},
         "",
         dir + "/kesta.log"}));
    const std::optional<int> status = kesta.Wait(30s);
    const std::string err = ReadText(dir + "/kesta.log");
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << Describe(status) << "\n" << err;
    EXPECT_NE(err.find("kesta: cannot draw on display " + x.DisplayName() + " (x11, 800x600 window): "),
              std::string::npos)
        << err;
}

// One pixel of the screen, without a picture of all of it.
e2e::Rgb PixelAt(Display* display, int x, int y)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0xFFFFFFFFu;
    const e2e::Rgb pixel = static_cast<e2e::Rgb>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
    XDestroyImage(image);
    return pixel;
}

long VmPeakKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmPeak:", 0) == 0)
            return std::atol(line.c_str() + 7);
    return 0;
}

// Waits until kesta has drawn its frame (the view's white in the middle, the menu bar's face at
// the top), then asks for a window; false if kesta ended first.
bool FrameThenNewWindow(e2e::XSession& x, Display* display, Process& kesta, int side)
{
    const Clock::time_point end = Clock::now() + 30s;
    while (!(PixelAt(display, side / 2, side / 2) == e2e::kWhite &&
             PixelAt(display, side - 10, 9) == e2e::kMenuBarFace)) {
        if (Clock::now() >= end || kesta.Wait(0ms))
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return x.Xdotool({"key", "alt+n"});
}

// The desktop's back buffer (as big as the screen) cannot be had. kesta first shows how much
// address space it takes with it, then runs with half the back buffer less: its window surface
// still fits, the back buffer that the first window needs does not.
void BackBufferBeyondTheMemoryLimit()
{
    if (kSanitized)
        GTEST_SKIP() << "an address-space limit does not apply to a sanitizer build";
    if (!e2e::HaveProgram("Xvfb") || !e2e::HaveProgram("xdotool"))
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    constexpr int kSide = 4096;
    const std::string dir = Folder("back-buffer-memory");
    e2e::XSession x;
    ASSERT_TRUE(x.Start(kSide, kSide, dir)) << x.Error();
    Display* display = XOpenDisplay(x.DisplayName().c_str());
    ASSERT_NE(display, nullptr);
    struct Close {
        Display* display;
        ~Close() { XCloseDisplay(display); }
    } closer {display};
    const std::vector<std::string> env {"DISPLAY=" + x.DisplayName(), "SDL_VIDEODRIVER=x11",
                                        "DBUS_SESSION_BUS_ADDRESS=disabled:"};
    long peakKb = 0;
    {
        Process kesta;
        ASSERT_TRUE(kesta.Start({{KESTA_EXE}, env, {"WAYLAND_DISPLAY"}, "", dir + "/kesta-free.log"}));
        ASSERT_TRUE(FrameThenNewWindow(x, display, kesta, kSide)) << ReadText(dir + "/kesta-free.log");
        // The first window's client area, below the menu bar.
        const Clock::time_point end = Clock::now() + 30s;
        while (PixelAt(display, 112, 134 + e2e::kMenuBarHeight) != e2e::kClient1 && Clock::now() < end)
            std::this_thread::sleep_for(20ms);
        ASSERT_EQ(PixelAt(display, 112, 134 + e2e::kMenuBarHeight), e2e::kClient1);
        peakKb = VmPeakKb(kesta.Pid());
        ASSERT_GT(peakKb, 0);
    }
    const rlim_t limit = static_cast<rlim_t>(peakKb) * 1024 - rlim_t {kSide} * kSide * 4 / 2;
    Process kesta;
    ASSERT_TRUE(
        kesta.Start({{KESTA_EXE}, env, {"WAYLAND_DISPLAY"}, "", dir + "/kesta.log", "/dev/null", limit}));
    ASSERT_TRUE(FrameThenNewWindow(x, display, kesta, kSide)) << ReadText(dir + "/kesta.log");
    const std::optional<int> status = kesta.Wait(30s);
    const std::string err = ReadText(dir + "/kesta.log");
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << Describe(status) << "\n" << err;
    EXPECT_EQ(err,
              "kesta: cannot draw on display " + x.DisplayName() +
                  ": no memory for a 4096x4096 back buffer (64 MB)\n")
        << "limit " << limit / 1024 << " kB, peak without one " << peakKb << " kB";
}

// --- kesta-replay against memory and endless input ---

struct ReplayRun {
    std::optional<int> status;
    std::string out;
    std::string err;
};

ReplayRun Replay(const std::string& name, std::vector<std::string> args, const std::string& script,
                 rlim_t addressSpace = RLIM_INFINITY, const std::string& in = "")
{
    const std::string dir = Folder(name);
    std::ofstream(dir + "/script.kesta") << script;
    args.insert(args.begin(), KESTA_REPLAY_EXE);
    if (in.empty())
        args.push_back(dir + "/script.kesta");
    Process replay;
    ReplayRun run;
    if (!replay.Start(
            {args, {}, {}, dir + "/out", dir + "/err", in.empty() ? "/dev/null" : in, addressSpace}))
        return run;
    run.status = replay.Wait(60s);
    run.out = ReadText(dir + "/out");
    run.err = ReadText(dir + "/err");
    return run;
}

bool Exited(const ReplayRun& run, int code)
{
    return run.status && WIFEXITED(*run.status) && WEXITSTATUS(*run.status) == code;
}

void ReplayScreenBeyondTheMemoryLimit()
{
    if (kSanitized)
        GTEST_SKIP() << "an address-space limit does not apply to a sanitizer build";
    const std::string image = Folder("replay-screen-memory-image") + "/screen.png";
    // 244 MB for the screen alone, under a limit of 100 MB.
    const ReplayRun run =
        Replay("replay-screen-memory", {"--size", "8000x8000", "--screen", image}, "new\n", 100u << 20);
    ASSERT_TRUE(Exited(run, 1)) << Describe(run.status) << "\n" << run.err;
    EXPECT_EQ(run.err, "kesta-replay: no memory for the 8000x8000 screen (244 MB); no image written\n");
    EXPECT_FALSE(fs::exists(image));
}

void ReplayBackBufferBeyondTheMemoryLimit()
{
    if (kSanitized)
        GTEST_SKIP() << "an address-space limit does not apply to a sanitizer build";
    const std::string image = Folder("replay-back-buffer-memory-image") + "/screen.png";
    // The screen (244 MB) fits under 400 MB, the back buffer beside it does not. The lines before
    // the desktop came stay printed.
    const ReplayRun run = Replay("replay-back-buffer-memory", {"--size", "8000x8000", "--screen", image},
                                 "paint\npaint\nnew\nnew\n", 400u << 20);
    ASSERT_TRUE(Exited(run, 1)) << Describe(run.status) << "\n" << run.err;
    EXPECT_EQ(run.err,
              "kesta-replay: " + Folder("replay-back-buffer-memory") +
                  "/script.kesta:3: no memory for the 8000x8000 back buffer (244 MB); no image written\n");
    EXPECT_EQ(
        run.out,
        "{\"line\": 1, \"presents\": 0, \"stack\": []}\n{\"line\": 2, \"presents\": 0, \"stack\": []}\n");
    EXPECT_FALSE(fs::exists(image));
}

// Memory is bounded by a limit far below what the input would take if it were held.
constexpr rlim_t kReplayBound = kSanitized ? RLIM_INFINITY : rlim_t {160} << 20;

void ReplayEndlessZeros()
{
    const ReplayRun run = Replay("replay-zeros", {}, "", kReplayBound, "/dev/zero");
    ASSERT_TRUE(Exited(run, 2)) << Describe(run.status) << "\n" << run.err;
    EXPECT_EQ(run.err, "-:1: line too long\n");
    EXPECT_EQ(run.out, "");
}

void ReplayEndlessPipe()
{
    const std::string dir = Folder("replay-pipe");
    Process shell;
    ASSERT_TRUE(shell.Start({{"/bin/sh", "-c", "yes 'move 1 1' | exec \"$0\"", KESTA_REPLAY_EXE},
                             {},
                             {},
                             dir + "/out",
                             dir + "/err",
                             "/dev/null",
                             kReplayBound}));
    const std::optional<int> status = shell.Wait(60s);
    const std::string err = ReadText(dir + "/err");
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << Describe(status) << "\n" << err;
    EXPECT_EQ(err,
              "-:1048577: script too long: more than 1048576 commands, or no memory left to hold them\n");
    EXPECT_EQ(ReadText(dir + "/out"), "");
}

// --- A full disk ---

void FullDiskKeepsTheOldImage()
{
    const std::string dir = Folder("full-disk") + "/mnt";
    fs::create_directories(dir);
    if (mount("kesta-full", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs on " << dir << ": " << std::strerror(errno)
                     << " (the case needs root)";
    struct Unmount {
        std::string dir;
        ~Unmount() { umount2(dir.c_str(), MNT_DETACH); }
    } unmount {dir};
    const std::string image = dir + "/screen.ppm";
    const ReplayRun small = Replay("full-disk-small", {"--size", "4x4", "--screen", image}, "");
    ASSERT_TRUE(Exited(small, 0)) << small.err;
    const std::string good = ReadText(image);
    ASSERT_EQ(good.size(), 59u);
    // 120 kB of pixels do not fit in 16 kB.
    const ReplayRun big = Replay("full-disk-big", {"--size", "200x200", "--screen", image}, "new\n");
    ASSERT_TRUE(Exited(big, 1)) << Describe(big.status) << "\n" << big.err;
    EXPECT_EQ(big.err, "kesta-replay: cannot write '" + image + "': No space left on device\n");
    EXPECT_EQ(ReadText(image), good);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string> {"screen.ppm"});
}

// --- The sanitizer's leak check and fonts ---

// Started as a developer starts it by hand: no session bus, no sanitizer options. The sanitizer
// build carries the suppressions of tests/lsan.supp for reports that are not ours.
void ExitWithoutASessionBus()
{
    if (!e2e::HaveProgram("Xvfb") || !e2e::HaveProgram("xdotool"))
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    const std::string dir = Folder("no-session-bus");
    e2e::XSession x;
    ASSERT_TRUE(x.Start(640, 480, dir)) << x.Error();
    Process kesta;
    ASSERT_TRUE(kesta.Start({{KESTA_EXE},
                             {"DISPLAY=" + x.DisplayName(), "SDL_VIDEODRIVER=x11"},
                             {"DBUS_SESSION_BUS_ADDRESS", "LSAN_OPTIONS", "WAYLAND_DISPLAY"},
                             "",
                             dir + "/kesta.log"}));
    ASSERT_TRUE(x.WaitFor([](const e2e::Shot& s) { return s.At(320, 240) == e2e::kWhite; }, 30s))
        << ReadText(dir + "/kesta.log");
    ASSERT_TRUE(x.Xdotool({"key", "alt+x"}));
    const std::optional<int> status = kesta.Wait(30s);
    const std::string err = ReadText(dir + "/kesta.log");
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << Describe(status) << "\n" << err;
    EXPECT_EQ(err, "");
}

// No font at all: one message, and the menu bar's items in the block font. "Exit" is first: its
// text starts 8 pixels into the bar and 3 below its top, each character a box 5 wide from 1
// pixel into its 7-pixel cell, 8 high from 2 pixels below the text's top.
void NoFontAtAll()
{
    if (!e2e::HaveProgram("Xvfb") || !e2e::HaveProgram("xdotool"))
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    const std::string dir = Folder("no-font");
    std::ofstream(dir + "/fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    e2e::XSession x;
    ASSERT_TRUE(x.Start(640, 480, dir)) << x.Error();
    Process kesta;
    ASSERT_TRUE(kesta.Start({{KESTA_EXE},
                             {"DISPLAY=" + x.DisplayName(), "SDL_VIDEODRIVER=x11",
                              "DBUS_SESSION_BUS_ADDRESS=disabled:", "FONTCONFIG_FILE=" + dir + "/fonts.conf"},
                             {"WAYLAND_DISPLAY"},
                             "",
                             dir + "/kesta.log"}));
    const std::vector<std::pair<int, int>> ink {{9, 5}, {13, 12}, {11, 8}, {16, 5}, {20, 12}};
    const std::vector<std::pair<int, int>> face {{8, 8}, {14, 8}, {15, 8}, {11, 4}, {11, 13}, {630, 9}};
    e2e::Shot last;
    const bool drawn = x.WaitFor(
        [&](const e2e::Shot& s) {
            for (auto [px, py] : ink)
                if (s.At(px, py) != e2e::kBlack)
                    return false;
            for (auto [px, py] : face)
                if (s.At(px, py) != e2e::kMenuBarFace)
                    return false;
            return s.At(320, 240) == e2e::kWhite;
        },
        30s, &last);
    if (!drawn)
        last.SavePng(dir + "/menu.png");
    ASSERT_TRUE(drawn) << "the menu bar does not show \"Exit\" in the block font; see " << dir << "/menu.png";
    ASSERT_TRUE(x.Xdotool({"key", "alt+x"}));
    const std::optional<int> status = kesta.Wait(30s);
    const std::string err = ReadText(dir + "/kesta.log");
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << Describe(status) << "\n" << err;
    EXPECT_EQ(Count(err, "\n"), 1u) << err;
    EXPECT_EQ(Count(err, "fonts-dejavu-core"), 1u) << err;
}

struct Case {
    const char* name;
    std::function<void()> run;
};

const Case kCases[] = {
    {"SilentDisplaySIGTERM", [] { SignalWhileTheDisplayNeverAnswers(SIGTERM); }},
    {"SilentDisplaySIGINT", [] { SignalWhileTheDisplayNeverAnswers(SIGINT); }},
    {"SilentDisplaySIGHUP", [] { SignalWhileTheDisplayNeverAnswers(SIGHUP); }},
    {"IdleSIGTERM", [] { SignalWhileIdle(SIGTERM); }},
    {"IdleSIGINT", [] { SignalWhileIdle(SIGINT); }},
    {"IdleSIGHUP", [] { SignalWhileIdle(SIGHUP); }},
    {"DragSIGTERM", SignalDuringADrag},
    {"AboutBoxSIGINT", SignalWithTheAboutBoxOpen},
    {"BacklogOf1500KeysSIGTERM", SignalBehindABacklogOfKeys},
    {"ExitIsStatusZero", ExitStillEndsWithStatusZero},
    {"EightBitScreen", EightBitScreen},
    {"BackBufferBeyondMemory", BackBufferBeyondTheMemoryLimit},
    {"ReplayScreenBeyondMemory", ReplayScreenBeyondTheMemoryLimit},
    {"ReplayBackBufferBeyondMemory", ReplayBackBufferBeyondTheMemoryLimit},
    {"ReplayDevZero", ReplayEndlessZeros},
    {"ReplayEndlessPipe", ReplayEndlessPipe},
    {"FullDisk", FullDiskKeepsTheOldImage},
    {"NoSessionBus", ExitWithoutASessionBus},
    {"NoFont", NoFontAtAll},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Failure : public ::testing::TestWithParam<Case> {};

TEST_P(Failure, IsMetAsItShouldBe) { GetParam().run(); }

INSTANTIATE_TEST_SUITE_P(Table, Failure, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             return std::string(param.param.name);
                         });

} // namespace

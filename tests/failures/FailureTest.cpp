// One table of failures, each met by a real kesta or kesta-replay process: it must end when told
// to, say what went wrong, return the status that says so, and leave no wrong result behind.

#include <gtest/gtest.h>
// After GoogleTest, whose names Xlib's macros (None) would replace.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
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
        bool closedStreams = false; // standard input, output and error closed instead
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
            for (int fd = o.closedStreams ? 0 : 3; fd < 256; ++fd)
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
// nobody ever reads it. Started without listening, only the number is claimed: a display that
// does not exist, and that no X server takes meanwhile.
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

    bool Start(bool listening = true)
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
            m_name = ":" + std::to_string(n);
            if (!listening)
                return true;
            m_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un addr {};
            addr.sun_family = AF_UNIX;
            std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
            if (bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(m_fd, 8) != 0)
                return false;
            m_socket = socketPath;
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
                             {"DISPLAY=" + display.Name(), "SDL_VIDEODRIVER=x11", "KESTA_BACKEND=x11"},
                             {"WAYLAND_DISPLAY"},
                             "",
                             dir + "/kesta.log"}));
    ASSERT_TRUE(display.WaitForClient(20s)) << "kesta never connected to " << display.Name();
    ExpectEndsBySignal(
        kesta.Pid(), [&] { return kesta.Wait(20s); }, sig, dir + "/kesta.log");
}

// --- No display to show on ---

// Without a display Kesta says in one line which one it tried, by name, or that none is named,
// and ends with 1; nothing from the libraries comes before it. The Wayland socket is looked for
// in an empty runtime folder, where there is none.
void NoDisplaySaysWhichItTried()
{
    SilentDisplay absent;
    ASSERT_TRUE(absent.Start(false)) << "no free display number";
    const std::string x = absent.Name();
    const std::string dir = Folder("no-display");
    const std::string runtime = dir + "/runtime";
    fs::create_directories(runtime);
    const std::string inRuntime = "XDG_RUNTIME_DIR=" + runtime;
    const std::vector<std::string> all = {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "KESTA_BACKEND",
                                          "XDG_RUNTIME_DIR"};
    const struct {
        const char* name;
        std::vector<std::string> set;
        std::string err;
    } cases[] = {
        {"none", {inRuntime}, "kesta: no display: neither WAYLAND_DISPLAY nor DISPLAY is set\n"},
        {"none-no-runtime-folder", {}, "kesta: no display: neither WAYLAND_DISPLAY nor DISPLAY is set\n"},
        {"absent-x11",
         {inRuntime, "DISPLAY=" + x},
         "kesta: cannot open the X11 display " + x + ", and WAYLAND_DISPLAY is not set\n"},
        {"missing-socket",
         {inRuntime, "WAYLAND_DISPLAY=kesta-no-socket"},
         "kesta: cannot connect to the Wayland display kesta-no-socket, and DISPLAY is not set\n"},
        {"missing-socket-path",
         {"WAYLAND_DISPLAY=" + runtime + "/none"},
         "kesta: cannot connect to the Wayland display " + runtime + "/none, and DISPLAY is not set\n"},
        {"missing-socket-no-runtime-folder",
         {"WAYLAND_DISPLAY=kesta-no-socket"},
         "kesta: cannot connect to the Wayland display kesta-no-socket, and DISPLAY is not set\n"},
        {"both",
         {inRuntime, "WAYLAND_DISPLAY=kesta-no-socket", "DISPLAY=" + x},
         "kesta: cannot connect to the Wayland display kesta-no-socket, nor open the X11 display " + x +
             "\n"},
        {"x11-asked-absent",
         {inRuntime, "KESTA_BACKEND=x11", "DISPLAY=" + x, "WAYLAND_DISPLAY=kesta-no-socket"},
         "kesta: cannot open the X11 display " + x + "\n"},
        {"x11-asked-none",
         {inRuntime, "KESTA_BACKEND=x11"},
         "kesta: cannot open an X11 display: DISPLAY is not set\n"},
        {"wayland-asked-missing",
         {inRuntime, "KESTA_BACKEND=wayland", "WAYLAND_DISPLAY=kesta-no-socket", "DISPLAY=" + x},
         "kesta: cannot connect to the Wayland display kesta-no-socket\n"},
        {"wayland-asked-none",
         {inRuntime, "KESTA_BACKEND=wayland"},
         "kesta: cannot connect to the Wayland display wayland-0\n"},
    };
    for (const auto& c : cases) {
        const std::string out = dir + "/" + c.name + ".out";
        const std::string err = dir + "/" + c.name + ".err";
        Process kesta;
        ASSERT_TRUE(kesta.Start({{KESTA_EXE}, c.set, all, out, err})) << c.name;
        const std::optional<int> status = kesta.Wait(20s);
        EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 1)
            << c.name << ": " << Describe(status);
        EXPECT_EQ(ReadText(err), c.err) << c.name;
        EXPECT_EQ(ReadText(out), "") << c.name;
    }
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
    ASSERT_TRUE(kesta.Start({{KESTA_EXE},
                             {"DISPLAY=" + x.DisplayName(), "SDL_VIDEODRIVER=x11", "KESTA_BACKEND=x11",
                              "DBUS_SESSION_BUS_ADDRESS=disabled:"},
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
                                        "KESTA_BACKEND=x11", "DBUS_SESSION_BUS_ADDRESS=disabled:"};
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
                             {"DISPLAY=" + x.DisplayName(), "SDL_VIDEODRIVER=x11", "KESTA_BACKEND=x11"},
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
                             {"DISPLAY=" + x.DisplayName(), "SDL_VIDEODRIVER=x11", "KESTA_BACKEND=x11",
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

// --- The display lost, or stopping to answer ---

// An Xvfb of the test's own on a free display number, with the test's own connection to read
// pixels; both can be taken away while kesta runs on it.
class OwnServer {
public:
    ~OwnServer()
    {
        Disconnect();
        if (m_pid > 0) {
            kill(m_pid, SIGCONT);
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    bool Start(const std::string& screen, const std::string& dir)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        const pid_t parent = getpid();
        m_pid = fork();
        if (m_pid < 0)
            return false;
        if (m_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent)
                _exit(126);
            const int log = open((dir + "/xvfb.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
            for (int fd = 3; fd < 256; ++fd)
                if (fd != fds[1])
                    close(fd);
            const std::string displayFd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", displayFd.c_str(), "-screen", "0", screen.c_str(),
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        while (number.find('\n') == std::string::npos) {
            pollfd p {fds[0], POLLIN, 0};
            if (poll(&p, 1, 20000) != 1)
                break;
            char buf[16];
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0)
                break;
            number.append(buf, static_cast<size_t>(n));
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos)
            return false;
        m_name = ":" + number.substr(0, number.find('\n'));
        m_display = XOpenDisplay(m_name.c_str());
        return m_display != nullptr;
    }

    const std::string& Name() const { return m_name; }
    Display* X() const { return m_display; }
    pid_t Pid() const { return m_pid; }
    // The test's connection goes before the server does, so that no X call of the test meets it.
    void Disconnect()
    {
        if (m_display)
            XCloseDisplay(m_display);
        m_display = nullptr;
    }
    void Kill()
    {
        Disconnect();
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    std::string m_name;
    Display* m_display = nullptr;
};

// A pixel the screen must show, in screen coordinates.
struct Spot {
    int x;
    int y;
    e2e::Rgb color;
};

// Polls the screen until every spot shows its colour; false when kesta ends first or 20 s pass.
bool WaitSpots(Display* display, const std::vector<Spot>& spots, Process& kesta, std::string* missing)
{
    const Clock::time_point end = Clock::now() + 20s;
    for (;;) {
        missing->clear();
        for (const Spot& s : spots)
            if (const e2e::Rgb at = PixelAt(display, s.x, s.y); at != s.color)
                *missing += " (" + std::to_string(s.x) + "," + std::to_string(s.y) + ") is " +
                    e2e::RgbText(at) + " not " + e2e::RgbText(s.color) + ";";
        if (missing->empty())
            return true;
        if (Clock::now() >= end || kesta.Wait(0ms)) {
            if (kesta.Wait(0ms))
                *missing += " kesta ended";
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
}

bool Xdo(const std::string& display, const std::vector<std::string>& args, const std::string& dir)
{
    std::vector<std::string> argv {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    Process xdotool;
    if (!xdotool.Start({argv, {"DISPLAY=" + display}, {}, dir + "/xdotool.out", dir + "/xdotool.log"}))
        return false;
    const std::optional<int> status = xdotool.Wait(20s);
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

// The first window of the process that xdotool finds (by _NET_WM_PID): the frame.
std::string WindowOf(const std::string& display, pid_t pid, const std::string& dir)
{
    if (!Xdo(display, {"search", "--pid", std::to_string(pid)}, dir))
        return "";
    std::istringstream ids(ReadText(dir + "/xdotool.out"));
    std::string id;
    ids >> id;
    return id;
}

// Screen coordinates of a point of the frame's client area (below the menu bar).
constexpr int kBar = e2e::kMenuBarHeight;

enum class Moment { Idle, Drag, Resize, AboutBox };

const char* MomentName(Moment m)
{
    switch (m) {
    case Moment::Idle: return "idle";
    case Moment::Drag: return "drag";
    case Moment::Resize: return "resize";
    case Moment::AboutBox: return "about";
    }
    return "";
}

// kesta on its own 640x480 server, brought to the moment: its frame drawn, a window being dragged
// (the outline away from it), being resized (the rubber band beyond its grip), or the About box.
struct KestaAt {
    OwnServer server;
    Process kesta;
    std::string dir;
    std::string log;

    void Start(Moment moment, const std::string& name, bool closedStreams = false)
    {
        dir = Folder(name);
        log = dir + "/kesta.log";
        ASSERT_TRUE(server.Start("640x480x24", dir)) << "Xvfb did not start; see " << dir << "/xvfb.log";
        Process::Options o {{KESTA_EXE},
                            {"DISPLAY=" + server.Name(), "SDL_VIDEODRIVER=x11", "KESTA_BACKEND=x11",
                             "DBUS_SESSION_BUS_ADDRESS=disabled:"},
                            {"WAYLAND_DISPLAY"},
                            "",
                            log};
        o.closedStreams = closedStreams;
        ASSERT_TRUE(kesta.Start(o));
        std::string missing;
        ASSERT_TRUE(
            WaitSpots(server.X(), {{320, 240, e2e::kWhite}, {630, 9, e2e::kMenuBarFace}}, kesta, &missing))
            << "no frame:" << missing << "\n"
            << ReadText(log);
        const std::string& d = server.Name();
        switch (moment) {
        case Moment::Idle: break;
        case Moment::Drag:
        case Moment::Resize:
            ASSERT_TRUE(Xdo(d, {"key", "alt+n"}, dir));
            ASSERT_TRUE(WaitSpots(server.X(), {{112, 134 + kBar, e2e::kClient1}}, kesta, &missing))
                << missing;
            if (moment == Moment::Drag) {
                ASSERT_TRUE(
                    Xdo(d,
                        {"mousemove", "162", std::to_string(122 + kBar), "mousedown", "1", "mousemove", "212",
                         std::to_string(172 + kBar), "mousemove", "262", std::to_string(222 + kBar)},
                        dir));
                ASSERT_TRUE(WaitSpots(server.X(),
                                      {{210, 210 + kBar, e2e::kBlack}, {112, 134 + kBar, e2e::kClient1}},
                                      kesta, &missing))
                    << "no outline:" << missing;
            } else {
                // The grip, then 100 pixels further: the band's far edges start at the left and
                // top edges of the window, 2 pixels short of the pointer.
                ASSERT_TRUE(
                    Xdo(d,
                        {"mousemove", "302", std::to_string(272 + kBar), "mousedown", "1", "mousemove", "352",
                         std::to_string(322 + kBar), "mousemove", "402", std::to_string(372 + kBar)},
                        dir));
                ASSERT_TRUE(WaitSpots(server.X(),
                                      {{110, 370 + kBar, e2e::kBlack}, {400, 110 + kBar, e2e::kBlack}}, kesta,
                                      &missing))
                    << "no rubber band:" << missing;
            }
            break;
        case Moment::AboutBox: {
            ASSERT_TRUE(Xdo(d, {"key", "alt+a"}, dir));
            const Clock::time_point end = Clock::now() + 20s;
            while (PixelAt(server.X(), 320, 240) == e2e::kWhite && Clock::now() < end && !kesta.Wait(0ms))
                std::this_thread::sleep_for(20ms);
            ASSERT_NE(PixelAt(server.X(), 320, 240), e2e::kWhite) << "no About box";
            break;
        }
        }
    }
};

// The display goes (its server killed, or the frame's client killed as a window manager's
// "destroy" does): one line, status 1, no abort, in every moment.
void DisplayLost(Moment moment, bool killServer)
{
    if (!e2e::HaveProgram("Xvfb") || !e2e::HaveProgram("xdotool"))
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    KestaAt run;
    run.Start(moment, std::string(killServer ? "server-killed-" : "frame-destroyed-") + MomentName(moment));
    if (::testing::Test::HasFatalFailure())
        return;
    const std::string name = run.server.Name();
    const Clock::time_point lost = Clock::now();
    if (killServer) {
        run.server.Kill();
    } else {
        // Any window of kesta's connection names the client to kill.
        const std::string frame = WindowOf(name, run.kesta.Pid(), run.dir);
        ASSERT_FALSE(frame.empty()) << ReadText(run.dir + "/xdotool.log");
        ASSERT_TRUE(Xdo(name, {"windowkill", frame}, run.dir)) << ReadText(run.dir + "/xdotool.log");
    }
    const std::optional<int> status = run.kesta.Wait(20s);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - lost).count();
    std::printf("[ MEASURED ] %s ended %.0f ms after the display went\n",
                ::testing::UnitTest::GetInstance()->current_test_info()->name(), ms);
    const std::string err = ReadText(run.log);
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << Describe(status) << "\n" << err;
    EXPECT_EQ(err, "kesta: lost the connection to the display " + name + "\n");
}

// The server stops answering (SIGSTOP) and a SIGTERM comes: the teardown cannot talk to the
// display, and the signal ends kesta all the same.
void StoppedServerThenSIGTERM(Moment moment)
{
    if (!e2e::HaveProgram("Xvfb") || !e2e::HaveProgram("xdotool"))
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    KestaAt run;
    run.Start(moment, std::string("stopped-server-") + MomentName(moment));
    if (::testing::Test::HasFatalFailure())
        return;
    run.server.Disconnect();
    ASSERT_EQ(kill(run.server.Pid(), SIGSTOP), 0);
    ExpectEndsBySignal(
        run.kesta.Pid(), [&] { return run.kesta.Wait(20s); }, SIGTERM, run.log);
}

// --- Closed standard streams ---

// Every descriptor of the process besides 0, 1 and 2 is close-on-exec, and those three are open
// (on /dev/null, since whoever started it had them closed).
void ExpectDescriptorsInOrder(pid_t pid)
{
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(fds)) {
        const int fd = std::atoi(entry.path().filename().c_str());
        std::error_code ignored;
        const std::string target = fs::read_symlink(entry.path(), ignored).string();
        if (fd <= 2) {
            ++seen;
            EXPECT_EQ(target, "/dev/null") << "descriptor " << fd;
            continue;
        }
        std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + std::to_string(fd));
        std::string line;
        unsigned long flags = 0;
        while (std::getline(info, line))
            if (line.rfind("flags:", 0) == 0)
                flags = std::strtoul(line.c_str() + 6, nullptr, 8);
        EXPECT_NE(flags & O_CLOEXEC, 0u) << "descriptor " << fd << " (" << target << ") is not close-on-exec";
    }
    EXPECT_EQ(seen, 3);
}

// With a font, and with none: the frame shows, and one SIGTERM ends it.
void ClosedStreams(bool withFont)
{
    if (!e2e::HaveProgram("Xvfb") || !e2e::HaveProgram("xdotool"))
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    const std::string name = withFont ? "closed-streams" : "closed-streams-no-font";
    const std::string dir = Folder(name);
    OwnServer server;
    ASSERT_TRUE(server.Start("640x480x24", dir)) << "Xvfb did not start";
    std::ofstream(dir + "/fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    Process::Options o {{KESTA_EXE},
                        {"DISPLAY=" + server.Name(), "SDL_VIDEODRIVER=x11", "KESTA_BACKEND=x11",
                         "DBUS_SESSION_BUS_ADDRESS=disabled:"},
                        {"WAYLAND_DISPLAY"},
                        "",
                        dir + "/unused.log"};
    if (!withFont)
        o.set.push_back("FONTCONFIG_FILE=" + dir + "/fonts.conf");
    o.closedStreams = true;
    Process kesta;
    ASSERT_TRUE(kesta.Start(o));
    std::string missing;
    ASSERT_TRUE(
        WaitSpots(server.X(), {{320, 240, e2e::kWhite}, {630, 9, e2e::kMenuBarFace}}, kesta, &missing))
        << "no frame:" << missing << " (" << Describe(kesta.Wait(0ms)) << ")";
    // A window too: the program reads its input and draws.
    ASSERT_TRUE(Xdo(server.Name(), {"key", "alt+n"}, dir));
    ASSERT_TRUE(WaitSpots(server.X(), {{112, 134 + kBar, e2e::kClient1}}, kesta, &missing)) << missing;
    ExpectDescriptorsInOrder(kesta.Pid());
    ExpectEndsBySignal(
        kesta.Pid(), [&] { return kesta.Wait(20s); }, SIGTERM, dir + "/unused.log");
}

// An 8-bit screen, which kesta cannot draw on: it ends at once with status 1 (its message goes
// nowhere) instead of writing it into its display connection and hanging there.
void ClosedStreamsOnAnEightBitScreen()
{
    if (!e2e::HaveProgram("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed";
    const std::string dir = Folder("closed-streams-eight-bit");
    OwnServer server;
    ASSERT_TRUE(server.Start("800x600x8", dir)) << "Xvfb did not start";
    Process::Options o {{KESTA_EXE},
                        {"DISPLAY=" + server.Name(), "SDL_VIDEODRIVER=x11", "KESTA_BACKEND=x11",
                         "DBUS_SESSION_BUS_ADDRESS=disabled:"},
                        {"WAYLAND_DISPLAY"},
                        "",
                        dir + "/unused.log"};
    o.closedStreams = true;
    Process kesta;
    ASSERT_TRUE(kesta.Start(o));
    std::optional<int> status = kesta.Wait(20s);
    if (!status) {
        // Still there: one SIGTERM must end it.
        kill(kesta.Pid(), SIGTERM);
        status = kesta.Wait(20s);
        FAIL() << "kesta did not end by itself on an 8-bit screen; after SIGTERM: " << Describe(status);
    }
    ASSERT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << Describe(status);
}

// --- A frame larger than a surface can be ---

// The frame resized to 32767x32767 (as a window manager may): kesta keeps drawing into the part
// it has, says so once, and draws everything again once the frame is small again.
void FrameBeyondAnySurface()
{
    if (!e2e::HaveProgram("Xvfb") || !e2e::HaveProgram("xdotool"))
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    KestaAt run;
    run.Start(Moment::Idle, "frame-beyond-any-surface");
    if (::testing::Test::HasFatalFailure())
        return;
    const std::string& d = run.server.Name();
    const std::string frame = WindowOf(d, run.kesta.Pid(), run.dir);
    ASSERT_FALSE(frame.empty()) << ReadText(run.dir + "/xdotool.log");
    ASSERT_TRUE(Xdo(d, {"windowsize", frame, "32767", "32767"}, run.dir));
    const Clock::time_point end = Clock::now() + 20s;
    while (ReadText(run.log).empty() && Clock::now() < end && !run.kesta.Wait(0ms))
        std::this_thread::sleep_for(20ms);
    // Drawing goes on: a new window shows.
    ASSERT_TRUE(Xdo(d, {"key", "alt+n"}, run.dir));
    std::string missing;
    ASSERT_TRUE(WaitSpots(run.server.X(), {{112, 134 + kBar, e2e::kClient1}, {630, 9, e2e::kMenuBarFace}},
                          run.kesta, &missing))
        << "nothing drawn in the large frame:" << missing << "\n"
        << ReadText(run.log);
    // Back to the screen's size, with a second window, whose view is drawn whole.
    ASSERT_TRUE(Xdo(d, {"windowsize", frame, "640", "480"}, run.dir));
    ASSERT_TRUE(Xdo(d, {"key", "alt+n"}, run.dir));
    ASSERT_TRUE(WaitSpots(run.server.X(),
                          {{112, 134 + kBar, e2e::kClient1},
                           {162, 184 + kBar, e2e::kClient2},
                           {600, 400, e2e::kWhite},
                           {630, 9, e2e::kMenuBarFace}},
                          run.kesta, &missing))
        << "not drawn again once small:" << missing << "\n"
        << ReadText(run.log);
    EXPECT_EQ(
        ReadText(run.log),
        "kesta: a 32767x32767 window is larger than a window surface can be; drawing its top-left 640x480\n");
    ExpectEndsBySignal(
        run.kesta.Pid(), [&] { return run.kesta.Wait(20s); }, SIGTERM, run.log);
}

// --- The frame and the desktop follow the screen ---

// Sets the screen of the connection's server to width x height through RandR, with a mode of
// that size made for it where there is none (a mode made here lives as long as the connection).
bool SetScreenSize(Display* display, int width, int height)
{
    const ::Window root = DefaultRootWindow(display);
    XRRScreenResources* res = XRRGetScreenResources(display, root);
    if (res == nullptr || res->noutput < 1 || res->ncrtc < 1)
        return false;
    RRMode mode = 0;
    for (int i = 0; i < res->nmode; ++i)
        if (static_cast<int>(res->modes[i].width) == width &&
            static_cast<int>(res->modes[i].height) == height)
            mode = res->modes[i].id;
    RROutput output = res->outputs[0];
    if (mode == 0) {
        const std::string name = "kesta-" + std::to_string(width) + "x" + std::to_string(height);
        XRRModeInfo* info = XRRAllocModeInfo(name.c_str(), static_cast<int>(name.size()));
        info->width = static_cast<unsigned>(width);
        info->height = static_cast<unsigned>(height);
        info->hTotal = info->width;
        info->vTotal = info->height;
        info->dotClock = static_cast<unsigned long>(width) * static_cast<unsigned long>(height) * 60;
        mode = XRRCreateMode(display, root, info);
        XRRFreeModeInfo(info);
        XRRAddOutputMode(display, output, mode);
    }
    const int oldWidth = DisplayWidth(display, DefaultScreen(display));
    const int oldHeight = DisplayHeight(display, DefaultScreen(display));
    XGrabServer(display);
    // The screen holds the output's area at every step: larger first, smaller last.
    const int bigWidth = std::max(width, oldWidth);
    const int bigHeight = std::max(height, oldHeight);
    XRRSetScreenSize(display, root, bigWidth, bigHeight, bigWidth / 4, bigHeight / 4);
    const Status set =
        XRRSetCrtcConfig(display, res, res->crtcs[0], CurrentTime, 0, 0, mode, RR_Rotate_0, &output, 1);
    XRRSetScreenSize(display, root, width, height, width / 4, height / 4);
    XUngrabServer(display);
    XSync(display, False);
    XRRFreeScreenResources(res);
    return set == RRSetConfigSuccess;
}

// The size of kesta's frame as the server has it.
bool FrameSize(Display* display, const std::string& id, int* width, int* height)
{
    XWindowAttributes a {};
    if (XGetWindowAttributes(display, static_cast<::Window>(std::stoul(id)), &a) == 0)
        return false;
    *width = a.width;
    *height = a.height;
    return true;
}

// Waits until the frame has this size; false when kesta ends first or 20 s pass.
bool WaitFrameSize(Display* display, const std::string& id, int width, int height, Process& kesta,
                   std::string* seen)
{
    const Clock::time_point end = Clock::now() + 20s;
    int w = 0;
    int h = 0;
    while (!(FrameSize(display, id, &w, &h) && w == width && h == height)) {
        if (Clock::now() >= end || kesta.Wait(0ms)) {
            *seen = std::to_string(w) + "x" + std::to_string(h);
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// kesta's frame maximised under openbox on a screen of `screen`, brought to a new size by
// `change` (given the frame's window id): it must take the new size, draw all of it, centre the
// About box over it, and draw a window dragged into its new part, if it grew.
void FollowsTheScreen(const std::string& name, const std::string& screen, bool panel, int startWidth,
                      int startHeight,
                      const std::function<void(OwnServer&, Process& tint2, const std::string& frame)>& change,
                      int width, int height)
{
    for (const char* program : {"Xvfb", "xdotool", "openbox", panel ? "tint2" : "openbox"})
        if (!e2e::HaveProgram(program))
            GTEST_SKIP() << program << " is not installed";
    const std::string dir = Folder(name);
    OwnServer server;
    ASSERT_TRUE(server.Start(screen, dir)) << "Xvfb did not start";
    if (!panel) {
        ASSERT_TRUE(SetScreenSize(server.X(), startWidth, startHeight));
    }
    const std::vector<std::string> env {"DISPLAY=" + server.Name(),
                                        "DBUS_SESSION_BUS_ADDRESS=disabled:", "HOME=" + dir,
                                        "XDG_CONFIG_HOME=" + dir};
    Process openbox;
    ASSERT_TRUE(openbox.Start({{"openbox"}, env, {"WAYLAND_DISPLAY"}, "", dir + "/openbox.log"}));
    // The window manager is up once it has named itself on the root window.
    const Atom check = XInternAtom(server.X(), "_NET_SUPPORTING_WM_CHECK", False);
    for (const Clock::time_point end = Clock::now() + 20s;;) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(server.X(), DefaultRootWindow(server.X()), check, 0, 1, False, AnyPropertyType,
                           &type, &format, &count, &after, &data);
        if (data)
            XFree(data);
        if (count == 1)
            break;
        ASSERT_LT(Clock::now(), end) << "openbox did not start\n" << ReadText(dir + "/openbox.log");
        std::this_thread::sleep_for(20ms);
    }
    Process tint2;
    if (panel) {
        ASSERT_TRUE(tint2.Start({{"tint2"}, env, {"WAYLAND_DISPLAY"}, "", dir + "/tint2.log"}));
        // The panel is up once the work area leaves its strip out.
        const Clock::time_point end = Clock::now() + 20s;
        for (;;) {
            XSync(server.X(), False);
            Atom type = 0;
            int format = 0;
            unsigned long count = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            XGetWindowProperty(server.X(), DefaultRootWindow(server.X()),
                               XInternAtom(server.X(), "_NET_WORKAREA", False), 0, 4, False, AnyPropertyType,
                               &type, &format, &count, &after, &data);
            const long areaHeight = count == 4 ? reinterpret_cast<long*>(data)[3] : 0;
            if (data)
                XFree(data);
            if (areaHeight > 0 && areaHeight < startHeight) {
                startHeight = static_cast<int>(areaHeight);
                break;
            }
            ASSERT_LT(Clock::now(), end) << "tint2 made no panel\n" << ReadText(dir + "/tint2.log");
            std::this_thread::sleep_for(20ms);
        }
    }
    Process kesta;
    std::vector<std::string> kestaEnv = env;
    kestaEnv.insert(kestaEnv.end(), {"SDL_VIDEODRIVER=x11", "KESTA_BACKEND=x11"});
    ASSERT_TRUE(kesta.Start({{KESTA_EXE}, kestaEnv, {"WAYLAND_DISPLAY"}, "", dir + "/kesta.log"}));
    std::string missing;
    ASSERT_TRUE(WaitSpots(
        server.X(), {{startWidth / 2, startHeight / 2, e2e::kWhite}, {startWidth - 10, 9, e2e::kMenuBarFace}},
        kesta, &missing))
        << "no frame:" << missing << "\n"
        << ReadText(dir + "/kesta.log");
    const std::string frame = WindowOf(server.Name(), kesta.Pid(), dir);
    ASSERT_FALSE(frame.empty());
    std::string seen;
    ASSERT_TRUE(WaitFrameSize(server.X(), frame, startWidth, startHeight, kesta, &seen))
        << "at start " << seen;
    // No fixed size for the window manager: it may resize the frame.
    XSizeHints hints {};
    long supplied = 0;
    ASSERT_NE(XGetWMNormalHints(server.X(), static_cast<::Window>(std::stoul(frame)), &hints, &supplied), 0);
    EXPECT_FALSE((hints.flags & PMinSize) && (hints.flags & PMaxSize) && hints.min_width == hints.max_width &&
                 hints.min_height == hints.max_height)
        << "minimum = maximum = " << hints.min_width << "x" << hints.min_height;

    change(server, tint2, frame);
    ASSERT_TRUE(WaitFrameSize(server.X(), frame, width, height, kesta, &seen)) << "after the change " << seen;
    // All of the view drawn, a window in it, and that window dragged into the new part.
    ASSERT_TRUE(Xdo(server.Name(), {"key", "alt+n"}, dir));
    ASSERT_TRUE(WaitSpots(server.X(),
                          {{width - 5, height - 5, e2e::kWhite},
                           {width - 10, 9, e2e::kMenuBarFace},
                           {112, 134 + kBar, e2e::kClient1}},
                          kesta, &missing))
        << "not all drawn:" << missing;
    // The About box centred over the frame, not kept inside the work area the program started on.
    ASSERT_TRUE(Xdo(server.Name(), {"key", "alt+a"}, dir));
    ASSERT_TRUE(WaitSpots(server.X(), {{width / 2, height / 2, e2e::kMenuBarFace}}, kesta, &missing))
        << "no About box in the middle of the frame:" << missing;
    ASSERT_TRUE(Xdo(server.Name(), {"key", "Escape"}, dir));
    ASSERT_TRUE(WaitSpots(server.X(), {{width / 2, height / 2, e2e::kWhite}}, kesta, &missing))
        << "the About box stays:" << missing;
    if (width <= startWidth && height <= startHeight) {
        ExpectEndsBySignal(
            kesta.Pid(), [&] { return kesta.Wait(20s); }, SIGTERM, dir + "/kesta.log");
        return;
    }
    const int dx = width - 250 - 110;
    // The window's last client row ends up 10 pixels above the frame's bottom.
    const int dy = height - 110 - kBar - 169 - 10;
    const int farX = 110 + dx + 100;
    const int farY = 110 + kBar + dy + 169;
    ASSERT_TRUE(farX >= startWidth || farY >= startHeight) << "the window would stay in the old part";
    ASSERT_TRUE(
        Xdo(server.Name(),
            {"mousemove", "162", std::to_string(122 + kBar), "mousedown", "1", "mousemove", "200", "200",
             "mousemove", std::to_string(162 + dx), std::to_string(122 + kBar + dy), "mouseup", "1"},
            dir));
    ASSERT_TRUE(WaitSpots(server.X(),
                          {{112 + dx, 134 + kBar + dy, e2e::kClient1},
                           {farX, farY, e2e::kClient1},
                           {112, 134 + kBar, e2e::kWhite}},
                          kesta, &missing))
        << "the window dragged into the new part is not drawn there:" << missing;
    ExpectEndsBySignal(
        kesta.Pid(), [&] { return kesta.Wait(20s); }, SIGTERM, dir + "/kesta.log");
}

void PanelGoesAway()
{
    FollowsTheScreen(
        "panel-goes-away", "1024x768x24", true, 1024, 768,
        [](OwnServer&, Process& tint2, const std::string&) {
            kill(tint2.Pid(), SIGTERM);
            tint2.Wait(20s);
        },
        1024, 768);
}

void ScreenGrows()
{
    FollowsTheScreen(
        "screen-grows", "1600x1200x24", false, 800, 600,
        [](OwnServer& server, Process&, const std::string&) {
            ASSERT_TRUE(SetScreenSize(server.X(), 1600, 1200));
        },
        1600, 1200);
}

// The window manager may unmaximise the frame and give it another size.
void UnmaximisedAndResized()
{
    FollowsTheScreen(
        "unmaximised", "1024x768x24", false, 1024, 768,
        [](OwnServer& server, Process&, const std::string& frame) {
            Display* d = server.X();
            const ::Window w = static_cast<::Window>(std::stoul(frame));
            XEvent e {};
            e.xclient.type = ClientMessage;
            e.xclient.window = w;
            e.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
            e.xclient.format = 32;
            e.xclient.data.l[0] = 0; // remove
            e.xclient.data.l[1] = static_cast<long>(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False));
            e.xclient.data.l[2] = static_cast<long>(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
            e.xclient.data.l[3] = 1;
            XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
            XResizeWindow(d, w, 700, 500);
            XSync(d, False);
        },
        700, 500);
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
    {"NoDisplay", NoDisplaySaysWhichItTried},
    {"EightBitScreen", EightBitScreen},
    {"BackBufferBeyondMemory", BackBufferBeyondTheMemoryLimit},
    {"ReplayScreenBeyondMemory", ReplayScreenBeyondTheMemoryLimit},
    {"ReplayBackBufferBeyondMemory", ReplayBackBufferBeyondTheMemoryLimit},
    {"ReplayDevZero", ReplayEndlessZeros},
    {"ReplayEndlessPipe", ReplayEndlessPipe},
    {"FullDisk", FullDiskKeepsTheOldImage},
    {"NoSessionBus", ExitWithoutASessionBus},
    {"NoFont", NoFontAtAll},
    {"ServerKilledIdle", [] { DisplayLost(Moment::Idle, true); }},
    {"ServerKilledMidDrag", [] { DisplayLost(Moment::Drag, true); }},
    {"ServerKilledMidResize", [] { DisplayLost(Moment::Resize, true); }},
    {"ServerKilledAboutBox", [] { DisplayLost(Moment::AboutBox, true); }},
    {"FrameDestroyedIdle", [] { DisplayLost(Moment::Idle, false); }},
    {"FrameDestroyedMidDrag", [] { DisplayLost(Moment::Drag, false); }},
    {"FrameDestroyedMidResize", [] { DisplayLost(Moment::Resize, false); }},
    {"FrameDestroyedAboutBox", [] { DisplayLost(Moment::AboutBox, false); }},
    {"StoppedServerSIGTERM", [] { StoppedServerThenSIGTERM(Moment::Idle); }},
    {"StoppedServerMidDragSIGTERM", [] { StoppedServerThenSIGTERM(Moment::Drag); }},
    {"ClosedStreams", [] { ClosedStreams(true); }},
    {"ClosedStreamsNoFont", [] { ClosedStreams(false); }},
    {"ClosedStreamsEightBit", ClosedStreamsOnAnEightBitScreen},
    {"FrameBeyondAnySurface", FrameBeyondAnySurface},
    {"PanelGoesAwayUnderOpenbox", PanelGoesAway},
    {"ScreenGrowsUnderOpenbox", ScreenGrows},
    {"UnmaximisedUnderOpenbox", UnmaximisedAndResized},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Failure : public ::testing::TestWithParam<Case> {};

TEST_P(Failure, IsMetAsItShouldBe) { GetParam().run(); }

INSTANTIATE_TEST_SUITE_P(Table, Failure, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             return std::string(param.param.name);
                         });

} // namespace

/*
 * Runs child processes by fork and exec, and uses them to give a test its own Xvfb, programs and
 * xdotool input on it, and pictures read back from its root window. XSession::Start must succeed
 * before the pictures and the launches: it sets the display name that each launched program gets
 * as DISPLAY and opens the Xlib connection that Grab reads through. Child tracks one process by
 * its pid and reaps it inside Running, on which Wait and Kill both build. WaitFor repeats Grab
 * until a predicate accepts the picture or time runs out.
 */
#include "tests/e2e/XSession.h"

#include "tools/ImageFile.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

using namespace kesta;

namespace e2e {

using Clock = std::chrono::steady_clock;

// Only the low 24 bits are printed, so 0x000080 gives "RGB(0, 0, 128)", and the 0xFFFFFFFF that At
// returns outside the picture reads like white.
std::string RgbText(Rgb c)
{
    char text[32];
    std::snprintf(text, sizeof text, "RGB(%u, %u, %u)", (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
    return text;
}

Rgb Shot::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0xFFFFFFFFu;
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
}

bool Shot::SavePng(const std::string& path) const
{
    std::string reason;
    return WriteImageFile(path, width, height, pixels, &reason);
}

Child::~Child() { Kill(); }

bool Child::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  const std::string& logPath, int keepFd)
{
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        // The child must not outlive a test process that crashes.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died between fork and prctl, the death signal would never come, so the
        // child compares its parent with the pid taken before the fork.
        if (getppid() != parent)
            _exit(126);
        int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (log >= 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
        }
        int devnull = open("/dev/null", O_RDONLY);
        if (devnull >= 0)
            dup2(devnull, STDIN_FILENO);
        // The log stays open as descriptors 1 and 2. Closing the rest keeps the test's own pipes
        // and sockets out of the program; keepFd is the one passed on purpose.
        for (int fd = 3; fd < 256; ++fd)
            if (fd != keepFd)
                close(fd);
        // putenv keeps the pointer instead of copying, which works because the child's copy of env
        // lives until exec. Later entries replace earlier ones of the same name.
        for (const std::string& entry : env)
            putenv(const_cast<char*>(entry.c_str()));
        std::vector<char*> args;
        args.reserve(argv.size() + 1);
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        std::fprintf(stderr, "cannot run %s: %s\n", args[0], std::strerror(errno));
        // Start has already returned true in the parent, so a program that cannot be run shows up
        // there as status 127 from Wait, with the reason in the log.
        _exit(127);
    }
    m_pid = pid;
    m_reaped = false;
    return true;
}

bool Child::Running()
{
    // After reaping, the system may give the pid to another process, so it must not be waited for
    // or signalled again.
    if (m_pid < 0 || m_reaped)
        return false;
    int status = 0;
    pid_t r = waitpid(m_pid, &status, WNOHANG);
    if (r == m_pid) {
        m_reaped = true;
        m_status = status;
        return false;
    }
    return r == 0;
}

std::optional<int> Child::Wait(std::chrono::milliseconds timeout)
{
    Clock::time_point end = Clock::now() + timeout;
    while (Running()) {
        if (Clock::now() >= end)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A child that was never started gives the same empty result as a timeout.
    if (m_pid < 0)
        return std::nullopt;
    return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1;
}

void Child::Kill()
{
    if (!Running())
        return;
    kill(m_pid, SIGTERM);
    // SIGTERM gets two seconds to work before SIGKILL. Both waits also reap the child, so no
    // zombie is left.
    if (!Wait(std::chrono::milliseconds(2000))) {
        kill(m_pid, SIGKILL);
        Wait(std::chrono::milliseconds(2000));
    }
}

bool HaveProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return true;
        // For "/a:/b" start goes 0, 3, 6; the last is past the length 5 and ends the loop.
        start = end + 1;
    }
    return false;
}

XSession::~XSession()
{
    // The connection closes while the server still lives; Xlib's default handler for a lost
    // connection would end the test process.
    if (m_display)
        XCloseDisplay(m_display);
    m_server.Kill();
}

bool XSession::Start(int width, int height, const std::string& logDir, int depth)
{
    m_logDir = logDir;
    int fds[2];
    if (pipe(fds) != 0) {
        m_error = "pipe failed";
        return false;
    }
    // Xvfb picks a free display number itself and writes it to this pipe once it listens. No
    // backing store: what a window uncovers is what its program paints again.
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
    bool started = m_server.Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                                   "-nolisten", "tcp", "-noreset", "-bs"},
                                  {}, logDir + "/xvfb.log", fds[1]);
    // With this copy closed, Xvfb holds the only write end, so its early death ends the read below
    // at once instead of after 20 seconds.
    close(fds[1]);
    if (!started) {
        close(fds[0]);
        m_error = "cannot fork Xvfb";
        return false;
    }
    std::string number;
    Clock::time_point end = Clock::now() + std::chrono::seconds(20);
    while (number.find('\n') == std::string::npos && Clock::now() < end) {
        pollfd p {fds[0], POLLIN, 0};
        // Short polls let the loop check its deadline; a timeout or an interrupted poll just tries
        // again.
        if (poll(&p, 1, 100) <= 0)
            continue;
        char buf[16];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        // The number may arrive in pieces, and only the newline proves it is complete.
        number.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        m_error = "Xvfb did not start; see " + logDir + "/xvfb.log";
        return false;
    }
    m_displayName = ":" + number.substr(0, number.find('\n'));
    m_display = XOpenDisplay(m_displayName.c_str());
    if (!m_display) {
        m_error = "cannot connect to Xvfb on " + m_displayName;
        return false;
    }
    return true;
}

namespace {

// One channel of a pixel, by its mask, scaled to 8 bits.
unsigned Channel(unsigned long pixel, unsigned long mask)
{
    // The shift loop below would never end on an empty mask.
    if (mask == 0)
        return 0;
    while (!(mask & 1ul)) {
        mask >>= 1;
        pixel >>= 1;
    }
    unsigned long value = pixel & mask;
    // Adding half the mask rounds to nearest: in a 5-bit channel, 31 becomes 255 and 16 becomes
    // (4080 + 15) / 31 = 132.
    return static_cast<unsigned>((value * 255 + mask / 2) / mask);
}

// A pixel of any true-colour visual as 0x00RRGGBB.
Rgb ToRgb(unsigned long pixel, const XImage* image)
{
    return MakeRgb(static_cast<int>(Channel(pixel, image->red_mask)),
                   static_cast<int>(Channel(pixel, image->green_mask)),
                   static_cast<int>(Channel(pixel, image->blue_mask)));
}

} // namespace

Shot XSession::Grab()
{
    Shot shot;
    Window root = DefaultRootWindow(m_display);
    XWindowAttributes attrs;
    XGetWindowAttributes(m_display, root, &attrs);
    XImage* image = XGetImage(m_display, root, 0, 0, static_cast<unsigned>(attrs.width),
                              static_cast<unsigned>(attrs.height), AllPlanes, ZPixmap);
    // The empty Shot has no size, so At answers 0xFFFFFFFF for every point.
    if (!image)
        return shot;
    shot.width = attrs.width;
    shot.height = attrs.height;
    shot.pixels.resize(static_cast<size_t>(shot.width) * static_cast<size_t>(shot.height));
    for (int y = 0; y < shot.height; ++y) {
        Rgb* row = &shot.pixels[static_cast<size_t>(y) * static_cast<size_t>(shot.width)];
        if (image->bits_per_pixel == 32 && image->byte_order == LSBFirst) {
            // The server's 24-bit visual in 32-bit words: copy whole rows.
            std::memcpy(row,
                        image->data + static_cast<size_t>(y) * static_cast<size_t>(image->bytes_per_line),
                        static_cast<size_t>(shot.width) * sizeof(Rgb));
            // The top byte is padding; cleared, pixels compare equal to MakeRgb values and cannot
            // match At's outside value.
            for (int x = 0; x < shot.width; ++x)
                row[x] &= 0xFFFFFFu;
        } else {
            for (int x = 0; x < shot.width; ++x)
                row[x] = ToRgb(static_cast<unsigned long>(XGetPixel(image, x, y)), image);
        }
    }
    XDestroyImage(image);
    return shot;
}

bool XSession::WaitFor(const std::function<bool(const Shot&)>& pred, std::chrono::milliseconds timeout,
                       Shot* last)
{
    Clock::time_point end = Clock::now() + timeout;
    for (;;) {
        Shot shot = Grab();
        bool ok = pred(shot);
        // The deadline is checked after the predicate, so even a zero timeout tests one picture,
        // and *last is the very picture that was judged.
        if (ok || Clock::now() >= end) {
            if (last)
                *last = std::move(shot);
            return ok;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool XSession::Xdotool(const std::vector<std::string>& args)
{
    std::vector<std::string> argv {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    Child tool;
    if (!tool.Start(argv, {"DISPLAY=" + m_displayName}, m_logDir + "/xdotool.log"))
        return false;
    // On a timeout the result is false, and the local Child kills xdotool on return.
    std::optional<int> status = tool.Wait(std::chrono::seconds(10));
    return status && *status == 0;
}

bool XSession::Launch(Child& child, const std::vector<std::string>& argv, const std::string& logPath,
                      const std::vector<std::string>& env)
{
    // Without a session bus SDL's start leaks inside libdbus, which the sanitizer build reports.
    // X11 even where the tests run inside a Wayland session.
    std::vector<std::string> all = {"DISPLAY=" + m_displayName,
                                    "DBUS_SESSION_BUS_ADDRESS=disabled:", "SDL_VIDEODRIVER=x11",
                                    "KESTA_BACKEND=x11"};
    // The caller's entries come last so that they win: "KESTA_BACKEND=wayland" in env overrides
    // the default above.
    all.insert(all.end(), env.begin(), env.end());
    return child.Start(argv, all, logPath);
}

bool XSession::SetResources(const std::string& text)
{
    if (m_display == nullptr)
        return false;
    const Atom property = XInternAtom(m_display, "RESOURCE_MANAGER", False);
    XChangeProperty(m_display, DefaultRootWindow(m_display), property, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    // The round trip ensures the server has handled the change before a program launched next can
    // read it.
    XSync(m_display, False);
    return true;
}

} // namespace e2e

#pragma once
// End-to-end test support: a private Xvfb server, the real kesta program on it, real input
// through xdotool and screenshots read back from the server. Every process started here is
// killed when its owner is destroyed, and dies with the test process if that crashes.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay; // NOLINT(bugprone-reserved-identifier): Xlib's own name for Display

namespace e2e {

// 0x00RRGGBB, as the X server stores a 24-bit pixel.
using Rgb = std::uint32_t;
constexpr Rgb MakeRgb(int r, int g, int b)
{
    return (static_cast<Rgb>(r) << 16) | (static_cast<Rgb>(g) << 8) | static_cast<Rgb>(b);
}
std::string RgbText(Rgb c);

// One picture of the whole screen.
struct Shot {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;
    // A pixel, or 0xFFFFFFFF outside the picture (never a real 24-bit colour).
    Rgb At(int x, int y) const;
    bool SavePng(const std::string& path) const;
};

// A program started with fork and exec, killed on destruction unless it has exited.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child();

    // Starts argv[0] (looked up in PATH) with extra environment entries "NAME=value";
    // stdout and stderr go to logPath. False if fork fails.
    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const std::string& logPath, int keepFd = -1);
    bool Running();
    // The exit status once the program has ended within the timeout; -1 for a signal.
    std::optional<int> Wait(std::chrono::milliseconds timeout);
    void Kill();
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    bool m_reaped = false;
    int m_status = 0;
};

// Looks a program up in PATH.
bool HaveProgram(const std::string& name);

class XSession {
public:
    XSession() = default;
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;
    ~XSession();

    // Starts Xvfb on a free display number and connects to it. On failure Error() says why.
    // depth is the screen's bits per pixel: 24, or 16 for a display whose pixels are not 32-bit
    // words; screenshots come as 0x00RRGGBB either way.
    bool Start(int width, int height, const std::string& logDir, int depth = 24);
    const std::string& Error() const { return m_error; }
    const std::string& DisplayName() const { return m_displayName; }

    Shot Grab();
    // Polls screenshots until the predicate holds; the last picture is left in *last.
    bool WaitFor(const std::function<bool(const Shot&)>& pred, std::chrono::milliseconds timeout,
                 Shot* last = nullptr);

    // Runs xdotool with these arguments on this display and waits for it to finish.
    bool Xdotool(const std::vector<std::string>& args);

    // Starts a program on this display, with the environment the tests need and `env`'s
    // "NAME=value" entries.
    bool Launch(Child& child, const std::vector<std::string>& argv, const std::string& logPath,
                const std::vector<std::string>& env = {});
    // Sets the server's resource database (what xrdb -load does), e.g. "Xft.dpi:\t192\n".
    bool SetResources(const std::string& text);

private:
    Child m_server;
    _XDisplay* m_display = nullptr;
    std::string m_displayName;
    std::string m_error;
    std::string m_logDir;
};

} // namespace e2e

#pragma once
// The real kesta on a real Wayland compositor of the test's own, with the private runtime folder
// (XDG_RUNTIME_DIR) and socket that only this test uses:
// - weston with its X11 backend inside a private Xvfb: the X screen shows weston's output, so
//   screenshots and input (keys and the pointer, through xdotool) go through the X server;
// - sway, headless with its software renderer: screenshots through grim, keys through wtype (a
//   virtual keyboard; the headless seat has no pointer). sway refuses to run as root, so a root
//   test runs it and kesta as the unprivileged user `nobody`.
// Coordinates are the screen's (the compositor's output) unless they say otherwise.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/XSession.h"

namespace e2e {

// WestonHeadless: weston on its headless backend (pixman), for clients that need no input;
// screenshots through weston-screenshooter.
enum class Compositor { Weston, Sway, WestonHeadless };
const char* CompositorName(Compositor c);
// How GoogleTest names a compositor parameter.
inline void PrintTo(Compositor c, std::ostream* os) { *os << CompositorName(c); }

class WaylandSession {
public:
    WaylandSession() = default;
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;
    ~WaylandSession();

    // Empty when the compositor and its tools are installed; otherwise what is missing.
    static std::string Missing(Compositor c);

    // The headless weston's output scale (before Start; 1 unless set).
    void SetScale(int scale) { m_scale = scale; }
    // The headless weston's shell plugin (before Start; weston's desktop shell unless set).
    void SetShell(const std::string& shell) { m_shell = shell; }
    // Starts the compositor with one output of this size and waits until a client can connect.
    // weston shows its panel along the top when `panel` is set. Logs go to `folder`.
    bool Start(Compositor c, int width, int height, const std::string& folder, bool panel = false);
    const std::string& Error() const { return m_error; }
    Compositor Kind() const { return m_kind; }

    // Starts kesta (or any program) as a client of the compositor, on its Wayland driver, with
    // extra environment entries "NAME=value".
    bool Launch(Child& child, const std::vector<std::string>& argv, const std::string& logPath,
                const std::vector<std::string>& extraEnv = {});

    // What a client of the compositor needs in its environment: "NAME=value" entries.
    std::vector<std::string> ClientEnvironment() const { return ClientEnv(); }

    Shot Grab();
    // Polls screenshots until the predicate holds; the last picture is left in *last.
    bool WaitFor(const std::function<bool(const Shot&)>& pred, std::chrono::milliseconds timeout,
                 Shot* last = nullptr);

    // Keys in xdotool's spelling: "alt+n", "Escape".
    bool Key(const std::string& keys);
    // Keys held down and let go (xdotool's spelling) on weston; on sway one chord held for the
    // given time (wtype's virtual keyboard can only play a script).
    bool KeyDown(const std::string& keys);
    bool KeyUp(const std::string& keys);
    bool HoldKeys(const std::string& keys, std::chrono::milliseconds held);
    // sway: types the keys, then keeps its virtual keyboard for the given time (sway takes the
    // keyboard focus away with it); `tool` is the typing program, not waited for.
    bool KeysThenStay(Child& tool, const std::string& keys, std::chrono::milliseconds stay);
    // sway's tree of windows as swaymsg prints it (JSON); empty on weston or on failure.
    std::string SwayTree();
    // Runs swaymsg with these arguments (sway only); its output in *out when given.
    bool Swaymsg(const std::vector<std::string>& args, std::string* out = nullptr);
    // Kills the compositor (SIGKILL), as a crash would end it, and waits for its end.
    void KillCompositor();
    // The Wayland display's name, as a client sees it (WAYLAND_DISPLAY).
    const std::string& Socket() const { return m_socket; }
    // The pointer (weston only).
    bool MoveTo(int x, int y);
    bool Press();
    bool Release();
    // `count` clicks of the left button 80 ms apart, where the pointer is (weston only).
    bool Clicks(int count);

private:
    bool Run(const std::vector<std::string>& argv, const std::string& log, std::chrono::milliseconds timeout);
    // The command line that runs argv as the compositor's user.
    std::vector<std::string> AsUser(const std::vector<std::string>& argv) const;
    std::vector<std::string> ClientEnv() const;

    Compositor m_kind = Compositor::Weston;
    XSession m_x; // weston's X server
    Child m_compositor;
    std::string m_folder;
    std::string m_runtime; // the private XDG_RUNTIME_DIR
    std::string m_socket;  // WAYLAND_DISPLAY, inside it
    std::string m_error;
    bool m_dropRoot = false;
    int m_shots = 0;
    int m_scale = 1;
    std::string m_shell;
};

} // namespace e2e

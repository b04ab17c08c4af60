#pragma once
// The real kesta on its own Xvfb server, with the geometry a user sees: the frame covers the
// screen, its client area starts below the menu bar, and the emulated desktop draws in the
// frame's client coordinates. Probes and input below take those coordinates unless they say
// "screen".

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/Metrics.h"
#include "tests/e2e/XSession.h"

namespace e2e {

using namespace std::chrono_literals;

// A pixel that the screen must show: frame-client coordinates and the exact colour.
struct Probe {
    int x;
    int y;
    Rgb color;
};

// How kesta is started: its extra environment ("NAME=value"), the X resources set before, and
// the scale it is expected to choose. With a scale above 1 the probes, input and MenuBarHeight
// below stay in desktop pixels: a probe checks the whole S x S block of screen pixels, and the
// pointer goes to the middle of the desktop pixel.
struct KestaStart {
    std::vector<std::string> env;
    std::vector<std::string> args;
    std::string xResources;
    int scale = 1;
};

class KestaSession {
public:
    // Starts Xvfb with a screen of this size and kesta on it (with `args`), and waits until the
    // frame shows. Logs and screenshots go to a folder named after the test.
    bool Start(int width, int height, const std::string& name, const std::vector<std::string>& args = {});
    // The same with an environment, X resources and a scale (KestaStart).
    bool StartWith(int width, int height, const std::string& name, const KestaStart& how);
    int Scale() const { return m_scale; }
    const std::string& Error() const { return m_error; }

    XSession& X() { return m_x; }
    Child& Program() { return m_kesta; }
    int MenuBarHeight() const { return m_menuBar; }

    // Waits until the screen satisfies the predicate, or kesta ends, or the time is up; on
    // failure Error() says which and the last screenshot is saved as <label>.png.
    bool WaitScreen(const std::function<bool(const Shot&)>& pred, const std::string& label,
                    std::chrono::milliseconds timeout = 10s, Shot* last = nullptr);
    // Waits until every probe shows its colour; on timeout Error() lists the pixels that differ
    // and the last screenshot is saved as <label>.png in the test's folder.
    bool WaitProbes(const std::vector<Probe>& probes, const std::string& label,
                    std::chrono::milliseconds timeout = 10s);
    Shot Grab() { return m_x.Grab(); }
    void Save(const Shot& shot, const std::string& label) const;
    std::string Folder() const { return m_folder; }

    // Real input through xdotool.
    bool Key(const std::string& keys); // e.g. "alt+n", "Escape"
    bool MoveTo(int x, int y);         // frame-client coordinates
    bool Press(int x, int y);          // move there, press the left button
    bool Release();
    bool Click(int x, int y);

private:
    XSession m_x;
    Child m_kesta;
    std::string m_folder;
    std::string m_error;
    int m_menuBar = 0;
    int m_scale = 1;
};

// The emulated window at frame-client (x, y) as the desktop paints an expanded window of width
// w with a client area h high under its 22-pixel title bar: frame, title colour, client colour.
std::vector<Probe> WindowProbes(int x, int y, Rgb title, Rgb client, int w = 200, int h = 150);
// The same window collapsed to its title bar.
std::vector<Probe> CollapsedProbes(int x, int y, Rgb title, int w = 200);

inline constexpr Rgb kWhite = MakeRgb(255, 255, 255);
inline constexpr Rgb kBlack = MakeRgb(0, 0, 0);
inline constexpr Rgb kActiveTitle = MakeRgb(100, 100, 100);
inline constexpr Rgb kInactiveTitle = MakeRgb(200, 200, 200);
// The client colours of the first three windows of every run.
inline constexpr Rgb kClient1 = MakeRgb(190, 35, 41);
inline constexpr Rgb kClient2 = MakeRgb(108, 225, 132);
inline constexpr Rgb kClient3 = MakeRgb(82, 174, 214);
inline constexpr Rgb kClient4 = MakeRgb(241, 73, 144);
inline constexpr Rgb kClient5 = MakeRgb(233, 187, 241);

} // namespace e2e

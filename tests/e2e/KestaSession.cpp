#include "tests/e2e/KestaSession.h"

#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

namespace e2e {

bool KestaSession::Start(int width, int height, const std::string& name, const std::vector<std::string>& args)
{
    KestaStart how;
    how.args = args;
    return StartWith(width, height, name, how);
}

bool KestaSession::StartWith(int width, int height, const std::string& name, const KestaStart& how)
{
    m_scale = how.scale;
    m_folder = std::string(KESTA_E2E_OUT) + "/" + name;
    mkdir(m_folder.c_str(), 0755);
    // Logs and pictures of an earlier run would only mislead.
    for (const char* old : {"kesta.log", "xvfb.log", "xdotool.log"})
        unlink((m_folder + "/" + old).c_str());
    m_menuBar = kMenuBarHeight;
    if (!m_x.Start(width, height, m_folder)) {
        m_error = m_x.Error();
        return false;
    }
    if (!how.xResources.empty() && !m_x.SetResources(how.xResources)) {
        m_error = "cannot set the X resources";
        return false;
    }
    std::vector<std::string> argv = {KESTA_EXE};
    argv.insert(argv.end(), how.args.begin(), how.args.end());
    if (!m_x.Launch(m_kesta, argv, m_folder + "/kesta.log", how.env)) {
        m_error = "cannot start " KESTA_EXE;
        return false;
    }
    // The frame is up once the view's background shows in the middle of the screen and the menu
    // bar across the top.
    int cx = width / m_scale / 2;
    int cy = height / m_scale / 2 - m_menuBar;
    return WaitProbes({{cx, cy, kViewBackground}, {width / m_scale - 10, -m_menuBar / 2, kMenuBarFace}},
                      "start", 20s);
}

void KestaSession::Save(const Shot& shot, const std::string& label) const
{
    shot.SavePng(m_folder + "/" + label + ".png");
}

bool KestaSession::WaitScreen(const std::function<bool(const Shot&)>& pred, const std::string& label,
                              std::chrono::milliseconds timeout, Shot* last)
{
    // A program that has ended will not change the screen any more.
    bool ended = false;
    auto done = [&](const Shot& shot) {
        ended = !m_kesta.Running();
        return ended || pred(shot);
    };
    Shot shot;
    bool ok = m_x.WaitFor(done, timeout, &shot) && pred(shot);
    if (!ok) {
        m_error = label + ": within " + std::to_string(timeout.count()) + " ms the screen did not show it";
        if (ended)
            m_error += "; kesta has ended, see " + m_folder + "/kesta.log";
        m_error += "; screenshot " + m_folder + "/" + label + ".png";
        Save(shot, label);
    }
    if (last)
        *last = std::move(shot);
    return ok;
}

bool KestaSession::WaitProbes(const std::vector<Probe>& probes, const std::string& label,
                              std::chrono::milliseconds timeout)
{
    // A probe's colour fills its whole block of screen pixels.
    auto seenAt = [&](const Shot& shot, const Probe& p) {
        const Rgb first = shot.At(p.x * m_scale, (p.y + m_menuBar) * m_scale);
        for (int by = 0; by < m_scale; ++by)
            for (int bx = 0; bx < m_scale; ++bx) {
                const Rgb c = shot.At(p.x * m_scale + bx, (p.y + m_menuBar) * m_scale + by);
                if (c != first)
                    return c == p.color ? first : c;
            }
        return first;
    };
    auto matches = [&](const Shot& shot) {
        for (const Probe& p : probes)
            if (seenAt(shot, p) != p.color)
                return false;
        return true;
    };
    Shot last;
    if (WaitScreen(matches, label, timeout, &last))
        return true;
    std::ostringstream why;
    why << m_error << "; differing pixels (frame-client x, y):";
    for (const Probe& p : probes) {
        Rgb seen = seenAt(last, p);
        if (seen != p.color)
            why << " (" << p.x << ", " << p.y << ") is " << RgbText(seen) << " not " << RgbText(p.color)
                << ";";
    }
    m_error = why.str();
    return false;
}

bool KestaSession::Key(const std::string& keys) { return m_x.Xdotool({"key", keys}); }

bool KestaSession::MoveTo(int x, int y)
{
    const int half = m_scale / 2;
    return m_x.Xdotool(
        {"mousemove", std::to_string(x * m_scale + half), std::to_string((y + m_menuBar) * m_scale + half)});
}

bool KestaSession::Press(int x, int y) { return MoveTo(x, y) && m_x.Xdotool({"mousedown", "1"}); }

bool KestaSession::Release() { return m_x.Xdotool({"mouseup", "1"}); }

bool KestaSession::Click(int x, int y) { return Press(x, y) && Release(); }

std::vector<Probe> WindowProbes(int x, int y, Rgb title, Rgb client, int w, int h)
{
    return {
        {x, y, kBlack},                  // top-left corner of the title frame
        {x + 2, y + 2, title},           // first pixel of the title fill
        {x + 1, y + 2, kBlack},          // the frame left of it
        {x + w / 2, y + 19, title},      // last row of the title fill
        {x + w / 2, y + 20, kBlack},     // the frame rows between title and client
        {x + 2, y + 24, client},         // first pixel of the client fill
        {x + w - 3, y + h + 19, kBlack}, // inside the resize grip
        {x + w / 2, y + h + 19, client}, // last row of the client fill
        {x + w - 1, y + h + 21, kBlack}, // bottom-right pixel of the window
        {x + w - 11, y + 10, kBlack},    // the close button
    };
}

std::vector<Probe> CollapsedProbes(int x, int y, Rgb title, int w)
{
    return {
        {x, y, kBlack},
        {x + 2, y + 2, title},
        {x + w / 2, y + 19, title},
        {x + w - 1, y + 21, kBlack}, // the title frame's last row ends the window
        {x + w - 11, y + 10, kBlack},
    };
}

} // namespace e2e

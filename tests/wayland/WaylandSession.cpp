#include "tests/wayland/WaylandSession.h"

#include <png.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace e2e {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const char* CompositorName(Compositor c)
{
    switch (c) {
    case Compositor::Weston: return "weston";
    case Compositor::Sway: return "sway";
    default: return "weston_headless";
    }
}

namespace {

// Bounded waits on what the file system shows: a socket of the compositor, a screenshot.
bool WaitForFile(const std::function<bool()>& there, Child& owner, std::chrono::milliseconds timeout)
{
    Clock::time_point end = Clock::now() + timeout;
    while (Clock::now() < end) {
        if (there())
            return true;
        if (!owner.Running())
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return there();
}

// A binary PPM (P6, 8 bits a channel) as grim writes it; an empty picture if it is not one.
Shot ReadPpm(const std::string& path)
{
    Shot shot;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxval = 0;
    if (!(in >> magic >> width >> height >> maxval) || magic != "P6" || maxval != 255 || width <= 0 ||
        height <= 0 || width > 16384 || height > 16384)
        return shot;
    in.get(); // the one white-space byte before the pixels
    std::vector<unsigned char> bytes(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return shot;
    shot.width = width;
    shot.height = height;
    shot.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t i = 0; i < shot.pixels.size(); ++i)
        shot.pixels[i] = MakeRgb(bytes[i * 3], bytes[i * 3 + 1], bytes[i * 3 + 2]);
    return shot;
}

// A PNG as weston-screenshooter writes it; an empty picture if it cannot be read.
Shot ReadPng(const std::string& path)
{
    Shot shot;
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return shot;
    // weston writes the output's X byte as alpha (0 where a client's pixels are 0x00RRGGBB): it
    // is read and left out, not composed over black.
    image.format = PNG_FORMAT_RGBA;
    if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
        png_image_free(&image);
        return shot;
    }
    std::vector<unsigned char> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr))
        return shot;
    shot.width = static_cast<int>(image.width);
    shot.height = static_cast<int>(image.height);
    shot.pixels.resize(static_cast<size_t>(shot.width) * static_cast<size_t>(shot.height));
    for (size_t i = 0; i < shot.pixels.size(); ++i)
        shot.pixels[i] = MakeRgb(bytes[i * 4], bytes[i * 4 + 1], bytes[i * 4 + 2]);
    return shot;
}

// A pixel of light text: every channel above 180.
bool Light(Rgb c) { return ((c >> 16) & 0xFF) > 180 && ((c >> 8) & 0xFF) > 180 && (c & 0xFF) > 180; }

// "alt+n" as wtype arguments: modifiers down, the key, modifiers up.
std::vector<std::string> WtypeArgs(const std::string& keys)
{
    std::vector<std::string> parts;
    std::stringstream in(keys);
    for (std::string part; std::getline(in, part, '+');)
        parts.push_back(part);
    // The lead-in lets SDL take the new keyboard's keymap before the first key arrives.
    std::vector<std::string> args {"wtype", "-s", "300"};
    for (size_t i = 0; i + 1 < parts.size(); ++i)
        args.insert(args.end(), {"-M", parts[i]});
    if (!parts.empty())
        args.insert(args.end(), {"-k", parts.back()});
    for (size_t i = 0; i + 1 < parts.size(); ++i)
        args.insert(args.end(), {"-m", parts[i]});
    return args;
}

} // namespace

std::string WaylandSession::Missing(Compositor c)
{
    std::vector<std::string> tools = c == Compositor::Weston
        ? std::vector<std::string> {"Xvfb", "weston", "xdotool"}
        : c == Compositor::Sway ? std::vector<std::string> {"sway", "grim", "wtype", "swaymsg", "setpriv"}
                                : std::vector<std::string> {"weston", "weston-screenshooter", "sh"};
    std::string missing;
    for (const std::string& tool : tools)
        if (!HaveProgram(tool))
            missing += (missing.empty() ? "" : ", ") + tool;
    return missing;
}

WaylandSession::~WaylandSession()
{
    m_compositor.Kill();
    if (!m_runtime.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_runtime, ignored);
    }
}

std::vector<std::string> WaylandSession::AsUser(const std::vector<std::string>& argv) const
{
    if (!m_dropRoot)
        return argv;
    const passwd* nobody = getpwnam("nobody");
    std::vector<std::string> out {"setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
                                  "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups", "--"};
    out.insert(out.end(), argv.begin(), argv.end());
    return out;
}

std::vector<std::string> WaylandSession::ClientEnv() const
{
    std::vector<std::string> env {"XDG_RUNTIME_DIR=" + m_runtime, "WAYLAND_DISPLAY=" + m_socket};
    if (m_dropRoot)
        env.push_back("HOME=" + m_runtime);
    return env;
}

bool WaylandSession::Start(Compositor c, int width, int height, const std::string& folder, bool panel)
{
    m_kind = c;
    m_folder = folder;
    std::string runtime = "/tmp/kesta-wayland-XXXXXX";
    if (!mkdtemp(runtime.data())) {
        m_error = "mkdtemp failed";
        return false;
    }
    m_runtime = runtime;
    if (c == Compositor::WestonHeadless) {
        const std::string ini = folder + "/weston.ini";
        std::ofstream(ini)
            << "[core]\nidle-time=0\n[shell]\nlocking=false\npanel-position=none\n"
               "animation=none\nstartup-animation=none\nclose-animation=none\nfocus-animation=none\n";
        m_socket = "kesta-weston";
        // --debug lets weston-screenshooter take pictures.
        std::vector<std::string> argv {"weston",
                                       "--backend=headless-backend.so",
                                       "--use-pixman",
                                       "--debug",
                                       "--socket=" + m_socket,
                                       "--config=" + ini,
                                       "--width=" + std::to_string(width),
                                       "--height=" + std::to_string(height),
                                       "--scale=" + std::to_string(m_scale)};
        if (!m_shell.empty())
            argv.push_back("--shell=" + m_shell);
        if (!m_compositor.Start(argv, {"XDG_RUNTIME_DIR=" + m_runtime}, folder + "/weston.log")) {
            m_error = "cannot fork weston";
            return false;
        }
        const std::string socket = m_runtime + "/" + m_socket;
        if (!WaitForFile([&] { return access(socket.c_str(), F_OK) == 0; }, m_compositor, 20s)) {
            m_error = "weston did not start; see " + folder + "/weston.log";
            return false;
        }
        return true;
    }
    if (c == Compositor::Weston) {
        // An output of scale S shows width x height surface pixels in an X window S times as large.
        const int xWidth = width * m_scale;
        const int xHeight = height * m_scale;
        if (!m_x.Start(xWidth, xHeight, folder)) {
            m_error = m_x.Error();
            return false;
        }
        const std::string ini = folder + "/weston.ini";
        std::ofstream(ini) << "[core]\nidle-time=0\n[shell]\nlocking=false\npanel-position="
                           << (panel ? "top" : "none")
                           << "\nanimation=none\nstartup-animation=none\nclose-animation=none\n"
                              "focus-animation=none\n";
        m_socket = "kesta-weston";
        if (!m_compositor.Start(
                {"weston", "--backend=x11-backend.so", "--use-pixman", "--debug", "--socket=" + m_socket,
                 "--config=" + ini, "--width=" + std::to_string(width), "--height=" + std::to_string(height),
                 "--scale=" + std::to_string(m_scale)},
                {"DISPLAY=" + m_x.DisplayName(), "XDG_RUNTIME_DIR=" + m_runtime}, folder + "/weston.log")) {
            m_error = "cannot fork weston";
            return false;
        }
        const std::string socket = m_runtime + "/" + m_socket;
        if (!WaitForFile([&] { return access(socket.c_str(), F_OK) == 0; }, m_compositor, 20s)) {
            m_error = "weston did not start; see " + folder + "/weston.log";
            return false;
        }
        // The X11 seat moves weston's pointer by the X pointer's steps: the far corner and then the
        // origin put it at the output's origin, after which X coordinates are output coordinates.
        if (!m_x.Xdotool({"mousemove", std::to_string(xWidth - 1), std::to_string(xHeight - 1)}) ||
            !m_x.Xdotool({"mousemove", "0", "0"})) {
            m_error = "xdotool failed";
            return false;
        }
        // weston tells a maximized window the work area as it is when the window maps, and does
        // not tell it again when the panel comes: a client may start only once the panel is up,
        // which its clock's light text along the top shows.
        if (panel &&
            !WaitFor(
                [](const Shot& s) {
                    for (int y = 0; y < 32 && y < s.height; ++y)
                        for (int x = std::max(0, s.width - 200); x < s.width; ++x)
                            if (Light(s.At(x, y)))
                                return true;
                    return false;
                },
                20s)) {
            m_error = "weston's panel did not show; see " + folder + "/weston.log";
            return false;
        }
        return true;
    }
    // sway will not run as root; the runtime folder then belongs to the user it runs as.
    m_dropRoot = geteuid() == 0;
    if (m_dropRoot) {
        const passwd* nobody = getpwnam("nobody");
        if (!nobody || chown(m_runtime.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
            m_error = "no user nobody to run sway as";
            return false;
        }
    }
    // Without borders: sway gives a tiled window its own title bar and border whatever the
    // client asks, and the frame would then start below them.
    const std::string config = m_runtime + "/sway.conf";
    std::ofstream(config) << "output HEADLESS-1 mode " << width << "x" << height
                          << "\ndefault_border none\ndefault_floating_border none\nxwayland disable\n";
    std::vector<std::string> env = ClientEnv();
    env.insert(env.end(),
               {"WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1",
                "WLR_HEADLESS_OUTPUTS=1"});
    if (!m_compositor.Start(AsUser({"sway", "--config", config}), env, folder + "/sway.log")) {
        m_error = "cannot fork sway";
        return false;
    }
    // sway names its socket itself; in a folder of this test's own the first one is it.
    auto found = [&] {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(m_runtime, ec)) {
            std::string name = entry.path().filename().string();
            if (name.rfind("wayland-", 0) == 0 && name.find(".lock") == std::string::npos) {
                m_socket = name;
                return true;
            }
        }
        return false;
    };
    if (!WaitForFile(found, m_compositor, 20s)) {
        m_error = "sway did not start; see " + folder + "/sway.log";
        return false;
    }
    // The output is ready once grim can take a picture of it.
    if (!WaitFor([](const Shot& s) { return s.width > 0; }, 20s)) {
        m_error = "sway shows no output; see " + folder + "/sway.log and grim.log";
        return false;
    }
    return true;
}

bool WaylandSession::Launch(Child& child, const std::vector<std::string>& argv, const std::string& logPath,
                            const std::vector<std::string>& extraEnv)
{
    std::vector<std::string> env = ClientEnv();
    // The Wayland backend whatever else the environment offers; the sanitizer build's leak check
    // stays on (its suppressions are built into kesta).
    env.insert(env.end(), {"KESTA_BACKEND=wayland", "DBUS_SESSION_BUS_ADDRESS=disabled:"});
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<std::string> args = argv;
    if (m_dropRoot && !args.empty() && args[0].find('/') != std::string::npos) {
        // The build tree may lie where `nobody` cannot go (under /root): it runs a copy of the
        // program from the runtime folder, which is its own.
        const std::string copy = m_runtime + "/" + std::filesystem::path(args[0]).filename().string();
        std::error_code ec;
        if (!std::filesystem::exists(copy) && !std::filesystem::copy_file(args[0], copy, ec))
            return false;
        chmod(copy.c_str(), 0755);
        args[0] = copy;
    }
    return child.Start(AsUser(args), env, logPath);
}

bool WaylandSession::Run(const std::vector<std::string>& argv, const std::string& log,
                         std::chrono::milliseconds timeout)
{
    Child tool;
    if (!tool.Start(AsUser(argv), ClientEnv(), m_folder + "/" + log))
        return false;
    std::optional<int> status = tool.Wait(timeout);
    return status && *status == 0;
}

Shot WaylandSession::Grab()
{
    if (m_kind == Compositor::Weston)
        return m_x.Grab();
    if (m_kind == Compositor::WestonHeadless) {
        // weston-screenshooter writes its picture into the folder it runs in: one of its own.
        const std::string dir = m_runtime + "/shot-" + std::to_string(m_shots++);
        mkdir(dir.c_str(), 0755);
        Shot shot;
        if (Run({"sh", "-c", "cd \"$1\" && exec weston-screenshooter", "sh", dir}, "screenshooter.log",
                10s)) {
            std::error_code ec;
            for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
                if (entry.path().extension() == ".png")
                    shot = ReadPng(entry.path().string());
        }
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
        return shot;
    }
    const std::string path = m_runtime + "/shot-" + std::to_string(m_shots++) + ".ppm";
    Shot shot;
    if (Run({"grim", "-t", "ppm", path}, "grim.log", 10s))
        shot = ReadPpm(path);
    unlink(path.c_str());
    return shot;
}

bool WaylandSession::WaitFor(const std::function<bool(const Shot&)>& pred, std::chrono::milliseconds timeout,
                             Shot* last)
{
    Clock::time_point end = Clock::now() + timeout;
    for (;;) {
        Shot shot = Grab();
        bool ok = shot.width > 0 && pred(shot);
        if (ok || Clock::now() >= end) {
            if (last)
                *last = std::move(shot);
            return ok;
        }
        std::this_thread::sleep_for(20ms);
    }
}

bool WaylandSession::Key(const std::string& keys)
{
    if (m_kind == Compositor::Weston)
        return m_x.Xdotool({"key", keys});
    return Run(WtypeArgs(keys), "wtype.log", 10s);
}

bool WaylandSession::KeyDown(const std::string& keys)
{
    return m_kind == Compositor::Weston && m_x.Xdotool({"keydown", keys});
}

bool WaylandSession::KeyUp(const std::string& keys)
{
    return m_kind == Compositor::Weston && m_x.Xdotool({"keyup", keys});
}

bool WaylandSession::HoldKeys(const std::string& keys, std::chrono::milliseconds held)
{
    if (m_kind == Compositor::Weston)
        return false;
    std::vector<std::string> parts;
    std::stringstream in(keys);
    for (std::string part; std::getline(in, part, '+');)
        parts.push_back(part);
    if (parts.empty())
        return false;
    std::vector<std::string> args {"wtype", "-s", "300"};
    for (size_t i = 0; i + 1 < parts.size(); ++i)
        args.insert(args.end(), {"-M", parts[i]});
    args.insert(args.end(), {"-P", parts.back(), "-s", std::to_string(held.count()), "-p", parts.back()});
    for (size_t i = 0; i + 1 < parts.size(); ++i)
        args.insert(args.end(), {"-m", parts[i]});
    return Run(args, "wtype.log", held + 10s);
}

bool WaylandSession::KeysThenStay(Child& tool, const std::string& keys, std::chrono::milliseconds stay)
{
    if (m_kind == Compositor::Weston)
        return false;
    std::vector<std::string> args = WtypeArgs(keys);
    args.insert(args.end(), {"-s", std::to_string(stay.count())});
    return tool.Start(AsUser(args), ClientEnv(), m_folder + "/wtype.log");
}

bool WaylandSession::Swaymsg(const std::vector<std::string>& args, std::string* out)
{
    if (m_kind != Compositor::Sway)
        return false;
    // sway's IPC socket lies in the runtime folder, named after its user and process.
    std::string ipc;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(m_runtime, ec))
        if (entry.path().filename().string().rfind("sway-ipc.", 0) == 0)
            ipc = entry.path().string();
    if (ipc.empty())
        return false;
    const std::string log = m_folder + "/swaymsg.log";
    Child tool;
    std::vector<std::string> env = ClientEnv();
    env.push_back("SWAYSOCK=" + ipc);
    std::vector<std::string> argv {"swaymsg"};
    argv.insert(argv.end(), args.begin(), args.end());
    if (!tool.Start(AsUser(argv), env, log))
        return false;
    std::optional<int> status = tool.Wait(10s);
    if (!status || *status != 0)
        return false;
    if (out) {
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        *out = text.str();
    }
    return true;
}

std::string WaylandSession::SwayTree()
{
    std::string tree;
    return Swaymsg({"-r", "-t", "get_tree"}, &tree) ? tree : std::string();
}

void WaylandSession::KillCompositor()
{
    if (!m_compositor.Running())
        return;
    kill(m_compositor.Pid(), SIGKILL);
    m_compositor.Wait(10s);
}

bool WaylandSession::MoveTo(int x, int y)
{
    return m_kind == Compositor::Weston && m_x.Xdotool({"mousemove", std::to_string(x), std::to_string(y)});
}

bool WaylandSession::Press() { return m_kind == Compositor::Weston && m_x.Xdotool({"mousedown", "1"}); }

bool WaylandSession::Clicks(int count)
{
    return m_kind == Compositor::Weston &&
        m_x.Xdotool({"click", "--repeat", std::to_string(count), "--delay", "80", "1"});
}

bool WaylandSession::Release() { return m_kind == Compositor::Weston && m_x.Xdotool({"mouseup", "1"}); }

} // namespace e2e

#include "app/Recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "app/Version.h"
#include "window/Events.h"

namespace kesta {

namespace {

struct RecorderState {
    int fd = -1;
    std::string path;
    std::string pending; // lines not written out yet
    off_t written = 0;   // bytes in the file
    std::chrono::steady_clock::time_point start;
};

RecorderState g_recorder;

// Formats by hand: a line per event must cost little beside the event itself.
void Append(std::string_view command, int a, int b, int operands)
{
    if (g_recorder.fd < 0)
        return;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - g_recorder.start)
                             .count();
    char line[96];
    char* at = std::copy(command.begin(), command.end(), line);
    char* const end = line + sizeof line;
    for (int i = 0; i < operands; ++i) {
        *at++ = ' ';
        at = std::to_chars(at, end, i == 0 ? a : b).ptr;
    }
    constexpr std::string_view kTime = " # t=";
    at = std::copy(kTime.begin(), kTime.end(), at);
    at = std::to_chars(at, end, elapsed / 1000).ptr;
    const auto millis = static_cast<int>(elapsed % 1000);
    *at++ = '.';
    *at++ = static_cast<char>('0' + millis / 100);
    *at++ = static_cast<char>('0' + millis / 10 % 10);
    *at++ = static_cast<char>('0' + millis % 10);
    *at++ = '\n';
    g_recorder.pending.append(line, static_cast<std::size_t>(at - line));
}

// The file keeps only whole lines: a write cut short by a full disk is taken back to the end of
// the last line it holds, so that the recording replays up to there.
void Fail(int error, std::size_t done)
{
    const std::size_t end = g_recorder.pending.rfind('\n', done == 0 ? 0 : done - 1);
    const off_t whole = done == 0 || end == std::string::npos ? 0 : static_cast<off_t>(end + 1);
    if (ftruncate(g_recorder.fd, g_recorder.written + whole) != 0) {
        // Nothing more can be done about it; the message below says that recording stopped.
    }
    std::fprintf(stderr, "kesta: cannot write the recording '%s': %s; recording stopped\n",
                 g_recorder.path.c_str(), std::strerror(error));
    close(g_recorder.fd);
    g_recorder.fd = -1;
    g_recorder.pending.clear();
    g_recorder.pending.shrink_to_fit();
}

} // namespace

bool StartRecording(const std::string& path, std::string* reason)
{
    errno = 0;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        *reason = std::strerror(errno);
        return false;
    }
    g_recorder.fd = fd;
    g_recorder.path = path;
    // A library that ends the process with exit() (Xlib on a lost display) still leaves the
    // lines handled since the last wait in the file.
    static const bool kFlushAtExit = std::atexit([] { FlushRecording(); }) == 0;
    (void)kFlushAtExit;
    g_recorder.start = std::chrono::steady_clock::now();
    char date[32] = "";
    const std::time_t now = std::time(nullptr);
    std::tm utc {};
    if (gmtime_r(&now, &utc) != nullptr)
        std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S UTC", &utc);
    const std::string first = std::string("# kesta ") + KESTA_VERSION_TEXT + ", recorded " + date + "\n";
    g_recorder.written = static_cast<off_t>(first.size());
    if (write(fd, first.data(), first.size()) != static_cast<ssize_t>(first.size())) {
        *reason = std::strerror(errno != 0 ? errno : ENOSPC);
        close(fd);
        g_recorder.fd = -1;
        return false;
    }
    return true;
}

void RecordScreenSize(int width, int height)
{
    if (g_recorder.fd < 0)
        return;
    char line[128];
    std::snprintf(line, sizeof line, "# screen %dx%d: kesta-replay --size %dx%d FILE\n", width, height, width,
                  height);
    g_recorder.pending += line;
}

void RecordNewWindow() { Append("new", 0, 0, 0); }

void RecordClose() { Append("close", 0, 0, 0); }

void RecordViewEvent(int event, int x, int y)
{
    switch (event) {
    case EV_PAINT: Append("paint", 0, 0, 0); break;
    case EV_LBUTTONDOWN: Append("down", x, y, 2); break;
    case EV_MOUSEMOVE: Append("move", x, y, 2); break;
    case EV_LBUTTONUP: Append("up", x, y, 2); break;
    default: Append("event", event, 0, 1); break;
    }
}

void FlushRecording()
{
    std::size_t done = 0;
    while (g_recorder.fd >= 0 && done < g_recorder.pending.size()) {
        const ssize_t n =
            write(g_recorder.fd, g_recorder.pending.data() + done, g_recorder.pending.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            Fail(n < 0 ? errno : ENOSPC, done);
            return;
        }
        done += static_cast<std::size_t>(n);
    }
    g_recorder.written += static_cast<off_t>(done);
    g_recorder.pending.clear();
}

void StopRecording()
{
    FlushRecording();
    const int fd = g_recorder.fd;
    g_recorder.fd = -1;
    if (fd >= 0 && close(fd) != 0)
        std::fprintf(stderr, "kesta: cannot write the recording '%s': %s\n", g_recorder.path.c_str(),
                     std::strerror(errno));
}

} // namespace kesta

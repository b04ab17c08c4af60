#include "app/Recorder.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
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

// How much the file grows by when its reserved tail is used up: a reservation costs a few tens
// of microseconds, a line a few tens of bytes.
constexpr off_t kChunk = off_t {256} * 1024;

struct RecorderState {
    int fd = -1;
    std::string path;
    std::chrono::steady_clock::time_point start;

    // A regular file: each line goes straight into a shared mapping of the file, where the page
    // cache holds it the moment it is copied, so that no kill or crash can lose it. The file is
    // `reserved` bytes long: the lines (`used` bytes), then newlines, which kesta-replay skips
    // as empty lines; it is cut to the lines when the recording ends. The mapping covers the
    // file from `windowStart`, the page holding the end of the lines.
    bool mapped = false;
    char* window = nullptr;
    off_t windowStart = 0;
    off_t reserved = 0;
    off_t used = 0;

    // Anything else (a pipe, a terminal, a file system that maps no files): lines are held
    // here and written out whenever the loop is about to wait.
    std::string pending;
    off_t written = 0; // bytes in the file
};

RecorderState g_recorder;

// The errors by which a file system says that it cannot reserve or map a file: the recording
// then goes on by writes.
bool NotSupportedHere(int error)
{
    return error == EOPNOTSUPP || error == ENOTSUP || error == ENODEV || error == ENOSYS || error == EINVAL ||
        error == ESPIPE;
}

void Unmap()
{
    if (g_recorder.window != nullptr)
        munmap(g_recorder.window, static_cast<std::size_t>(g_recorder.reserved - g_recorder.windowStart));
    g_recorder.window = nullptr;
}

// Leaves the mapping for writes from the end of the lines on.
void WriteFromHereOn()
{
    Unmap();
    g_recorder.mapped = false;
    g_recorder.written = g_recorder.used;
    if (ftruncate(g_recorder.fd, g_recorder.used) != 0 ||
        lseek(g_recorder.fd, g_recorder.used, SEEK_SET) < 0) {
        // A file that can be neither cut nor sought is written at its end; the lines stay whole.
    }
}

// Grows the file by at least `need` bytes of newlines and maps its end. 0 when the next `need`
// bytes can be copied into the mapping, or when the file turned out to be one for writes
// (`mapped` is then false); else the error that ends the recording, with the file as it was.
int Reserve(std::size_t need)
{
    static const std::string kNewlines(64 * 1024, '\n');
    Unmap();
    const off_t want = std::max(kChunk, static_cast<off_t>(need));
    off_t got = 0;
    int error = 0;
    // The file grows by writes of newlines, never by zeros (which kesta-replay would reject),
    // so that it reads as whole lines at every moment; a write cut short by a full disk still
    // reserves what it wrote.
    while (got < want) {
        const ssize_t n = pwrite(
            g_recorder.fd, kNewlines.data(),
            static_cast<std::size_t>(std::min<off_t>(want - got, static_cast<off_t>(kNewlines.size()))),
            g_recorder.reserved + got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        got += n;
    }
    // The blocks under the newlines are allocated, so that a copy into the mapping never needs
    // one: a full disk is said here, by an error, rather than by a SIGBUS later.
    if (got >= static_cast<off_t>(need)) {
        do
            error = posix_fallocate(g_recorder.fd, g_recorder.reserved, got);
        while (error == EINTR);
        if (error == 0 || NotSupportedHere(error))
            g_recorder.reserved += got;
    }
    if (error != 0) {
        if (NotSupportedHere(error)) {
            WriteFromHereOn();
            return 0;
        }
        if (ftruncate(g_recorder.fd, g_recorder.reserved) != 0) {
            // The newlines of a failed reservation stay; the file still replays.
        }
        return error;
    }
    static const off_t kPage = static_cast<off_t>(sysconf(_SC_PAGESIZE));
    g_recorder.windowStart = g_recorder.used / kPage * kPage;
    void* at = mmap(nullptr, static_cast<std::size_t>(g_recorder.reserved - g_recorder.windowStart),
                    PROT_READ | PROT_WRITE, MAP_SHARED, g_recorder.fd, g_recorder.windowStart);
    if (at == MAP_FAILED) {
        WriteFromHereOn();
        return 0;
    }
    g_recorder.window = static_cast<char*>(at);
    return 0;
}

// Copies a line over the newlines at the end of the lines so that the file reads as whole lines
// at every moment of the copy (a kill comes between any two instructions): the line is a comment
// while the rest of it goes in, front to back, and gets its first character last. Volatile
// stores keep that order.
void Publish(std::string_view line)
{
    volatile char* out = g_recorder.window + (g_recorder.used - g_recorder.windowStart);
    out[0] = '#';
    for (std::size_t i = 1; i < line.size(); ++i)
        out[i] = line[i];
    out[0] = line[0];
    g_recorder.used += static_cast<off_t>(line.size());
}

// Ends the recording after a failed write, the file cut to `keep` bytes: whole lines, so that it
// replays up to there.
void Fail(int error, off_t keep)
{
    Unmap();
    if (ftruncate(g_recorder.fd, keep) != 0) {
        // Nothing more can be done about it; the message below says that recording stopped.
    }
    std::fprintf(stderr, "kesta: cannot write the recording '%s': %s; recording stopped\n",
                 g_recorder.path.c_str(), std::strerror(error));
    close(g_recorder.fd);
    g_recorder.fd = -1;
    g_recorder.mapped = false;
    g_recorder.pending.clear();
    g_recorder.pending.shrink_to_fit();
}

// A whole line, ending with its newline.
void Emit(std::string_view line)
{
    if (g_recorder.fd < 0)
        return;
    if (g_recorder.mapped && g_recorder.used + static_cast<off_t>(line.size()) > g_recorder.reserved) {
        if (const int error = Reserve(line.size()); error != 0) {
            Fail(error, g_recorder.used);
            return;
        }
    }
    if (g_recorder.mapped)
        Publish(line);
    else
        g_recorder.pending.append(line);
}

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
    Emit(std::string_view(line, static_cast<std::size_t>(at - line)));
}

// Opens `path` for the recording: a regular file read-write, so that it can be mapped; anything
// else (a pipe waits for its reader here, as it should) write-only.
int OpenRecording(const std::string& path, bool* mappable)
{
    *mappable = false;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    struct stat made {};
    if (fd < 0 || fstat(fd, &made) != 0 || !S_ISREG(made.st_mode))
        return fd;
    const int rw = open(path.c_str(), O_RDWR | O_CLOEXEC);
    struct stat again {};
    if (rw >= 0 && fstat(rw, &again) == 0 && again.st_dev == made.st_dev && again.st_ino == made.st_ino) {
        close(fd);
        *mappable = true;
        return rw;
    }
    if (rw >= 0)
        close(rw);
    return fd;
}

} // namespace

bool StartRecording(const std::string& path, std::string* reason)
{
    errno = 0;
    bool mappable = false;
    const int fd = OpenRecording(path, &mappable);
    if (fd < 0) {
        *reason = std::strerror(errno);
        return false;
    }
    g_recorder = RecorderState {};
    g_recorder.fd = fd;
    g_recorder.path = path;
    g_recorder.mapped = mappable;
    // A library that ends the process with exit() (Xlib on a lost display) still leaves the
    // lines handled since the last wait in the file, and the file cut to them.
    static const bool kStopAtExit = std::atexit([] { StopRecording(); }) == 0;
    (void)kStopAtExit;
    g_recorder.start = std::chrono::steady_clock::now();
    char date[32] = "";
    const std::time_t now = std::time(nullptr);
    std::tm utc {};
    if (gmtime_r(&now, &utc) != nullptr)
        std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S UTC", &utc);
    const std::string first = std::string("# kesta ") + KESTA_VERSION_TEXT + ", recorded " + date + "\n";
    int error = 0;
    if (g_recorder.mapped) {
        error = Reserve(first.size());
        if (error == 0 && g_recorder.mapped)
            Publish(first);
    }
    if (error == 0 && !g_recorder.mapped) {
        g_recorder.written = static_cast<off_t>(first.size());
        if (write(fd, first.data(), first.size()) != static_cast<ssize_t>(first.size()))
            error = errno != 0 ? errno : ENOSPC;
    }
    if (error != 0) {
        *reason = std::strerror(error);
        Unmap();
        close(fd);
        g_recorder.fd = -1;
        return false;
    }
    return true;
}

void RecordScreenSize(int width, int height)
{
    char line[128];
    const int size = std::snprintf(line, sizeof line, "# screen %dx%d: kesta-replay --size %dx%d FILE\n",
                                   width, height, width, height);
    if (size > 0 && static_cast<std::size_t>(size) < sizeof line)
        Emit(std::string_view(line, static_cast<std::size_t>(size)));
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
    // Mapped lines are in the file already.
    std::size_t done = 0;
    while (g_recorder.fd >= 0 && !g_recorder.mapped && done < g_recorder.pending.size()) {
        const ssize_t n =
            write(g_recorder.fd, g_recorder.pending.data() + done, g_recorder.pending.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // The file keeps only whole lines: a write cut short by a full disk is taken back to
            // the end of the last line it holds.
            const std::size_t end = g_recorder.pending.rfind('\n', done == 0 ? 0 : done - 1);
            const off_t whole = done == 0 || end == std::string::npos ? 0 : static_cast<off_t>(end + 1);
            Fail(n < 0 ? errno : ENOSPC, g_recorder.written + whole);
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
    if (fd < 0)
        return;
    g_recorder.fd = -1;
    int error = 0;
    if (g_recorder.mapped) {
        Unmap();
        g_recorder.mapped = false;
        if (ftruncate(fd, g_recorder.used) != 0)
            error = errno;
    }
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        std::fprintf(stderr, "kesta: cannot write the recording '%s': %s\n", g_recorder.path.c_str(),
                     std::strerror(error));
}

} // namespace kesta

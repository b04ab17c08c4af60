#include "app/Signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "platform/Backend.h"

namespace kesta {

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

enum Phase : int { kStarting, kAsking, kStopped };

std::atomic<int> g_phase {kStarting};
volatile sig_atomic_t g_signal = 0;
// The handler writes a signal number here; the thread turns it into a quit event. 0 ends it.
int g_pipe[2] = {-1, -1};
std::thread g_asker;
IBackend* g_backend = nullptr; // set before the thread starts, cleared after it has ended

void Die(int sig)
{
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    raise(sig); // delivered as soon as the handler returns, or at once outside one
}

extern "C" void OnEndSignal(int sig)
{
    const int saved = errno;
    switch (g_phase.load()) {
    case kStarting:
        // Nothing can run the teardown yet (a connection to a display may hang for ever).
        Die(sig);
        break;
    case kAsking: {
        // A second signal while the first one's teardown has not come to pass (the display
        // stopped answering mid-run) ends the program at once.
        if (g_signal != 0)
            Die(sig);
        g_signal = sig;
        const unsigned char byte = static_cast<unsigned char>(sig);
        // Only async-signal-safe calls here: the backend is told from the thread below.
        [[maybe_unused]] const ssize_t n = write(g_pipe[1], &byte, 1);
        break;
    }
    default: g_signal = sig; break;
    }
    errno = saved;
}

void Ask()
{
    for (;;) {
        unsigned char byte = 0;
        const ssize_t n = read(g_pipe[0], &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || byte == 0)
            return;
        // Wakes a WaitEvent of the main thread.
        g_backend->PostQuit();
    }
}

} // namespace

void InstallEndSignals()
{
    if (pipe2(g_pipe, O_CLOEXEC) != 0)
        g_pipe[0] = g_pipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : kEndSignals)
        sigaddset(&action.sa_mask, sig);
    action.sa_flags = SA_RESTART;
    for (int sig : kEndSignals)
        sigaction(sig, &action, nullptr);
}

void EndSignalsAskTheLoop(IBackend* backend)
{
    if (g_pipe[0] < 0 || backend == nullptr)
        return; // without the pipe a signal keeps ending the program at once
    g_backend = backend;
    g_asker = std::thread(Ask);
    g_phase.store(kAsking);
}

void EndSignalsStopAsking()
{
    if (g_phase.exchange(kStopped) != kAsking)
        return;
    const unsigned char stop = 0;
    [[maybe_unused]] const ssize_t n = write(g_pipe[1], &stop, 1);
    g_asker.join();
    g_backend = nullptr;
}

void RaiseEndSignalIfAny()
{
    g_phase.store(kStopped);
    if (const int sig = g_signal; sig != 0) {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, sig);
        Die(sig);
        sigprocmask(SIG_UNBLOCK, &set, nullptr);
    }
}

} // namespace kesta

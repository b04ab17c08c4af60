#include "app/Signals.h"

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

#include "platform/Backend.h"

namespace kesta {

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};
// How long the teardown after a signal may take before the signal ends the program regardless.
constexpr long kTeardownNanoseconds = 500'000'000;

enum Phase : int { kStarting, kAsking, kStopped, kDone };

std::atomic<int> g_phase {kStarting};
volatile sig_atomic_t g_signal = 0;
// The handler writes a signal number here; the thread turns it into a quit request. 0 ends it.
int g_pipe[2] = {-1, -1};
// Held by pointer, so that no static destructor meets it still joinable when the program ends by
// another path than RaiseEndSignalIfAny (it then sits in a read, and goes with the process).
std::thread* g_asker = nullptr;
// The loop's backend while it may be asked; the lock keeps it from going while a request runs.
std::mutex g_backendLock;
IBackend* g_backend = nullptr;
// Armed by the first signal: when it expires the teardown has taken too long.
timer_t g_deadline {};
bool g_haveDeadline = false;

void Die(int sig)
{
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    raise(sig); // delivered as soon as the handler returns, or at once outside one
}

void ArmDeadline()
{
    if (!g_haveDeadline) {
        Die(g_signal);
        return;
    }
    itimerspec when {};
    when.it_value.tv_nsec = kTeardownNanoseconds;
    timer_settime(g_deadline, 0, &when, nullptr);
}

extern "C" void OnEndSignal(int sig)
{
    const int saved = errno;
    switch (g_phase.load()) {
    case kAsking:
    case kStopped: {
        // A second signal while the first one's teardown has not come to pass (the display
        // stopped answering mid-run) ends the program at once.
        if (g_signal != 0)
            Die(sig);
        g_signal = sig;
        ArmDeadline();
        if (g_phase.load() == kAsking) {
            // Only async-signal-safe calls here: the backend hears of it from the thread below.
            const unsigned char byte = static_cast<unsigned char>(sig);
            [[maybe_unused]] const ssize_t n = write(g_pipe[1], &byte, 1);
        }
        break;
    }
    default:
        // Before the loop nothing can run the teardown (a connection to a display may hang for
        // ever); after the teardown there is nothing left to run.
        Die(sig);
        break;
    }
    errno = saved;
}

extern "C" void OnDeadline(int)
{
    if (const int sig = g_signal; sig != 0)
        Die(sig);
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
        const std::lock_guard<std::mutex> lock(g_backendLock);
        if (g_backend != nullptr)
            g_backend->PostQuit();
    }
}

} // namespace

void InstallEndSignals()
{
    if (pipe2(g_pipe, O_CLOEXEC) != 0)
        g_pipe[0] = g_pipe[1] = -1;
    // The deadline is SIGALRM's, which nothing else in the program uses.
    struct sigaction alarm {};
    alarm.sa_handler = OnDeadline;
    sigemptyset(&alarm.sa_mask);
    alarm.sa_flags = SA_RESTART;
    sigaction(SIGALRM, &alarm, nullptr);
    sigevent expiry {};
    expiry.sigev_notify = SIGEV_SIGNAL;
    expiry.sigev_signo = SIGALRM;
    g_haveDeadline = timer_create(CLOCK_MONOTONIC, &expiry, &g_deadline) == 0;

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
    {
        const std::lock_guard<std::mutex> lock(g_backendLock);
        g_backend = backend;
    }
    g_asker = new std::thread(Ask);
    g_phase.store(kAsking);
}

void EndSignalsStopAsking()
{
    int expected = kAsking;
    if (!g_phase.compare_exchange_strong(expected, kStopped))
        return;
    const std::lock_guard<std::mutex> lock(g_backendLock);
    g_backend = nullptr;
}

void RaiseEndSignalIfAny()
{
    EndSignalsStopAsking();
    if (g_asker != nullptr) {
        const unsigned char stop = 0;
        [[maybe_unused]] const ssize_t n = write(g_pipe[1], &stop, 1);
        g_asker->join();
        delete g_asker;
        g_asker = nullptr;
    }
    // A signal from now on ends the program at once, and one that came already does so here.
    g_phase.store(kDone);
    if (const int sig = g_signal; sig != 0) {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, sig);
        Die(sig);
        sigprocmask(SIG_UNBLOCK, &set, nullptr);
    }
}

} // namespace kesta

// Starts Xvfb with -displayfd, so that it picks a free display number and tells it through a
// pipe once it is ready to take connections.

#include "bench/Display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace kesta::bench {
namespace {

class Xvfb {
public:
    ~Xvfb()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }

    bool Start(std::string* why)
    {
        int fds[2];
        if (pipe(fds) != 0) {
            *why = "no pipe for Xvfb";
            return false;
        }
        m_pid = fork();
        if (m_pid < 0) {
            *why = "cannot fork Xvfb";
            return false;
        }
        if (m_pid == 0) {
            // The server goes with this process, even when it dies without running destructors.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(fds[0]);
            const int devnull = open("/dev/null", O_RDWR);
            if (devnull >= 0) {
                dup2(devnull, STDIN_FILENO);
                dup2(devnull, STDOUT_FILENO);
                dup2(devnull, STDERR_FILENO);
            }
            const std::string fd = std::to_string(fds[1]);
            // -noreset: a server that resets when its last client leaves refuses the next one for a while.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "3840x2160x24", "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd reader{fds[0], POLLIN, 0};
        // Xvfb writes the number and a newline when it is ready; ten seconds is plenty.
        while (poll(&reader, 1, 10000) > 0) {
            char c = 0;
            if (read(fds[0], &c, 1) != 1 || c == '\n') {
                break;
            }
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            *why = "Xvfb did not start (is the xvfb package installed?)";
            return false;
        }
        setenv("DISPLAY", (":" + number).c_str(), 1);
        return true;
    }

private:
    pid_t m_pid = -1;
};

} // namespace

bool EnsureDisplay(std::string* why)
{
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && *display != '\0') {
        return true;
    }
    static Xvfb server;
    static bool started = false;
    static std::string failure;
    if (!started && failure.empty()) {
        started = server.Start(&failure);
    }
    if (!started) {
        *why = failure;
    }
    return started;
}

} // namespace kesta::bench

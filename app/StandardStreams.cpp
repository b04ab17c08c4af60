// Standard input, output and error closed by whoever started the program (`kesta <&- >&- 2>&-`)
// are opened on /dev/null before anything else in the program opens a descriptor. Otherwise the
// first descriptors opened (the signal pipe, the connection to the display) would take their
// numbers, and whatever is written to standard error would go into them.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Runs before the program's static constructors, and so before main.
__attribute__((constructor(101))) void OpenClosedStandardStreams()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number is this one: the ones below it are open by now.
        const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

} // namespace

/*
 * Starts a child process, sends its two output streams into temporary files, waits for its end,
 * then reads the files back and deletes them. With files instead of pipes, a large output can't
 * block the child while the parent sits in waitpid.
 */
#include "Run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string TakeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    std::remove(path.c_str());
    return text.str();
}

} // namespace

RunResult RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& unset,
                     const std::string& workDir, const std::vector<std::string>& set)
{
    RunResult result;
    char outPath[] = "/tmp/kesta-run-out-XXXXXX";
    char errPath[] = "/tmp/kesta-run-err-XXXXXX";
    const int outFd = mkstemp(outPath);
    const int errFd = mkstemp(errPath);
    if (outFd < 0 || errFd < 0 || argv.empty())
        return result;
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(outFd, 1);
        dup2(errFd, 2);
        for (const std::string& name : unset)
            unsetenv(name.c_str());
        // Runs after the removals, so a name in both lists ends up set. "A=b=c" gives A the value
        // "b=c"; an entry without "=" is skipped.
        for (const std::string& entry : set) {
            const std::size_t eq = entry.find('=');
            if (eq != std::string::npos)
                setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
        }
        if (!workDir.empty() && chdir(workDir.c_str()) != 0)
            _exit(126);
        std::vector<char*> args;
        args.reserve(argv.size() + 1);
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only when execvp fails. _exit leaves out the exit handlers and buffered output
        // copied from the parent.
        _exit(127);
    }
    close(outFd);
    close(errFd);
    int status = 0;
    // A child killed by a signal keeps the status -1.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    result.out = TakeFile(outPath);
    result.err = TakeFile(errPath);
    return result;
}

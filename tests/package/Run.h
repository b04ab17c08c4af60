#pragma once
// Runs a program to its end and keeps what it printed.

#include <string>
#include <vector>

struct RunResult {
    int status = -1; // the exit status; -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Runs argv (argv[0] looked up in PATH) with stdin from /dev/null. `unset` names environment
// variables the program must not see; `workDir`, when not empty, is its working directory;
// `set` holds "NAME=value" entries put in its environment.
RunResult RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& unset = {},
                     const std::string& workDir = "", const std::vector<std::string>& set = {});

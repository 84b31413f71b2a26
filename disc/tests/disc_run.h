// Runs a generator of the disc as the build runs it: a shell command whose standard
// output and error are captured together, with its exit status.
#pragma once

#include <cstdio>
#include <string>
#include <sys/wait.h>

struct disc_toolrun {
    int status;         // the exit status; -1 when it did not exit normally or did not run
    std::string output; // standard output and error
};

inline disc_toolrun disc_runtool(const std::string &command)
{
    disc_toolrun r{-1, ""};
    FILE *p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return r;
    char buffer[512];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;)
        r.output.append(buffer, n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

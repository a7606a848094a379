// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the benchmarks that drive an X server share: Xvfb on a free display,
// which it picks and writes to a pipe (-displayfd), ended with the benchmark.

#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace benchx {

[[noreturn]] inline void fail(const char* program, const std::string& what)
{
    std::fprintf(stderr, "%s: %s\n", program, what.c_str());
    std::exit(1);
}

// The path of the running program, for running itself again.
inline std::string ownPath(const char* program)
{
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        fail(program, "cannot find myself");
    return std::string(path, std::size_t(length));
}

// One line from `fd`, without its end, read a byte at a time so that nothing
// past it is taken.
inline std::string readLine(int fd)
{
    std::string line;
    char c;
    while (::read(fd, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

struct XServer {
    pid_t pid = -1;
    std::string display;   // ":N"

    void start(const char* program)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            fail(program, "pipe");
        pid = ::fork();
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::close(fds[0]);
            const int devNull = ::open("/dev/null", O_WRONLY);
            ::dup2(devNull, STDERR_FILENO);
            ::dup2(devNull, STDOUT_FILENO);
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        const std::string number = readLine(fds[0]);
        ::close(fds[0]);
        if (number.empty())
            fail(program, "Xvfb did not start (is it installed?)");
        display = ":" + number;
    }
    ~XServer()
    {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

} // namespace benchx

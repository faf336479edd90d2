#pragma once
// Runs a call in a child process whose files may grow to `limit` bytes at most: a write past it
// stops the child with SIGXFSZ in the middle of its write call, as a kill would at that point.
// Effects on files are seen by the caller; effects in memory stay in the child.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <functional>

namespace killed {

// The signal that ended the child, 0 when it ran to its end.
inline int signalWhileWriting(size_t limit, const std::function<void()>& fn) {
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        const rlimit most{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &most);
        ::signal(SIGXFSZ, SIG_DFL);
        fn();
        ::_exit(0);
    }
    if (child < 0) return -1;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

}  // namespace killed

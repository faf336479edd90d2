#pragma once
// Runs a call in a child process under an alarm, so that a call which blocks (on a FIFO, say)
// fails its test instead of hanging the suite. Effects on files are seen by the caller; effects
// in memory stay in the child.

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

namespace bounded {

// True when fn answered true in the child within `seconds`.
inline bool answersTrueWithin(unsigned seconds, const std::function<bool()>& fn) {
    pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(seconds);
        ::_exit(fn() ? 0 : 1);
    }
    if (pid < 0) return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace bounded

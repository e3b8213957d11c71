/*
 * Starts a program with its standard output on a pipe, collects the bytes under a time and a size
 * limit, and hands them back only after a clean exit. One deadline covers both phases: reading
 * until the pipe closes, then polling for the exit status. Failures after the start that leave the
 * program running go through reap, which kills it and collects its status so that no zombie stays
 * behind. Fd closes the pipe ends on every return path.
 */
#include "io/process_runner.hpp"

#include <mesk/support/log.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program; the child receives this process's environment
// through it.
extern char** environ;

namespace mesk::ordra_gui::io {

namespace {

constexpr std::string_view kLogTarget = "mesk_ordra_gui::io::process";

// Sole owner of one descriptor. It cannot be copied, since two owners would close the same number
// twice; -1 means nothing is held.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// Waits for the child; kills it first when `kill_first`. True when it exited
// with status 0.
bool reap(pid_t pid, bool kill_first) {
    if (kill_first) ::kill(pid, SIGKILL);
    int status = 0;
    // A signal can interrupt the wait, so EINTR tries again.
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return !kill_first && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> SystemProcessRunner::run(const std::vector<std::string>& argv,
                                                                  const RunLimits& limits) {
    if (argv.empty()) return std::nullopt;
    int fds[2];
    // Close-on-exec keeps the pipe's own descriptors out of the child; the duplicate made on its
    // standard output does not carry the flag.
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    Fd read_end(fds[0]), write_end(fds[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, write_end.get(), STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // The argument array must end with a null pointer. Its entries point into argv's strings,
    // which outlive the call.
    args.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end has to close before reading: while it is open, read would never
    // report the end of the output.
    write_end.reset();
    if (spawned != 0) {
        log::debug(kLogTarget, "could not start {}: {}", argv[0], std::strerror(spawned));
        return std::nullopt;
    }

    std::vector<std::uint8_t> output;
    const auto deadline = std::chrono::steady_clock::now() + limits.timeout;
    std::uint8_t buffer[64 * 1024];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            log::debug(kLogTarget, "{} ran longer than {} ms", argv[0], limits.timeout.count());
            reap(pid, true);
            return std::nullopt;
        }
        pollfd p{read_end.get(), POLLIN, 0};
        // One wait lasts at most a second, then the time left is worked out again; with 300 ms
        // left it waits 300 ms.
        const int ready = ::poll(&p, 1, int(std::min<std::int64_t>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR) {
            reap(pid, true);
            return std::nullopt;
        }
        if (ready <= 0) continue;
        const ssize_t n = ::read(read_end.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            reap(pid, true);
            return std::nullopt;
        }
        if (n == 0) break;  // the program closed its output
        // Checked before appending, so output never grows past the limit; exactly max_output bytes
        // are still accepted.
        if (output.size() + std::size_t(n) > limits.max_output) {
            log::debug(kLogTarget, "{} printed more than {} bytes", argv[0], limits.max_output);
            reap(pid, true);
            return std::nullopt;
        }
        output.insert(output.end(), buffer, buffer + n);
    }

    // The output is complete; the program gets the rest of the time to exit.
    for (;;) {
        int status = 0;
        // WNOHANG returns 0 while the program still runs, which leads to the deadline check and a
        // 2 ms pause.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return output;
            return std::nullopt;
        }
        if (done < 0 && errno != EINTR) return std::nullopt;
        if (std::chrono::steady_clock::now() >= deadline) {
            reap(pid, true);
            return std::nullopt;
        }
        ::usleep(2000);
    }
}

}  // namespace mesk::ordra_gui::io

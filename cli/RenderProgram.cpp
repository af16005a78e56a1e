/*
 * Runs another program as a child process, sends it the input on its standard input and returns
 * what it printed on its standard output, or an error when it cannot be started or reports
 * failure. Two pipes carry the data, and one poll loop handles both. The child is waited for only
 * after that loop ends, and its exit status decides whether the collected bytes are returned.
 */
#include "cli/RenderProgram.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "files/FileIO.h"

extern char** environ;

namespace zevo {
namespace {

// Owns both ends of a pipe; -1 marks an end that is closed or was not opened, so closing twice
// does nothing. ok() looks at the read end, so ask it before CloseRead.
class Pipe {
public:
    Pipe() {
        // O_CLOEXEC keeps the parent's own descriptors out of the child, which would not see its
        // input end while it held a write end of that pipe itself.
        if (pipe2(fds_, O_CLOEXEC) != 0) {
            fds_[0] = fds_[1] = -1;
        }
    }
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    bool ok() const { return fds_[0] >= 0; }
    int read() const { return fds_[0]; }
    int write() const { return fds_[1]; }
    void CloseRead() { Close(fds_[0]); }
    void CloseWrite() { Close(fds_[1]); }

private:
    static void Close(int& fd) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
    int fds_[2];
};

// Writing to a program that has died raises SIGPIPE; this thread holds it back while feeding the
// program, and takes a pending one away before letting signals through again.
class SigpipeHeld {
public:
    SigpipeHeld() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    ~SigpipeHeld() {
        const timespec none{0, 0};
        // The zero timeout makes this a check without waiting, and the loop ends when no SIGPIPE
        // is pending. Restoring the mask first could deliver the signal, whose default action ends
        // the process.
        while (sigtimedwait(&pipe_, nullptr, &none) > 0) {
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }

private:
    sigset_t pipe_;
    sigset_t old_;
};

} // namespace

std::filesystem::path RenderProgramBesideExecutable() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    // When the link cannot be read the folder is empty, and the result is the bare
    // RenderProgramName, a relative path.
    return (error ? std::filesystem::path() : self.parent_path()) / RenderProgramName;
}

Result<std::string> RunRenderProgram(const std::filesystem::path& program, std::string_view input) {
    const std::string name = DisplayPath(program);
    Pipe in, out;
    if (!in.ok() || !out.ok()) {
        return Error{"cannot start " + name + ": " + std::strerror(errno)};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.read(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out.write(), STDOUT_FILENO);
    const std::string path = program.string();
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t child = -1;
    const int spawned = posix_spawn(&child, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // posix_spawn returns its error number, so the message is made from that and not from
        // errno.
        return Error{"cannot start " + name + ": " + std::strerror(spawned)};
    }
    // While the parent held the write end of `out`, read would not return 0 after the child ended,
    // and the loop below would not finish.
    in.CloseRead();
    out.CloseWrite();

    std::string output;
    {
        SigpipeHeld held;
        std::size_t written = 0;
        bool reading = true;
        if (input.empty()) {
            in.CloseWrite();
        }
        // Feed and drain at once, so that neither side waits on a full pipe.
        while (reading) {
            pollfd fds[2] = {{out.read(), POLLIN, 0}, {in.write(), POLLOUT, 0}};
            const nfds_t count = in.write() >= 0 ? 2 : 1;
            if (poll(fds, count, -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                break;
            }
            if (count == 2 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
                const ssize_t n = ::write(in.write(), input.data() + written, input.size() - written);
                if (n > 0) {
                    written += static_cast<std::size_t>(n);
                }
                // A failed write ends only the feeding: a child that stops reading early and still
                // exits with 0 has its output returned.
                if ((n < 0 && errno != EINTR && errno != EAGAIN) || written == input.size()) {
                    in.CloseWrite();
                }
            }
            // A hang-up can come with bytes still in the pipe, so it leads to a read as well; only
            // a read of 0 or an error ends the loop.
            if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                char buffer[65536];
                const ssize_t n = ::read(out.read(), buffer, sizeof buffer);
                if (n > 0) {
                    output.append(buffer, static_cast<std::size_t>(n));
                } else if (n == 0 || errno != EINTR) {
                    reading = false;
                }
            }
        }
        // The child may close its output before taking all its input. Without this close, a child
        // still reading would wait for more while the parent waits for its exit.
        in.CloseWrite();
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Exit status 3 adds " (exit status 3)" to the message; a child ended by a signal has no
    // status, so the message stops at "failed".
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return Error{name + " failed" +
                     (WIFEXITED(status) ? " (exit status " + std::to_string(WEXITSTATUS(status)) + ")" : "")};
    }
    return output;
}

} // namespace zevo

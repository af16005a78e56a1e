#include "web/Platform.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <httplib.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace zevo {

namespace {

// A signal handler reaches nothing but what is static: the write end of the pipe that wakes the
// watching thread. (Blocking the signals instead would not do: threads made before the server, by
// libraries, would still take them.)
std::atomic<int>& StopPipe() {
    static std::atomic<int> writeEnd{-1};
    return writeEnd;
}

extern "C" void OnStopSignal(int) {
    const int fd = StopPipe().load();
    if (fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
}

} // namespace

struct ShutdownWatch::State {
    int pipe[2] = {-1, -1};
    struct sigaction beforeInt {};
    struct sigaction beforeTerm {};
    std::thread waiter;
    std::atomic<bool> done{false};
};

ShutdownWatch::ShutdownWatch() : state_(std::make_unique<State>()) {
    if (::pipe2(state_->pipe, O_CLOEXEC) != 0) {
        return;
    }
    StopPipe().store(state_->pipe[1]);
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &state_->beforeInt);
    sigaction(SIGTERM, &action, &state_->beforeTerm);
}

ShutdownWatch::~ShutdownWatch() {
    if (state_->waiter.joinable()) {
        // Woken by a byte of its own, it finds `done` set and stops nothing.
        if (!state_->done.exchange(true)) {
            OnStopSignal(0);
        }
        state_->waiter.join();
    }
    if (state_->pipe[0] >= 0) {
        sigaction(SIGINT, &state_->beforeInt, nullptr);
        sigaction(SIGTERM, &state_->beforeTerm, nullptr);
        StopPipe().store(-1);
        ::close(state_->pipe[0]);
        ::close(state_->pipe[1]);
    }
}

void ShutdownWatch::Start(std::function<void()> stop) {
    state_->waiter = std::thread([state = state_.get(), stop = std::move(stop)] {
        char byte = 0;
        while (state->pipe[0] >= 0 && ::read(state->pipe[0], &byte, 1) < 0 && errno == EINTR) {
        }
        if (!state->done.exchange(true)) {
            stop();
        }
    });
}

void MakeListeningSocketExclusive(httplib::Server& server, long long& socket) {
    server.set_socket_options([&socket](int made) {
        // Only a socket in TIME_WAIT may be taken over, so that a restarted server gets its port back.
        int yes = 1;
        setsockopt(made, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        socket = made;
    });
}

void WidenListenBacklog(long long socket, int backlog) {
    // Listening again on a listening socket changes only its backlog.
    if (socket >= 0) {
        ::listen(static_cast<int>(socket), backlog);
    }
}

bool OpenInBrowser(const std::string& url) {
    pid_t child = 0;
    char program[] = "xdg-open";
    std::string argument = url;
    char* argv[] = {program, argument.data(), nullptr};
    if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0) {
        return false;
    }
    // xdg-open hands the address on and ends at once; waiting for it leaves no zombie behind.
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace zevo

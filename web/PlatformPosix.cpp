#include "web/Platform.h"

#include <atomic>
#include <csignal>
#include <httplib.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace zevo {

struct ShutdownWatch::State {
    sigset_t signals{};
    sigset_t before{};
    std::thread waiter;
    std::atomic<bool> done{false};
};

ShutdownWatch::ShutdownWatch() : state_(std::make_unique<State>()) {
    sigemptyset(&state_->signals);
    sigaddset(&state_->signals, SIGINT);
    sigaddset(&state_->signals, SIGTERM);
    // Blocked here, they stay blocked in every thread made afterwards and wait for sigwait.
    pthread_sigmask(SIG_BLOCK, &state_->signals, &state_->before);
}

ShutdownWatch::~ShutdownWatch() {
    if (state_->waiter.joinable()) {
        // Woken by a signal of its own, it finds `done` set and stops nothing.
        if (!state_->done.exchange(true)) {
            pthread_kill(state_->waiter.native_handle(), SIGTERM);
        }
        state_->waiter.join();
    }
    pthread_sigmask(SIG_SETMASK, &state_->before, nullptr);
}

void ShutdownWatch::Start(std::function<void()> stop) {
    state_->waiter = std::thread([state = state_.get(), stop = std::move(stop)] {
        int signal = 0;
        sigwait(&state->signals, &signal);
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

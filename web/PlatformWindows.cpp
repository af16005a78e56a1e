#include "web/Platform.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <atomic>
#include <shellapi.h>
#include <thread>

#include "core/Text.h"

namespace zevo {

namespace {

// The console's control handler takes no argument: the event it sets is the one thing it reaches.
HANDLE StopEvent() {
    static const HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return event;
}

BOOL WINAPI OnConsoleControl(DWORD type) {
    if (type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT || type == CTRL_CLOSE_EVENT) {
        ::SetEvent(StopEvent());
        return TRUE;
    }
    return FALSE;
}

} // namespace

struct ShutdownWatch::State {
    std::thread waiter;
    std::atomic<bool> leaving{false};
};

ShutdownWatch::ShutdownWatch() : state_(std::make_unique<State>()) {
    ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

ShutdownWatch::~ShutdownWatch() {
    state_->leaving = true;
    ::SetEvent(StopEvent());
    if (state_->waiter.joinable()) {
        state_->waiter.join();
    }
    ::SetConsoleCtrlHandler(OnConsoleControl, FALSE);
}

void ShutdownWatch::Start(std::function<void()> stop) {
    state_->waiter = std::thread([state = state_.get(), stop = std::move(stop)] {
        ::WaitForSingleObject(StopEvent(), INFINITE);
        if (!state->leaving) {
            stop();
        }
    });
}

void MakeListeningSocketExclusive(httplib::Server&, long long& socket) {
    // The library's default there is SO_EXCLUSIVEADDRUSE already.
    socket = -1;
}

void WidenListenBacklog(long long, int) {
    // Built into the program there, the library listens with CPPHTTPLIB_LISTEN_BACKLOG from the build.
}

bool OpenInBrowser(const std::string& url) {
    const std::wstring wide = WideFromUtf8(url);
    return reinterpret_cast<INT_PTR>(
               ::ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) > 32;
}

} // namespace zevo

#pragma once

#include <functional>
#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace zevo {

// Waits for the signals that ask the server to stop (SIGINT and SIGTERM; Ctrl+C and the console closing
// on Windows) and then calls `stop` once, on a thread of its own. Made before any other thread, so that
// those signals reach only it.
class ShutdownWatch {
public:
    ShutdownWatch();
    ~ShutdownWatch();
    ShutdownWatch(const ShutdownWatch&) = delete;
    ShutdownWatch& operator=(const ShutdownWatch&) = delete;

    void Start(std::function<void()> stop);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Makes the listening socket the only one on its address: a second server on the same port is refused
// rather than sharing it (the library's default on Linux is SO_REUSEPORT).
void MakeListeningSocketExclusive(httplib::Server& server);

// Opens `url` in the user's default browser (xdg-open; the shell on Windows); false when that failed.
bool OpenInBrowser(const std::string& url);

} // namespace zevo

#pragma once

#include <functional>
#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace zevo {

// Waits for the signals that ask the server to stop (SIGINT and SIGTERM; Ctrl+C and the console closing
// on Windows) and then calls `stop` once, on a thread of its own. Made before the server listens.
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
// rather than sharing it (the library's default on Linux is SO_REUSEPORT). The socket is kept in
// `socket` for WidenListenBacklog.
void MakeListeningSocketExclusive(httplib::Server& server, long long& socket);

// Lets `backlog` connections wait to be accepted: the library listens with room for 5, and a burst of
// experts connecting at once would wait for the system's retry a second later. (Where the library is
// built into the program, its own setting is raised instead.)
void WidenListenBacklog(long long socket, int backlog);

// Opens `url` in the user's default browser (xdg-open; the shell on Windows); false when that failed.
bool OpenInBrowser(const std::string& url);

} // namespace zevo

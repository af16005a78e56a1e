#pragma once

#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>

#include "core/Result.h"
#include "files/CipherKey.h"
#include "files/UserFolders.h"

namespace zevo {

inline constexpr const char* DefaultListenAddress = "127.0.0.1:8421";

// A listen address: HOST:PORT, the host a name or an IPv4 address or an IPv6 one in brackets, the port
// 0 (any free one) to 65535.
struct ListenAddress {
    std::string host; // as given, brackets kept: what the links and the Host check show
    int port = 0;
};
Result<ListenAddress> ParseListenAddress(const std::string& text);

struct ServeOptions {
    UserFolders folders;
    ListenAddress listen;
    bool open = false; // open the address in the default browser
    CipherKey key;
    std::string localeId;
    std::optional<std::chrono::system_clock::time_point> fixedTime;
};

// zevo-pair serve: binds, prints "ZEVO-Pair: http://HOST:PORT/?token=TOKEN" on `out`, then serves, one
// log line per request on `err`, until SIGINT or SIGTERM; the requests in flight are finished first.
// Returns the exit status: 0 after such a stop, 1 when the address cannot be had.
int RunServe(const ServeOptions& options, std::ostream& out, std::ostream& err);

} // namespace zevo

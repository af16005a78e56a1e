#include "web/Serve.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <httplib.h>
#include <map>
#include <mutex>
#include <ostream>
// On Windows the library brings windows.h, which names FormatMessage as a macro; the messages have a
// function of that name.
#undef FormatMessage

#include "core/Messages.h"
#include "core/Text.h"
#include "web/Platform.h"
#include "web/Responses.h"
#include "web/Router.h"
#include "web/Tokens.h"

namespace zevo {

namespace {

// At most this many connections are served at once; more wait until one ends.
constexpr std::size_t MaxConnections = 64;
// A client without a whole request is cut off after about 10 s: the library waits up to the keep-alive
// time for a request to begin and then up to the read time for each further part of it.
constexpr int KeepAliveSeconds = 5;
constexpr int ReadTimeoutSeconds = 5;

HttpRequest FromLibrary(const httplib::Request& request) {
    HttpRequest ours;
    ours.method = request.method;
    ours.path = request.path;
    for (const auto& [name, value] : request.params) {
        ours.query.emplace(name, value);
    }
    for (const auto& [name, value] : request.headers) {
        std::string lower = name;
        std::ranges::transform(lower, lower.begin(), AsciiLower);
        ours.headers.emplace(std::move(lower), value);
    }
    ours.body = request.body;
    return ours;
}

void ToLibrary(HttpResponse&& ours, httplib::Response& response) {
    response.status = ours.status;
    for (auto& [name, value] : ours.headers) {
        response.headers.emplace(std::move(name), std::move(value));
    }
    if (!ours.body.empty() || !ours.contentType.empty()) {
        response.set_content(std::move(ours.body), ours.contentType.empty() ? "application/octet-stream"
                                                                            : ours.contentType.c_str());
    }
}

// The time each request took, from its routing to the log line; the library reports its own refusals
// (a malformed request, a body too large) to the logger without routing them.
class RequestLog {
public:
    explicit RequestLog(std::ostream& err) : err_(err) {}

    void Took(const httplib::Request& request, long long milliseconds) {
        std::lock_guard lock(mutex_);
        took_[&request] = milliseconds;
    }

    void Write(const httplib::Request& request, const httplib::Response& response) {
        std::lock_guard lock(mutex_);
        const auto at = took_.find(&request);
        const std::string milliseconds = at == took_.end() ? "-" : std::to_string(at->second);
        if (at != took_.end()) {
            took_.erase(at);
        }
        err_ << QuoteForMessage(request.method, 16) << ' '
             << QuoteForMessage(Router::LoggedPath(request.path), 200) << ' ' << response.status << ' '
             << milliseconds << " ms\n"
             << std::flush;
    }

private:
    std::ostream& err_;
    std::mutex mutex_;
    std::map<const httplib::Request*, long long> took_;
};

// The host to bind: a bracketed IPv6 address without its brackets.
std::string BindHost(const std::string& host) {
    return host.size() > 2 && host.front() == '[' ? host.substr(1, host.size() - 2) : host;
}

} // namespace

Result<ListenAddress> ParseListenAddress(const std::string& text) {
    const Error bad{
        Tr("the address \"{0}\" is not HOST:PORT with a port from 0 to 65535", QuoteForMessage(text))};
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) {
        return bad;
    }
    ListenAddress address;
    address.host = text.substr(0, colon);
    const std::string port = text.substr(colon + 1);
    const auto [end, failure] = std::from_chars(port.data(), port.data() + port.size(), address.port);
    if (failure != std::errc() || end != port.data() + port.size() || address.port < 0 ||
        address.port > 65535) {
        return bad;
    }
    const bool bracketed = address.host.front() == '[' && address.host.back() == ']';
    if (!bracketed && address.host.find_first_of(":[]") != std::string::npos) {
        return bad;
    }
    for (const char c : address.host) {
        if (static_cast<unsigned char>(c) <= 0x20 || c == '/' || c == '?' || c == '#' || c == '@') {
            return bad;
        }
    }
    return address;
}

int RunServe(const ServeOptions& options, std::ostream& out, std::ostream& err) {
    httplib::Server server;
    // Gone before the server it stops.
    ShutdownWatch watch;
    server.new_task_queue = [] { return new httplib::ThreadPool(MaxConnections); };
    server.set_payload_max_length(MaxCsvBodyBytes);
    server.set_read_timeout(ReadTimeoutSeconds, 0);
    server.set_write_timeout(ReadTimeoutSeconds, 0);
    server.set_keep_alive_timeout(KeepAliveSeconds);
    // A response goes out in more than one write; without this, delayed acknowledgements hold the
    // second back for tens of milliseconds on a kept-alive connection.
    server.set_tcp_nodelay(true);
    long long listening = -1;
    MakeListeningSocketExclusive(server, listening);

    const std::string bindHost = BindHost(options.listen.host);
    int port = options.listen.port;
    errno = 0;
    const bool bound =
        port == 0 ? (port = server.bind_to_any_port(bindHost)) > 0 : server.bind_to_port(bindHost, port);
    if (!bound) {
        const int reason = errno;
        err << "zevo-pair: "
            << Tr("cannot listen on {0}:{1}: {2}", options.listen.host, options.listen.port,
                  reason != 0 ? std::strerror(reason) : Tr("the address is in use or not allowed"))
            << "\n";
        return 1;
    }
    WidenListenBacklog(listening, static_cast<int>(MaxConnections));
    Result<std::string> token = NewToken();
    if (!token) {
        err << "zevo-pair: " << token.error().message << "\n";
        return 1;
    }
    ServerSettings settings{
        options.folders,     options.key, options.localeId, options.fixedTime, token.value(),
        options.listen.host, port};
    Router router(std::move(settings));
    for (const std::string& problem : router.LoadInvitations()) {
        err << "zevo-pair: " << problem << "\n";
    }
    RequestLog log(err);
    // Every method's every path goes to the router; the library reads the body before the handler.
    const auto handle = [&](const httplib::Request& request, httplib::Response& response) {
        const auto start = std::chrono::steady_clock::now();
        ToLibrary(router.Handle(FromLibrary(request)), response);
        log.Took(request, std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - start)
                              .count());
    };
    server.Get(".*", handle);
    server.Post(".*", handle);
    server.Put(".*", handle);
    server.Delete(".*", handle);
    server.Patch(".*", handle);
    server.Options(".*", handle);
    // What the library refuses itself (a request it cannot read, a body too large, a POST without a
    // length) still answers as the router does: {"error": ...} with the same headers.
    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (response.body.empty()) {
            HttpResponse refusal =
                ErrorResponse(response.status, Tr("the request cannot be read (HTTP {0})", response.status));
            AddSecurityHeaders(refusal);
            ToLibrary(std::move(refusal), response);
        }
    });
    server.set_logger([&](const httplib::Request& request, const httplib::Response& response) {
        log.Write(request, response);
    });
    const std::string address =
        "http://" + options.listen.host + ":" + std::to_string(port) + "/?token=" + token.value();
    out << "ZEVO-Pair: " << address << "\n" << std::flush;
    if (options.open && !OpenInBrowser(address)) {
        err << "zevo-pair: " << Tr("the browser could not be opened; open the address above by hand") << "\n";
    }
    watch.Start([&server] { server.stop(); });
    server.listen_after_bind();
    return 0;
}

} // namespace zevo

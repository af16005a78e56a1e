#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "fixtures/GroupFixtures.h"
#include "web/Router.h"

namespace zevo::fixtures {

inline const auto WebWhen = std::chrono::system_clock::time_point(std::chrono::seconds(1797900000));
inline constexpr const char* AnalystToken = "0123456789abcdef0123456789abcdef";

// A root folder with copies of the sample Groups and Data, an empty Results, and a router over it that
// listens, as far as its checks know, on 127.0.0.1:8421.
class WebFixture {
public:
    WebFixture();

    ServerSettings Settings() const;
    Router& router() { return *router_; }
    // A new router over the same folders, as a restarted server has.
    void Restart();

    // A request as the analyst's script sends it: the right Host, the token as a bearer.
    HttpRequest Analyst(std::string method, std::string path, std::string body = {},
                        std::string contentType = "application/json") const;
    HttpResponse Send(HttpRequest request) { return router_->Handle(request); }

    // Every file below the root with its bytes: what a refused request must leave as it was.
    std::map<std::string, std::string> Snapshot() const;

    TempDir root;

private:
    std::unique_ptr<Router> router_;
};

} // namespace zevo::fixtures

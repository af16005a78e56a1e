#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zevo {

// A request as the router sees it, taken from the HTTP library: the path already percent-decoded and
// without the query, the query's parameters decoded, header names in lower case.
struct HttpRequest {
    std::string method;
    std::string path;
    std::multimap<std::string, std::string> query;
    std::multimap<std::string, std::string> headers;
    std::string body;

    // The first value of a header (its name in lower case) or of a query parameter; empty when absent.
    const std::string* Header(const std::string& name) const;
    const std::string* Query(const std::string& name) const;
};

struct HttpResponse {
    int status = 200;
    std::string contentType;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

} // namespace zevo

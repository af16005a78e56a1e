/*
 * Looks up headers and query parameters by exact name, giving a pointer into the request, or null
 * when absent.
 */
#include "web/HttpMessage.h"

namespace zevo {

const std::string* HttpRequest::Header(const std::string& name) const {
    const auto at = headers.find(name);
    return at == headers.end() ? nullptr : &at->second;
}

const std::string* HttpRequest::Query(const std::string& name) const {
    const auto at = query.find(name);
    return at == query.end() ? nullptr : &at->second;
}

} // namespace zevo

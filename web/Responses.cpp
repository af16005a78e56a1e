/*
 * Builds the HttpResponse values that handlers return and checks an incoming body before it is
 * parsed. CheckBody returns a ready refusal or nullopt, so a caller passes on the response if
 * there is one and otherwise goes ahead.
 */
#include "web/Responses.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/Messages.h"
#include "core/Text.h"

namespace zevo {

HttpResponse ErrorResponse(int status, const std::string& message) {
    HttpResponse response;
    response.status = status;
    response.contentType = "application/json; charset=utf-8";
    // A message may quote bytes that are no UTF-8 (a name from a URL): they are replaced, never refused.
    response.body =
        nlohmann::json{{"error", message}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
        "\n";
    return response;
}

HttpResponse EmptyResponse(int status) {
    HttpResponse response;
    response.status = status;
    return response;
}

// `json` is sent as given, so it must already be serialized.
HttpResponse JsonResponse(int status, std::string json) {
    HttpResponse response;
    response.status = status;
    response.contentType = "application/json; charset=utf-8";
    response.body = std::move(json);
    return response;
}

HttpResponse BytesResponse(std::string contentType, std::string body) {
    HttpResponse response;
    response.contentType = std::move(contentType);
    response.body = std::move(body);
    return response;
}

// The headers are appended, so a second call on one response would double them. "default-src
// 'self'" also makes browsers ignore inline scripts and styles: a page must load its own from
// separate files.
void AddSecurityHeaders(HttpResponse& response) {
    response.headers.emplace_back("Content-Security-Policy", "default-src 'self'");
    response.headers.emplace_back("X-Content-Type-Options", "nosniff");
    response.headers.emplace_back("X-Frame-Options", "DENY");
    response.headers.emplace_back("Referrer-Policy", "no-referrer");
    response.headers.emplace_back("Cache-Control", "no-store");
}

std::optional<HttpResponse> CheckBody(const HttpRequest& request, std::string_view type,
                                      std::size_t maxBytes) {
    const std::string* given = request.Header("content-type");
    // "application/json ; charset=utf-8" is cut to "application/json " and then loses the space. A
    // missing header gives an empty media type.
    std::string media = given ? given->substr(0, given->find(';')) : std::string();
    while (!media.empty() && media.back() == ' ') {
        media.pop_back();
    }
    std::ranges::transform(media, media.begin(), AsciiLower);
    // Only the request's side was lowered, so `type` must be passed in lower case.
    if (media != type) {
        return ErrorResponse(415, Tr("the body must be {0}", std::string(type)));
    }
    if (request.body.size() > maxBytes) {
        return ErrorResponse(413, Tr("the body is larger than {0} bytes", maxBytes));
    }
    return std::nullopt;
}

} // namespace zevo

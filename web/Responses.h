#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "web/HttpMessage.h"

namespace zevo {

// {"error": message} with `status`.
HttpResponse ErrorResponse(int status, const std::string& message);
// A response without a body (204) or with a small JSON one.
HttpResponse EmptyResponse(int status);
HttpResponse JsonResponse(int status, std::string json);
HttpResponse BytesResponse(std::string contentType, std::string body);

// The headers every response carries: the Content-Security-Policy and its companions.
void AddSecurityHeaders(HttpResponse& response);

// Refuses a body that is not of `type` (the media type, parameters aside; 415) or longer than
// `maxBytes` (413).
std::optional<HttpResponse> CheckBody(const HttpRequest& request, std::string_view type,
                                      std::size_t maxBytes);

} // namespace zevo

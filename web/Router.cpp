/*
 * Takes one request from its arrival to its response. Handle wraps Route, which checks the Host,
 * the Origin and the path's form in that order, then sends expert addresses to RouteExpert and,
 * once the analyst's token is proved, the others to RouteAnalyst and from there to RouteGroup. The
 * routing works on the path cut into segments, and an address that fits no branch ends in a 404 or
 * 405. An expert is known by the token in the path, the analyst by a bearer header or a cookie.
 */
#include "web/Router.h"

#include <nlohmann/json.hpp>

#include "core/Messages.h"
#include "web/Pages.h"
#include "web/Responses.h"
#include "web/Tokens.h"

namespace zevo {

namespace {

constexpr std::string_view CookieName = "zevo_token";

// Skips the first character as the leading slash and keeps empty segments: "/q/T/" gives "q", "T",
// "", and "/" gives one empty segment. Only an empty path gives none.
std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 1;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// The analyst's token in the request's cookie, if any.
std::string CookieToken(const HttpRequest& request) {
    for (auto [at, end] = request.headers.equal_range("cookie"); at != end; ++at) {
        std::string_view rest = at->second;
        while (!rest.empty()) {
            const std::size_t semicolon = rest.find(';');
            const std::string_view item = Trim(rest.substr(0, semicolon));
            rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
            // The '=' must follow the name at once, so a cookie called "zevo_token2" is passed
            // over. In "a=1; zevo_token=abc" the second item matches and "abc" is returned; the
            // first match wins.
            if (item.size() > CookieName.size() && item.starts_with(CookieName) &&
                item[CookieName.size()] == '=') {
                return std::string(item.substr(CookieName.size() + 1));
            }
        }
    }
    return {};
}

// The methods for which Route checks the Origin header. A changing route under another method has
// to be added here to get that check.
bool ChangesState(const std::string& method) {
    return method == "POST" || method == "PUT" || method == "DELETE";
}

HttpResponse Asset(const PageAsset& asset) {
    HttpResponse response;
    response.contentType = std::string(asset.contentType);
    response.body = std::string(asset.body);
    return response;
}

} // namespace

// The store is built from the member `settings_`, since the parameter has already been moved from;
// this needs `settings_` to be declared before `invitations_` in the class.
Router::Router(ServerSettings settings)
    : settings_(std::move(settings)), invitations_(settings_.folders.Groups()) {}

std::vector<std::string> Router::LoadInvitations() {
    return invitations_.LoadAll();
}

std::string Router::Origin() const {
    return "http://" + settings_.host + ":" + std::to_string(settings_.port);
}

// Hides a segment by its place, after "q" or "invitations", as well as by its look, so that a
// mistyped token stays out of the log too: "/q/abc/finish" is logged as "/q/…/finish".
std::string Router::LoggedPath(const std::string& path) {
    std::vector<std::string> parts = Split(path);
    std::string logged;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const bool token = k > 0 && parts[k - 1] == "q";
        const bool invitation = k > 0 && parts[k - 1] == "invitations";
        logged += "/";
        logged += token || invitation || LooksLikeToken(parts[k]) ? "…" : parts[k];
    }
    return logged.empty() ? "/" : logged;
}

bool Router::IsAnalyst(const HttpRequest& request) const {
    // An Authorization header decides alone: when it is wrong, a good cookie is not tried.
    if (const std::string* authorization = request.Header("authorization")) {
        constexpr std::string_view Bearer = "Bearer ";
        return authorization->starts_with(Bearer) &&
               TokensEqual(std::string_view(*authorization).substr(Bearer.size()), settings_.analystToken);
    }
    const std::string cookie = CookieToken(request);
    // A request without the cookie yields an empty string here, refused without a comparison.
    return !cookie.empty() && TokensEqual(cookie, settings_.analystToken);
}

HttpResponse Router::Handle(const HttpRequest& request) {
    HttpResponse response;
    try {
        if (request.method == "HEAD") {
            // What a GET would give; the HTTP library sends the headers only.
            HttpRequest get = request;
            get.method = "GET";
            response = Route(get);
        } else {
            response = Route(request);
        }
    } catch (const std::exception& error) {
        // A handler's failure is this request's, never the server's.
        response = ErrorResponse(500, error.what());
    }
    // Done after the try block, so that a 500 from a thrown exception carries these headers as
    // well.
    AddSecurityHeaders(response);
    return response;
}

HttpResponse Router::Route(const HttpRequest& request) {
    // A name that resolves to this machine from elsewhere (DNS rebinding) must not reach the pages.
    const std::string* host = request.Header("host");
    const std::string port = ":" + std::to_string(settings_.port);
    // The port is part of the comparison: on port 8080 "localhost:8080" passes, while "localhost"
    // alone or "other.test:8080" gets 421.
    if (!host || (*host != settings_.host + port && *host != "localhost" + port &&
                  *host != "127.0.0.1" + port && *host != "[::1]" + port)) {
        return ErrorResponse(421, Tr("this server answers only to {0}", Origin()));
    }
    if (ChangesState(request.method)) {
        const std::string* origin = request.Header("origin");
        // Compared with the Host just accepted, not with the configured one, so a page opened as
        // localhost may post to localhost but not to 127.0.0.1. A request with no Origin goes on
        // to the checks below.
        if (origin && *origin != "http://" + *host) {
            return ErrorResponse(403, Tr("a request from another site is refused"));
        }
    }
    // Split drops the first character unseen; without this check "xq/abc" would be routed like
    // "/q/abc".
    if (request.path.empty() || request.path[0] != '/') {
        return ErrorResponse(400, Tr("a path must begin with \"/\""));
    }
    const std::vector<std::string> parts = Split(request.path);
    // Must come before the analyst check: experts hold no analyst token, and RouteExpert checks
    // the one in their path.
    if ((!parts.empty() && parts[0] == "q") || (parts.size() > 1 && parts[0] == "api" && parts[1] == "q")) {
        return RouteExpert(request, parts);
    }
    // The first visit has no cookie yet, so this stands before IsAnalyst. It trades the token in
    // the address for a cookie and redirects to "/", which takes the token out of the address.
    // Scripts cannot read the cookie, and browsers leave it out of requests coming from other
    // sites.
    if (request.path == "/" && request.Query("token")) {
        if (request.method != "GET" || !TokensEqual(*request.Query("token"), settings_.analystToken)) {
            return ErrorResponse(401, Tr("the address's token is wrong"));
        }
        HttpResponse response;
        response.status = 303;
        response.headers.emplace_back("Location", "/");
        response.headers.emplace_back("Set-Cookie", std::string(CookieName) + "=" + settings_.analystToken +
                                                        "; Path=/; HttpOnly; SameSite=Strict");
        return response;
    }
    if (!IsAnalyst(request)) {
        return ErrorResponse(401, Tr("open the address that zevo-pair serve printed, with its token"));
    }
    return RouteAnalyst(request, parts);
}

HttpResponse Router::RouteAnalyst(const HttpRequest& request, const std::vector<std::string>& parts) {
    if (parts.empty() || parts[0] != "api") {
        if (request.method != "GET") {
            return ErrorResponse(405, Tr("a page is only read"));
        }
        // The whole path is the name, so "/app.js" is found and "/x/app.js" is not.
        const std::string name = request.path == "/" ? "index.html" : request.path.substr(1);
        if (const std::optional<PageAsset> asset = AnalystAsset(name)) {
            return Asset(*asset);
        }
        return ErrorResponse(404, Tr("no such page"));
    }
    if (parts.size() == 2 && parts[1] == "groups") {
        if (request.method == "GET") {
            return ListGroups();
        }
        if (request.method == "POST") {
            return NewGroup(request);
        }
        return ErrorResponse(405, Tr("this method is not allowed here"));
    }
    // "/api/groups/5/import" passes on code "5" and rest {"import"}. At least four segments means
    // `rest` is never empty, and RouteGroup relies on that when it reads rest[0].
    if (parts.size() >= 4 && (parts[1] == "groups" || parts[1] == "data")) {
        return RouteGroup(request, parts[1] == "data", parts[2],
                          std::vector<std::string>(parts.begin() + 3, parts.end()));
    }
    return ErrorResponse(404, Tr("no such address"));
}

// Only addresses under "groups" reach the import and invitation branches; under "data" the same
// words fall through and are taken as the name of an output.
HttpResponse Router::RouteGroup(const HttpRequest& request, bool dataFile, const std::string& code,
                                const std::vector<std::string>& rest) {
    const std::string& method = request.method;
    if (!dataFile && rest.size() == 1 && rest[0] == "import") {
        return method == "POST" ? ImportGroup(request, code)
                                : ErrorResponse(405, Tr("this method is not allowed here"));
    }
    if (!dataFile && !rest.empty() && rest[0] == "invitations") {
        if (rest.size() == 1 && method == "POST") {
            return Invite(request, code);
        }
        if (rest.size() == 1 && method == "GET") {
            return ListInvitations(code);
        }
        if (rest.size() == 2 && method == "DELETE") {
            if (!request.body.empty()) {
                return ErrorResponse(415, Tr("this request takes no body"));
            }
            const StoreOutcome outcome = invitations_.Remove(code, rest[1]);
            return outcome.ok() ? EmptyResponse(outcome.status)
                                : ErrorResponse(outcome.status, outcome.message);
        }
        if (rest.size() == 3 && rest[2] == "reopen" && method == "POST") {
            if (!request.body.empty()) {
                return ErrorResponse(415, Tr("this request takes no body"));
            }
            const StoreOutcome outcome = invitations_.Reopen(code, rest[1]);
            return outcome.ok() ? EmptyResponse(outcome.status)
                                : ErrorResponse(outcome.status, outcome.message);
        }
        // Up to three segments the answer is 405, whatever they are; anything deeper is 404.
        return ErrorResponse(rest.size() <= 3 ? 405 : 404, Tr("this method is not allowed here"));
    }
    std::string what = rest[0];
    if (rest.size() == 2 && rest[0] == "charts") {
        what = "charts/" + rest[1];
    } else if (rest.size() != 1) {
        return ErrorResponse(404, Tr("no such address"));
    }
    if (method != "GET") {
        return ErrorResponse(405, Tr("this method is not allowed here"));
    }
    return GroupOutput(request, dataFile, code, what);
}

HttpResponse Router::RouteExpert(const HttpRequest& request, const std::vector<std::string>& parts) {
    // /q/TOKEN[/asset] and /api/q/TOKEN[/answers/K | /finish]
    const bool api = parts[0] == "api";
    // The token's position: "/q/T" has it at 1, "/api/q/T" at 2. What follows it becomes `rest`,
    // so "/api/q/T/answers/3" leaves {"answers", "3"}.
    const std::size_t at = api ? 2 : 1;
    if (parts.size() <= at) {
        return ErrorResponse(404, Tr("no such questionnaire"));
    }
    const std::string& token = parts[at];
    // A malformed token is turned away before the store is searched, with the same answer as an
    // unknown one.
    if (!LooksLikeToken(token) || !invitations_.Find(token)) {
        return ErrorResponse(404,
                             Tr("no such questionnaire: the link is wrong or the invitation was withdrawn"));
    }
    const std::vector<std::string> rest(parts.begin() + static_cast<std::ptrdiff_t>(at) + 1, parts.end());
    if (!api) {
        if (request.method != "GET") {
            return ErrorResponse(405, Tr("a page is only read"));
        }
        if (rest.empty()) {
            // The page's own files are beside it, below /q/TOKEN/.
            HttpResponse response;
            // Without the final slash a browser would resolve a relative "style.css" to
            // "/q/style.css", and "style.css" would be read as the token.
            response.status = 303;
            response.headers.emplace_back("Location", "/q/" + token + "/");
            return response;
        }
        // The trailing slash of "/q/T/" leaves one empty segment, which stands for the
        // questionnaire page. A known name with more segments after it is still a 404.
        if (const std::optional<PageAsset> asset =
                ExpertAsset(rest[0].empty() ? "questionnaire.html" : rest[0]);
            asset && rest.size() == 1) {
            return Asset(*asset);
        }
        return ErrorResponse(404, Tr("no such page"));
    }
    if (rest.empty() && request.method == "GET") {
        return Questionnaire(token);
    }
    // The question's index goes on as the path's text, not yet parsed as a number.
    if (rest.size() == 2 && rest[0] == "answers" && request.method == "PUT") {
        return AnswerQuestion(request, token, rest[1]);
    }
    if (rest.size() == 1 && rest[0] == "finish" && request.method == "POST") {
        if (!request.body.empty()) {
            return ErrorResponse(415, Tr("this request takes no body"));
        }
        return FinishQuestionnaire(token);
    }
    return ErrorResponse(rest.size() <= 2 ? 405 : 404, Tr("this method is not allowed here"));
}

} // namespace zevo

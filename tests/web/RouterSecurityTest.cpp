// The refusals of the server's router: every request that lacks the analyst's token, comes through a
// foreign Host or Origin, has the wrong body, or names a path that could leave the three folders. Each
// gets its status and changes nothing on disk.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "WebFixture.h"
#include "files/FileIO.h"

namespace zevo {
namespace {

using fixtures::AnalystToken;
using fixtures::WebFixture;

struct Refusal {
    const char* what;
    std::function<void(HttpRequest&)> change; // applied to an analyst's request
    std::string method;
    std::string path;
    std::string body;
    std::string contentType;
    int status;
};

void PrintTo(const Refusal& refusal, std::ostream* os) {
    *os << refusal.what;
}

void Drop(HttpRequest& request, const std::string& header) {
    request.headers.erase(header);
}

void Set(HttpRequest& request, const std::string& header, const std::string& value) {
    request.headers.erase(header);
    request.headers.emplace(header, value);
}

const std::string NewGroupBody = R"({"code": "Новая", "objects": ["Чай", "Кофе", "Какао"]})";

std::vector<Refusal> Refusals() {
    const auto none = [](HttpRequest&) {};
    const auto noToken = [](HttpRequest& r) { Drop(r, "authorization"); };
    return {
        {"no token on the workspace", noToken, "GET", "/", "", "", 401},
        {"no token on a script", noToken, "GET", "/app.js", "", "", 401},
        {"no token on the API", noToken, "GET", "/api/groups", "", "", 401},
        {"a wrong bearer token",
         [](HttpRequest& r) { Set(r, "authorization", "Bearer 0123456789abcdef0123456789abcdee"); }, "GET",
         "/api/groups", "", "", 401},
        {"a token that is a prefix",
         [](HttpRequest& r) { Set(r, "authorization", "Bearer 0123456789abcdef"); }, "GET", "/api/groups", "",
         "", 401},
        {"a wrong cookie",
         [](HttpRequest& r) {
             Drop(r, "authorization");
             Set(r, "cookie", "zevo_token=ffffffffffffffffffffffffffffffff");
         },
         "GET", "/api/groups", "", "", 401},
        {"a wrong token in the address", noToken, "GET", "/", "", "", 401},
        {"a foreign Host", [](HttpRequest& r) { Set(r, "host", "attacker.example:8421"); }, "GET",
         "/api/groups", "", "", 421},
        {"the loopback address with another port", [](HttpRequest& r) { Set(r, "host", "127.0.0.1:8422"); },
         "GET", "/api/groups", "", "", 421},
        {"no Host", [](HttpRequest& r) { Drop(r, "host"); }, "GET", "/api/groups", "", "", 421},
        {"a foreign Origin", [](HttpRequest& r) { Set(r, "origin", "http://attacker.example"); }, "POST",
         "/api/groups", NewGroupBody, "application/json", 403},
        {"the Origin null", [](HttpRequest& r) { Set(r, "origin", "null"); }, "POST", "/api/groups",
         NewGroupBody, "application/json", 403},
        {"another port's Origin", [](HttpRequest& r) { Set(r, "origin", "http://127.0.0.1:8422"); }, "DELETE",
         "/api/groups/Laptops/invitations/0123456789abcdef0123456789abcdef", "", "", 403},
        {"a form instead of JSON", none, "POST", "/api/groups", "code=x", "application/x-www-form-urlencoded",
         415},
        {"JSON without a type", [](HttpRequest& r) { Drop(r, "content-type"); }, "POST", "/api/groups",
         NewGroupBody, "application/json", 415},
        {"an import that is not CSV", none, "POST", "/api/groups/Neu/import", "a,b", "application/json", 415},
        {"a body over 1 MiB", none, "POST", "/api/groups",
         R"({"code": "X", "objects": [")" + std::string(MaxBodyBytes, 'a') + "\"]}", "application/json", 413},
        {"a CSV over 5 MiB", none, "POST", "/api/groups/Neu/import", std::string(MaxCsvBodyBytes + 1, 'a'),
         "text/csv", 413},
        {"a group code ..", none, "GET", "/api/groups/../results", "", "", 400},
        {"a data file ..", none, "GET", "/api/data/../report", "", "", 400},
        {"a group code with a backslash", none, "GET", "/api/groups/..\\Data/results", "", "", 400},
        {"a group code with a control character", none, "GET", std::string("/api/groups/La\x01/results"), "",
         "", 400},
        {"a new group named ..", none, "POST", "/api/groups", R"({"code": "..", "objects": ["a", "b"]})",
         "application/json", 400},
        {"a new group with a slash", none, "POST", "/api/groups", R"({"code": "a/b", "objects": ["a", "b"]})",
         "application/json", 400},
        {"a new group beyond Windows-1251", none, "POST", "/api/groups",
         R"({"code": "名前", "objects": ["a", "b"]})", "application/json", 400},
        {"a new group of one object", none, "POST", "/api/groups", R"({"code": "Одна", "objects": ["a"]})",
         "application/json", 400},
        {"a new group that exists", none, "POST", "/api/groups",
         R"({"code": "Laptops", "objects": ["a", "b"]})", "application/json", 409},
        {"an import into a group that exists", none, "POST", "/api/groups/Laptops/import",
         "expert,first,second,winner\nA,x,y,x\n", "text/csv", 409},
        {"an import that does not read", none, "POST", "/api/groups/Neu/import", "no,header\n1,2\n",
         "text/csv", 400},
        {"an expert named with a slash", none, "POST", "/api/groups/Laptops/invitations",
         R"({"expert": "a/b"})", "application/json", 400},
        {"an expert named with a backslash", none, "POST", "/api/groups/Laptops/invitations",
         R"({"expert": "a\\b"})", "application/json", 400},
        {"an expert beyond Windows-1251", none, "POST", "/api/groups/Laptops/invitations",
         R"({"expert": "名前"})", "application/json", 400},
        {"an expert code that is no number", none, "POST", "/api/groups/Laptops/invitations",
         R"({"expert": "Ann", "code": "x1"})", "application/json", 400},
        {"a 16th expert", none, "POST", "/api/groups/Energy15/invitations", R"({"expert": "Новый"})",
         "application/json", 409},
        {"an invitation to no group", none, "POST", "/api/groups/Nowhere/invitations", R"({"expert": "Ann"})",
         "application/json", 404},
        {"an unknown chart", none, "GET", "/api/groups/Laptops/charts/pie.svg", "", "", 404},
        {"a chart without .svg", none, "GET", "/api/groups/Laptops/charts/ranking", "", "", 404},
        {"a group that is not there", none, "GET", "/api/groups/Nowhere/results", "", "", 404},
        {"an outlier factor out of range", none, "GET", "/api/groups/Laptops/results?outlier=4", "", "", 400},
        {"statistics neither 0 nor 1", none, "GET", "/api/groups/Laptops/results?statistics=yes", "", "",
         400},
        {"an unknown expert token", noToken, "GET", "/q/0123456789abcdef0123456789abcdef", "", "", 404},
        {"an unknown expert token in the API", noToken, "GET", "/api/q/0123456789abcdef0123456789abcdef", "",
         "", 404},
        {"an answer to an unknown token", noToken, "PUT", "/api/q/0123456789abcdef0123456789abcdef/answers/0",
         R"({"choice": "left"})", "application/json", 404},
        {"no such page", none, "GET", "/etc/passwd", "", "", 404},
        {"a page written to", none, "POST", "/", "", "", 405},
    };
}

class RouterRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(RouterRefusal, GetsItsStatusAndWritesNothing) {
    const Refusal& refusal = GetParam();
    WebFixture web;
    const auto before = web.Snapshot();
    HttpRequest request = web.Analyst(refusal.method, refusal.path, refusal.body, refusal.contentType);
    refusal.change(request);
    if (std::string(refusal.what) == "a wrong token in the address") {
        request.query.emplace("token", "0123456789abcdef0123456789abcde0");
    }
    const HttpResponse response = web.Send(request);
    EXPECT_EQ(response.status, refusal.status) << response.body;
    if (response.status >= 400) {
        const auto body = nlohmann::json::parse(response.body, nullptr, false);
        EXPECT_TRUE(body.is_object() && body.contains("error") && body["error"].is_string()) << response.body;
    }
    EXPECT_EQ(web.Snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Web, RouterRefusal, testing::ValuesIn(Refusals()));

std::string HeaderOf(const HttpResponse& response, const std::string& name) {
    for (const auto& [key, value] : response.headers) {
        if (key == name) {
            return value;
        }
    }
    return {};
}

TEST(RouterTokens, TheAddressSetsAStrictCookieThatOpensTheWorkspace) {
    WebFixture web;
    HttpRequest visit = web.Analyst("GET", std::string("/?token=") + AnalystToken);
    Drop(visit, "authorization");
    const HttpResponse redirect = web.Send(visit);
    EXPECT_EQ(redirect.status, 303);
    EXPECT_EQ(HeaderOf(redirect, "Location"), "/");
    EXPECT_EQ(HeaderOf(redirect, "Set-Cookie"),
              std::string("zevo_token=") + AnalystToken + "; Path=/; HttpOnly; SameSite=Strict");

    for (const std::string host : {"127.0.0.1:8421", "localhost:8421", "[::1]:8421"}) {
        HttpRequest page = web.Analyst("GET", "/");
        Drop(page, "authorization");
        Set(page, "host", host);
        Set(page, "cookie", std::string("theme=dark; zevo_token=") + AnalystToken);
        const HttpResponse response = web.Send(page);
        EXPECT_EQ(response.status, 200) << host;
        EXPECT_TRUE(response.contentType.starts_with("text/html")) << response.contentType;
        EXPECT_EQ(HeaderOf(response, "Content-Security-Policy"), "default-src 'self'");
    }
}

TEST(RouterTokens, AnExpertsTokenOpensOnlyItsOwnQuestionnaire) {
    WebFixture web;
    const HttpResponse invited =
        web.Send(web.Analyst("POST", "/api/groups/Laptops/invitations", R"({"expert": "Ann"})"));
    ASSERT_EQ(invited.status, 201) << invited.body;
    const std::string token = nlohmann::json::parse(invited.body)["token"];
    HttpRequest link = web.Analyst("GET", "/q/" + token);
    Drop(link, "authorization");
    const HttpResponse redirect = web.Send(link);
    EXPECT_EQ(redirect.status, 303);
    EXPECT_EQ(HeaderOf(redirect, "Location"), "/q/" + token + "/");
    for (const std::string path :
         {"/q/" + token + "/", "/api/q/" + token, "/q/" + token + "/questionnaire.js"}) {
        HttpRequest own = web.Analyst("GET", path);
        Drop(own, "authorization");
        EXPECT_EQ(web.Send(own).status, 200) << path;
    }
    for (const std::string path :
         {std::string("/"), std::string("/api/groups"), std::string("/api/groups/Laptops/results")}) {
        HttpRequest other = web.Analyst("GET", path);
        Set(other, "authorization", "Bearer " + token);
        EXPECT_EQ(web.Send(other).status, 401) << path;
    }
    HttpRequest asset = web.Analyst("GET", "/q/" + token + "/app.js");
    Drop(asset, "authorization");
    EXPECT_EQ(web.Send(asset).status, 404);
}

TEST(RouterTokens, TheLogShowsNoToken) {
    EXPECT_EQ(Router::LoggedPath("/q/0123456789abcdef0123456789abcdef"), "/q/…");
    EXPECT_EQ(Router::LoggedPath("/api/q/0123456789abcdef0123456789abcdef/answers/3"), "/api/q/…/answers/3");
    EXPECT_EQ(Router::LoggedPath("/api/groups/Laptops/invitations/secret"),
              "/api/groups/Laptops/invitations/…");
    EXPECT_EQ(Router::LoggedPath("/api/groups/Laptops/report"), "/api/groups/Laptops/report");
}

} // namespace
} // namespace zevo

// Sends one request from the fuzz input through the server's router with every handler, over a root
// folder of groups made by our own writers. Whatever the request: the router answers (it never throws),
// with a status from 100 to 599, the Content-Security-Policy header, and a JSON {"error": ...} body on
// every refusal; a refusal changes nothing below the root; nothing is ever made outside it.
//
// The input: a byte of flags (below), then fields separated by zero bytes: method, path, query
// ("k=v&k=v", not decoded further), headers ("name: value" lines), body. "{E}" in the path stands for
// the token of an invitation made before the request.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "FuzzGroups.h"
#include "FuzzSupport.h"
#include "web/Router.h"

namespace {

using namespace zevo;
namespace fs = std::filesystem;

constexpr unsigned WithBearer = 1; // the analyst's token as a bearer
constexpr unsigned WithHost = 2;   // the server's own Host
constexpr unsigned WithCookie = 4; // the analyst's token as a cookie
constexpr unsigned WithJson = 8;   // Content-Type: application/json
constexpr unsigned WithCsv = 16;   // Content-Type: text/csv

constexpr const char* Token = "0123456789abcdef0123456789abcdef";

using Snapshot = std::map<std::string, std::string>;

Snapshot TakeSnapshot(const fs::path& root) {
    Snapshot snapshot;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        snapshot.emplace(entry.path().lexically_relative(root).string(),
                         entry.is_directory() ? std::string() : "file:" + fuzz::ReadFile(entry.path()));
    }
    return snapshot;
}

std::string Replaced(std::string text, const std::string& mark, const std::string& by) {
    for (std::size_t at = 0; (at = text.find(mark, at)) != std::string::npos; at += by.size()) {
        text.replace(at, mark.size(), by);
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const unsigned flags = size == 0 ? 0u : data[0];
    const std::string_view input(reinterpret_cast<const char*>(data) + (size == 0 ? 0 : 1),
                                 size == 0 ? 0 : size - 1);
    const std::vector<std::string_view> fields = fuzz::Split(input, fuzz::FileSeparator);
    const auto field = [&](std::size_t k) {
        return k < fields.size() ? std::string(fields[k]) : std::string();
    };

    fuzz::EmptyScratchFolder();
    const fs::path& root = fuzz::ScratchFolder();
    for (const char* folder : {"Groups", "Data", "Results"}) {
        fs::create_directory(root / folder);
    }
    fuzz::WriteSampleGroups(root / "Groups");
    fuzz::WriteSampleGroups(root / "Data");

    ServerSettings settings;
    settings.folders.base = root;
    settings.localeId = "ru_RU";
    settings.fixedTime = std::chrono::system_clock::time_point(std::chrono::seconds(1352110830));
    settings.analystToken = Token;
    settings.host = "127.0.0.1";
    settings.port = 8421;
    Router router(settings);
    (void)router.LoadInvitations();

    HttpRequest invite;
    invite.method = "POST";
    invite.path = "/api/groups/G/invitations";
    invite.headers = {{"host", "127.0.0.1:8421"},
                      {"authorization", std::string("Bearer ") + Token},
                      {"content-type", "application/json"}};
    invite.body = R"({"expert": "Эксперт"})";
    const HttpResponse invited = router.Handle(invite);
    fuzz::Require(invited.status == 201, "the invitation of the set-up is made");
    const std::string expert = nlohmann::json::parse(invited.body)["token"];

    HttpRequest request;
    request.method = field(0);
    request.path = Replaced(field(1), "{E}", expert);
    for (std::string_view rest = fields.size() > 2 ? fields[2] : std::string_view(); !rest.empty();) {
        const std::size_t amp = std::min(rest.find('&'), rest.size());
        const std::string_view item = rest.substr(0, amp);
        const std::size_t eq = std::min(item.find('='), item.size());
        const std::string name(item.substr(0, eq));
        // The significance tests simulate for seconds; their options are fuzzed with the analysis.
        if (name != "statistics") {
            request.query.emplace(name, std::string(item.substr(std::min(eq + 1, item.size()))));
        }
        rest.remove_prefix(std::min(amp + 1, rest.size()));
    }
    for (const std::string_view line :
         fuzz::Split(fields.size() > 3 ? fields[3] : std::string_view(), '\n')) {
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos) {
            std::string name(line.substr(0, colon));
            for (char& c : name) {
                c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            }
            request.headers.emplace(
                name,
                std::string(line.substr(colon + 1 + (colon + 1 < line.size() && line[colon + 1] == ' '))));
        }
    }
    if (flags & WithBearer) {
        request.headers.emplace("authorization", std::string("Bearer ") + Token);
    }
    if (flags & WithHost) {
        request.headers.emplace("host", "127.0.0.1:8421");
    }
    if (flags & WithCookie) {
        request.headers.emplace("cookie", std::string("zevo_token=") + Token);
    }
    if (flags & (WithJson | WithCsv)) {
        request.headers.emplace("content-type", flags & WithJson ? "application/json" : "text/csv");
    }
    request.body = field(4);

    const Snapshot before = TakeSnapshot(root);
    const HttpResponse response = router.Handle(request);
    fuzz::Require(response.status >= 100 && response.status <= 599, "the status is an HTTP status");
    bool policy = false;
    for (const auto& [name, value] : response.headers) {
        policy = policy || (name == "Content-Security-Policy" && value == "default-src 'self'");
        fuzz::Require(name.find_first_of("\r\n") == std::string::npos &&
                          value.find_first_of("\r\n") == std::string::npos,
                      "no header holds a line break");
    }
    fuzz::Require(policy, "every response has the Content-Security-Policy");
    if (response.status >= 400) {
        const nlohmann::json body = nlohmann::json::parse(response.body, nullptr, false);
        fuzz::Require(body.is_object() && body.contains("error") && body["error"].is_string(),
                      "a refusal is {\"error\": message}");
        fuzz::Require(TakeSnapshot(root) == before, "a refusal changes nothing");
    }
    return 0;
}

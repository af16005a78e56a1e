#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/CipherKey.h"
#include "files/UserFolders.h"
#include "statistics/EntropyBaseline.h"
#include "web/HttpMessage.h"
#include "web/Invitations.h"

namespace zevo {

// What the server's handlers work with: the three folders, the key, the locale of the reports, the
// analyst's token and the address the server listens on (for the Host and Origin checks and the links).
struct ServerSettings {
    UserFolders folders;
    CipherKey key;
    std::string localeId;
    std::optional<std::chrono::system_clock::time_point> fixedTime; // for tests: the reports' moment
    std::string analystToken;
    std::string host; // as the address shows it: "127.0.0.1", "[::1]", "localhost", ...
    int port = 0;
};

// The largest request bodies taken: a CSV to import, and anything else.
inline constexpr std::size_t MaxCsvBodyBytes = 5u << 20;
inline constexpr std::size_t MaxBodyBytes = 1u << 20;

// Every request of the server goes through here: the security checks first (Host, the tokens, Origin,
// the body's type and size), then the page or the API call. No request, however malformed, makes it
// throw or reach a path it has not checked.
class Router {
public:
    explicit Router(ServerSettings settings);

    // Reads the invitations kept in the group folders; returns what could not be read, for the log.
    std::vector<std::string> LoadInvitations();

    HttpResponse Handle(const HttpRequest& request);

    // The request's path as the log shows it: every token replaced by "…".
    static std::string LoggedPath(const std::string& path);

    const ServerSettings& Settings() const { return settings_; }

private:
    HttpResponse Route(const HttpRequest& request);
    HttpResponse RouteAnalyst(const HttpRequest& request, const std::vector<std::string>& parts);
    HttpResponse RouteGroup(const HttpRequest& request, bool dataFile, const std::string& code,
                            const std::vector<std::string>& rest);
    HttpResponse RouteExpert(const HttpRequest& request, const std::vector<std::string>& parts);
    bool IsAnalyst(const HttpRequest& request) const;
    std::string Origin() const;

    HttpResponse ListGroups();
    HttpResponse GroupOutput(const HttpRequest& request, bool dataFile, const std::string& code,
                             const std::string& what);
    HttpResponse NewGroup(const HttpRequest& request);
    HttpResponse ImportGroup(const HttpRequest& request, const std::string& code);
    HttpResponse Invite(const HttpRequest& request, const std::string& code);
    HttpResponse ListInvitations(const std::string& code);
    HttpResponse Questionnaire(const std::string& token);
    HttpResponse AnswerQuestion(const HttpRequest& request, const std::string& token,
                                const std::string& index);
    HttpResponse FinishQuestionnaire(const std::string& token);

    ServerSettings settings_;
    InvitationStore invitations_;
    // The chance baselines of the significance tests, simulated once per size for every request.
    EntropyBaselineCache baselines_;
};

} // namespace zevo

// zevo-pair serve as a process on 127.0.0.1: the start line, the log, the stops, the limits of the
// network side, a kill -9 in the middle of the questionnaires, and many experts at once.
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "files/FileIO.h"
#include "fixtures/GroupFixtures.h"

extern char** environ;

namespace zevo {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// One running server over `root`: its address, token and log.
class ServerProcess {
public:
    explicit ServerProcess(const fs::path& root, const std::string& listen = "127.0.0.1:0") {
        int out[2];
        int err[2];
        EXPECT_EQ(pipe(out), 0);
        EXPECT_EQ(pipe(err), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, err[0]);
        const std::string program = PathUtf8(fixtures::BinDir() / "zevo-pair");
        std::vector<std::string> args = {program, "serve", "--root", PathUtf8(root), "--listen", listen};
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        close(err[1]);
        err_ = err[0];
        // The log is read as it comes, or a full pipe would stop the server.
        drain_ = std::thread([this] {
            char buffer[4096];
            for (ssize_t got; (got = read(err_, buffer, sizeof buffer)) > 0;) {
                std::lock_guard lock(mutex_);
                log_.append(buffer, static_cast<std::size_t>(got));
            }
        });
        // The start line, or the end of the output when the server refuses to start.
        char c = 0;
        while (read(out[0], &c, 1) == 1 && c != '\n') {
            line_ += c;
        }
        close(out[0]);
        const std::size_t colon = line_.rfind(':');
        const std::size_t slash = line_.find("/?token=");
        if (line_.starts_with("ZEVO-Pair: http://127.0.0.1:") && slash != std::string::npos) {
            port_ = std::stoi(line_.substr(colon + 1, slash - colon - 1));
            token_ = line_.substr(slash + 8);
        }
    }
    ~ServerProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            Wait();
        }
        if (drain_.joinable()) {
            drain_.join();
        }
        close(err_);
    }

    // The exit status after a signal; -1 when it was killed by it.
    int Stop(int signal) {
        Signal(signal);
        return Wait();
    }
    void Signal(int signal) { kill(pid_, signal); }
    int Wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The log so far; after Stop or Wait, the whole of it.
    std::string Log() {
        if (pid_ == 0 && drain_.joinable()) {
            drain_.join();
        }
        std::lock_guard lock(mutex_);
        return log_;
    }

    httplib::Client Client() const {
        httplib::Client client("127.0.0.1", port_);
        client.set_bearer_token_auth(token_.c_str());
        client.set_read_timeout(30, 0);
        return client;
    }

    const std::string& line() const { return line_; }
    int port() const { return port_; }
    const std::string& token() const { return token_; }

private:
    pid_t pid_ = 0;
    int err_ = -1;
    std::thread drain_;
    std::mutex mutex_;
    std::string line_;
    std::string log_;
    int port_ = 0;
    std::string token_;
};

class ServeProcess : public testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"Groups", "Data"}) {
            fs::copy(fixtures::SourceDir() / "examples" / folder, root / folder, fs::copy_options::recursive);
        }
        fs::create_directories(root / "Results");
    }
    fixtures::TempDir root;
};

TEST_F(ServeProcess, PrintsOneLineLogsWithoutTokensAndStopsCleanly) {
    ServerProcess server(root.path());
    ASSERT_NE(server.port(), 0) << server.line() << server.Log();
    EXPECT_EQ(server.token().size(), 32u);
    httplib::Client client = server.Client();
    const auto groups = client.Get("/api/groups");
    ASSERT_TRUE(groups);
    EXPECT_EQ(groups->status, 200);
    const auto invited = client.Post("/api/groups/Laptops/invitations", std::string(R"({"expert": "Ann"})"),
                                     "application/json");
    ASSERT_TRUE(invited);
    ASSERT_EQ(invited->status, 201) << invited->body;
    const std::string expert = json::parse(invited->body)["token"];
    // The documents: the workbook as --format xlsx writes it, the PDF drawn by zevo-pair-render.
    const auto workbook = client.Get("/api/groups/Laptops/report.xlsx?outlier=1,5");
    ASSERT_TRUE(workbook);
    EXPECT_EQ(workbook->status, 200);
    EXPECT_TRUE(workbook->body.starts_with("PK"));
    EXPECT_TRUE(workbook->get_header_value("Content-Disposition")
                    .starts_with("attachment; filename=\"Laptops Pair.xlsx\""));
    const auto pdf = client.Get("/api/data/Laptops/report.pdf");
    ASSERT_TRUE(pdf);
    if (fs::exists(fixtures::BinDir() / "zevo-pair-render")) {
        EXPECT_EQ(pdf->status, 200) << pdf->body;
        EXPECT_TRUE(pdf->body.starts_with("%PDF-"));
    } else {
        EXPECT_EQ(pdf->status, 501);
    }
    httplib::Client anonymous("127.0.0.1", server.port());
    EXPECT_EQ(anonymous.Get(("/api/q/" + expert).c_str())->status, 200);
    EXPECT_EQ(anonymous.Get("/api/groups")->status, 401);
    // The library's own limit on the network side: a body past 5 MiB is not read.
    const auto huge = client.Post("/api/groups/Neu/import", std::string((5u << 20) + 10, 'a'), "text/csv");
    EXPECT_TRUE(!huge || huge->status == 413);
    // What the library refuses itself answers as the router does.
    httplib::Headers none;
    const auto unreadable = client.Post("/api/q/x/finish", none, "", 0, "");
    const auto lengthless = client.Get("/api/groups", {{"Content-Length", "abc"}});
    for (const auto* refused : {&unreadable, &lengthless}) {
        if (*refused && (*refused)->status >= 400) {
            EXPECT_TRUE((*refused)->body.starts_with("{\"error\":")) << (*refused)->body;
            EXPECT_EQ((*refused)->get_header_value("Content-Security-Policy"), "default-src 'self'");
        }
    }

    EXPECT_EQ(server.Stop(SIGTERM), 0);
    const std::string log = server.Log();
    EXPECT_NE(log.find("GET /api/groups 200 "), std::string::npos) << log;
    EXPECT_NE(log.find("GET /api/q/… 200 "), std::string::npos) << log;
    EXPECT_NE(log.find("GET /api/groups 401 "), std::string::npos) << log;
    EXPECT_EQ(log.find(server.token()), std::string::npos) << log;
    EXPECT_EQ(log.find(expert), std::string::npos) << log;
}

TEST_F(ServeProcess, ARequestInFlightIsAnsweredBeforeTheServerStops) {
    ServerProcess server(root.path());
    // A request whose body is still on its way when the stop arrives: the server has its head and waits
    // for the rest, however busy the machine is, so the stop surely falls inside the request.
    const std::string body = R"({"code": "Flight", "objects": ["A", "B", "C"]})";
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(socket, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(server.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const auto sendAll = [socket](const std::string& bytes) {
        return send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    };
    const std::string head = "POST /api/groups HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                             "\r\nAuthorization: Bearer " + server.token() +
                             "\r\nContent-Type: application/json\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    ASSERT_TRUE(sendAll(head + body.substr(0, 10)));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    server.Signal(SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(sendAll(body.substr(10)));
    std::string response;
    char buffer[4096];
    for (ssize_t got; (got = recv(socket, buffer, sizeof buffer, 0)) > 0;) {
        response.append(buffer, static_cast<std::size_t>(got));
    }
    close(socket);
    EXPECT_TRUE(response.starts_with("HTTP/1.1 201")) << response;
    EXPECT_EQ(server.Wait(), 0);
    EXPECT_TRUE(fs::is_directory(root.path() / "Groups" / "Flight"));
}

TEST_F(ServeProcess, SigintStopsItAndAnAddressInUseIsRefused) {
    ServerProcess first(root.path());
    ASSERT_NE(first.port(), 0) << first.Log();
    ServerProcess second(root.path(), "127.0.0.1:" + std::to_string(first.port()));
    EXPECT_EQ(second.line(), "");
    EXPECT_EQ(second.Wait(), 1);
    EXPECT_NE(second.Log().find(std::to_string(first.port())), std::string::npos) << second.Log();
    EXPECT_EQ(first.Stop(SIGINT), 0);
}

TEST_F(ServeProcess, AKilledServerResumesEveryQuestionnaire) {
    std::vector<std::string> tokens;
    {
        ServerProcess server(root.path());
        httplib::Client client = server.Client();
        for (const char* expert : {"Ann", "Bob"}) {
            const auto invited = client.Post("/api/groups/Laptops/invitations",
                                             json{{"expert", expert}}.dump(), "application/json");
            ASSERT_TRUE(invited && invited->status == 201);
            tokens.push_back(json::parse(invited->body)["token"]);
        }
        for (int k = 0; k < 4; ++k) {
            const auto answered =
                client.Put(("/api/q/" + tokens[k % 2] + "/answers/" + std::to_string(k)).c_str(),
                           std::string(R"({"choice": "right"})"), "application/json");
            ASSERT_TRUE(answered && answered->status == 204);
        }
        EXPECT_EQ(server.Stop(SIGKILL), -1);
    }
    ServerProcess again(root.path());
    httplib::Client client = again.Client();
    EXPECT_EQ(json::parse(client.Get(("/api/q/" + tokens[0]).c_str())->body)["answers"],
              json::parse(R"(["right", null, "right", null, null, null, null, null, null, null])"));
    EXPECT_EQ(json::parse(client.Get(("/api/q/" + tokens[1]).c_str())->body)["answers"],
              json::parse(R"([null, "right", null, "right", null, null, null, null, null, null])"));
}

TEST_F(ServeProcess, ASlowClientIsCutOff) {
    ServerProcess server(root.path());
    httplib::Client client("127.0.0.1", server.port());
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(server.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string partial = "GET /api/groups HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    ASSERT_EQ(write(socket, partial.data(), partial.size()), static_cast<ssize_t>(partial.size()));
    const auto start = std::chrono::steady_clock::now();
    char c = 0;
    timeval wait{20, 0};
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    while (read(socket, &c, 1) > 0) {
    }
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    close(socket);
    EXPECT_GE(seconds, 9.0);
    EXPECT_LT(seconds, 12.0) << "the server kept a connection without a whole request for " << seconds
                             << " s";
}

TEST_F(ServeProcess, FortyFiveExpertsAnsweringAtOnceLoseNoAnswer) {
    ServerProcess server(root.path());
    httplib::Client client = server.Client();
    std::vector<std::pair<std::string, std::string>> experts; // group, token
    for (int group = 0; group < 3; ++group) {
        const std::string code = "Panel" + std::to_string(group);
        std::string objects;
        for (int k = 0; k < 15; ++k) {
            objects += (k ? ", \"Объект " : "\"Объект ") + std::to_string(k) + "\"";
        }
        ASSERT_EQ(client
                      .Post("/api/groups", "{\"code\": \"" + code + "\", \"objects\": [" + objects + "]}",
                            "application/json")
                      ->status,
                  201);
        for (int e = 0; e < 15; ++e) {
            const auto invited =
                client.Post(("/api/groups/" + code + "/invitations").c_str(),
                            json{{"expert", "Эксперт " + std::to_string(e)}}.dump(), "application/json");
            ASSERT_TRUE(invited && invited->status == 201) << (invited ? invited->body : "");
            experts.emplace_back(code, json::parse(invited->body)["token"]);
        }
    }
    std::atomic<int> failures = 0;
    std::vector<std::thread> threads;
    for (const auto& [code, token] : experts) {
        threads.emplace_back([&, token = token] {
            httplib::Client expert("127.0.0.1", server.port());
            expert.set_read_timeout(30, 0);
            for (int k = 0; k < 105; ++k) {
                const auto answered =
                    expert.Put(("/api/q/" + token + "/answers/" + std::to_string(k)).c_str(),
                               std::string(k % 3 ? R"({"choice": "left"})" : R"({"choice": "right"})"),
                               "application/json");
                failures += !answered || answered->status != 204;
            }
            const auto finished = expert.Post(("/api/q/" + token + "/finish").c_str());
            failures += !finished || finished->status != 201;
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, 0);
    for (int group = 0; group < 3; ++group) {
        const auto report = client.Get(("/api/groups/Panel" + std::to_string(group) + "/results").c_str());
        ASSERT_TRUE(report);
        EXPECT_EQ(report->status, 200) << report->body;
        EXPECT_EQ(json::parse(report->body)["experts"].size(), 15u) << report->body.substr(0, 400);
    }
    for (const auto& [code, token] : experts) {
        const json state = json::parse(client.Get(("/api/q/" + token).c_str())->body);
        EXPECT_TRUE(state["finished"]);
        EXPECT_EQ(std::count(state["answers"].begin(), state["answers"].end(), json(nullptr)), 0);
    }
}

} // namespace
} // namespace zevo

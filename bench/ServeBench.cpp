// The cost of zevo-pair serve: GET results of the 15 x 15 sample over HTTP against the same analysis in
// process (the ratio is the HTTP overhead), and 45 experts answering their 105 pairs at once (answers
// per second, the slowest answer). The server runs as its own process on 127.0.0.1 over a copy of the
// samples beside the built programs.
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <httplib.h>
#include <latch>
#include <mutex>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "analysis/GroupAnalysis.h"
#include "analysis/ResultsJson.h"
#include "core/Defaults.h"

// Measures one analysis called directly and then through a running server, and after that a burst
// of parallel clients. TheServer starts the child process at its first call and the HTTP
// benchmarks share it; Client() hands out separate clients that carry the token read from the
// child's first output line. Nothing here deletes the groups a benchmark creates, so the burst
// uses new codes in each round. The process and its folder go when the static object is destroyed
// at normal exit.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Follows the /proc link to the running executable, so the result does not depend on the working
// directory.
fs::path ProgramFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

// One server over a fresh copy of the samples, for the whole run.
class Server {
public:
    Server() {
        root_ = fs::temp_directory_path() / ("zevo-serve-bench-" + std::to_string(getpid()));
        // A folder left by an earlier process with the same id would otherwise mix into the fresh
        // copy.
        fs::remove_all(root_);
        fs::create_directories(root_);
        for (const char* folder : {"Groups", "Data"}) {
            fs::copy(ProgramFolder() / folder, root_ / folder, fs::copy_options::recursive);
        }
        fs::create_directories(root_ / "Results");
        int out[2];
        if (pipe(out) != 0) {
            throw std::runtime_error("pipe");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output becomes the pipe's write end, which is how the start line
        // reaches this process.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const std::string program = (ProgramFolder() / "zevo-pair").string();
        std::string root = root_.string();
        // Port 0 lets the system pick a free port; the real one is read from the start line below.
        std::vector<std::string> args = {program, "serve", "--root", root, "--listen", "127.0.0.1:0"};
        std::vector<char*> argv;
        // argv points into the strings of args, so args must not change or go away before
        // posix_spawn returns.
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
            throw std::runtime_error("cannot start " + program);
        }
        // With this copy of the write end still open, read would never report the end of output if
        // the child exited before printing a newline.
        close(out[1]);
        std::string line;
        for (char c = 0; read(out[0], &c, 1) == 1 && c != '\n';) {
            line += c;
        }
        close(out[0]);
        const std::size_t slash = line.find("/?token=");
        if (slash == std::string::npos) {
            throw std::runtime_error("no start line: " + line);
        }
        // For a line ending in ":40123/?token=abc", the last colon before the slash gives port
        // 40123, as stoi stops at the slash, and skipping the 8 characters of "/?token=" leaves
        // abc.
        port_ = std::stoi(line.substr(line.rfind(':', slash) + 1));
        token_ = line.substr(slash + 8);
    }
    ~Server() {
        kill(pid_, SIGTERM);
        int status = 0;
        // The child must have ended before its folder is deleted; waiting also reaps it.
        waitpid(pid_, &status, 0);
        fs::remove_all(root_);
    }
    httplib::Client Client() const {
        httplib::Client client("127.0.0.1", port_);
        client.set_bearer_token_auth(token_.c_str());
        client.set_keep_alive(true);
        client.set_read_timeout(60, 0);
        return client;
    }

private:
    fs::path root_;
    pid_t pid_ = 0;
    int port_ = 0;
    std::string token_;
};

Server& TheServer() {
    static Server server;
    return server;
}

void BM_ResultsInProcess(benchmark::State& state) {
    const auto locale = zevo::CreateLocaleServices("ru_RU");
    const fs::path sample = ProgramFolder() / zevo::GroupsFolderName / "Energy15";
    for (auto _ : state) {
        zevo::Result<zevo::GroupAnalysis> analysis =
            zevo::AnalyseGroupAt(sample, {}, zevo::CipherKey(), *locale);
        benchmark::DoNotOptimize(zevo::ResultsToJson(analysis.value().results));
    }
}
BENCHMARK(BM_ResultsInProcess)->Unit(benchmark::kMillisecond);

void BM_ResultsOverHttp(benchmark::State& state) {
    // Taken before the loop, so that starting the server is not timed.
    httplib::Client client = TheServer().Client();
    for (auto _ : state) {
        const auto response = client.Get("/api/groups/Energy15/results");
        if (!response || response->status != 200) {
            state.SkipWithError("GET results failed");
            break;
        }
        benchmark::DoNotOptimize(response->body.data());
    }
}
BENCHMARK(BM_ResultsOverHttp)->Unit(benchmark::kMillisecond);

// 3 groups of 15 objects, 15 experts each, every expert answering the 105 pairs on a connection of
// their own, all at once.
void BM_FortyFiveExpertsAtOnce(benchmark::State& state) {
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        httplib::Client client = TheServer().Client();
        std::vector<std::string> tokens;
        std::string objects;
        // 15 objects make 15 * 14 / 2 = 105 pairs, the number of answers each expert sends below.
        for (int k = 0; k < 15; ++k) {
            objects += (k ? ", \"Объект " : "\"Объект ") + std::to_string(k) + "\"";
        }
        for (int group = 0; group < 3; ++group) {
            // The round number keeps the codes of different iterations apart: the first group of
            // the second round is Bench1-0.
            const std::string code = "Bench" + std::to_string(round) + "-" + std::to_string(group);
            client.Post("/api/groups", "{\"code\": \"" + code + "\", \"objects\": [" + objects + "]}",
                        "application/json");
            for (int e = 0; e < 15; ++e) {
                const auto invited =
                    client.Post(("/api/groups/" + code + "/invitations").c_str(),
                                json{{"expert", "Э" + std::to_string(e)}}.dump(), "application/json");
                tokens.push_back(json::parse(invited->body)["token"]);
            }
        }
        ++round;
        std::atomic<int> failures = 0;
        std::mutex mutex;
        double slowest = 0;
        double slowestConnect = 0; // the first request of each expert, the connection made
        // Every expert is connected before the answers are timed.
        std::latch connected(static_cast<std::ptrdiff_t>(tokens.size()));
        std::chrono::steady_clock::time_point first = std::chrono::steady_clock::time_point::max();
        std::chrono::steady_clock::time_point last{};
        state.ResumeTiming();
        std::vector<std::thread> experts;
        for (const std::string& token : tokens) {
            // Everything but the token is captured by reference, which holds because the threads
            // are joined before these locals go out of scope.
            experts.emplace_back([&, token] {
                httplib::Client expert = TheServer().Client();
                const auto connecting = std::chrono::steady_clock::now();
                // Makes the connection ahead of the timed answers; it counts as a failure when no
                // response arrives.
                failures += !expert.Get(("/api/q/" + token).c_str());
                const double connect =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - connecting)
                        .count();
                {
                    std::lock_guard lock(mutex);
                    slowestConnect = std::max(slowestConnect, connect);
                }
                // Holds each thread until all 45 have made their first request, so the answering
                // starts together and connecting stays out of its times.
                connected.arrive_and_wait();
                const auto start = std::chrono::steady_clock::now();
                double mine = 0;
                for (int k = 0; k < 105; ++k) {
                    const auto before = std::chrono::steady_clock::now();
                    const auto answered =
                        expert.Put(("/api/q/" + token + "/answers/" + std::to_string(k)).c_str(),
                                   std::string(R"({"choice": "left"})"), "application/json");
                    mine = std::max(mine, std::chrono::duration<double, std::milli>(
                                              std::chrono::steady_clock::now() - before)
                                              .count());
                    failures += !answered || answered->status != 204;
                }
                const auto end = std::chrono::steady_clock::now();
                // Each thread merges its figures once, after its last answer, so waiting for the
                // lock does not slow its own measured requests.
                std::lock_guard lock(mutex);
                slowest = std::max(slowest, mine);
                first = std::min(first, start);
                last = std::max(last, end);
            });
        }
        for (std::thread& expert : experts) {
            expert.join();
        }
        // From the earliest start to the latest end over all threads: 4,725 answers in 2 seconds
        // would give 2,362.5 per second.
        const double seconds = std::chrono::duration<double>(last - first).count();
        if (failures != 0) {
            state.SkipWithError("answers were lost");
        }
        state.counters["answers_per_second"] = 45 * 105 / seconds;
        state.counters["slowest_answer_ms"] = slowest;
        state.counters["slowest_connect_ms"] = slowestConnect;
    }
}
// Real time, because the work runs in other threads and in the server process, outside the main
// thread's CPU time.
BENCHMARK(BM_FortyFiveExpertsAtOnce)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

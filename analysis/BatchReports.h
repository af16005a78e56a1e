#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Defaults.h"
#include "core/Result.h"
#include "files/CipherKey.h"

namespace zevo {

enum class ResultsFormat { Text, Json };

// The file name a group's output gets in an output folder: "<code> Pair.rtf" (the text report, as the
// window's Save proposes it) or "<code>.json".
std::string OutputFileName(const std::string& groupCode, ResultsFormat format);

// What one call over many groups asks for.
struct BatchRequest {
    std::vector<std::filesystem::path> paths; // every PATH as `report` takes it
    std::filesystem::path outputFolder;
    ResultsFormat format = ResultsFormat::Text;
    double outlierFactor = DefaultOutlierFactor;
    bool statistics = false; // add the significance tests to every output
    int jobs = 1;            // worker threads
    std::string localeId;
    std::optional<std::chrono::system_clock::time_point> fixedTime; // for tests: the header's moment
};

struct BatchOutcome {
    std::size_t written = 0;
    // The message of every refused group, in the order of the paths.
    std::vector<std::string> refusals;
};

// The paths whose group codes repeat an earlier path's, as a message; none when every code is unique.
std::optional<std::string> DuplicateGroupCodes(const std::vector<std::filesystem::path>& paths);

// Analyses every group of `request` on `request.jobs` threads, each with its own locale services, line
// buffer and state, and writes each output file atomically into the output folder. A refused group does
// not stop the others. `progress(done, total)` is called after every group, from one thread at a time.
BatchOutcome RunBatchReports(const BatchRequest& request, const CipherKey& key,
                             const std::function<void(std::size_t, std::size_t)>& progress = {});

} // namespace zevo

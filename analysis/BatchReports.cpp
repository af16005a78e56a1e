/*
 * Turns a list of groups into one output file each, shared out over a pool of threads. Workers
 * draw indexes from an atomic counter and write only the slots of their own index, so the refusals
 * and the finished marks need no lock; the mutex covers just the progress count and callback. The
 * outcome is put together after the threads have joined, in path order, whatever order the groups
 * ended in.
 */
#include "analysis/BatchReports.h"

#include <atomic>
#include <map>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "analysis/GroupAnalysis.h"
#include "analysis/GroupSource.h"
#include "analysis/ReportFrame.h"
#include "analysis/ResultsJson.h"
#include "core/LocaleServices.h"
#include "core/Messages.h"
#include "core/ReportLines.h"
#include "core/Text.h"
#include "files/FileIO.h"

namespace zevo {

namespace fs = std::filesystem;

std::string OutputFileName(const std::string& groupCode, ResultsFormat format) {
    return groupCode + (format == ResultsFormat::Json ? ".json" : " Pair.rtf");
}

std::optional<std::string> DuplicateGroupCodes(const std::vector<fs::path>& paths) {
    std::map<std::string, std::size_t> first;
    std::string message;
    for (std::size_t k = 0; k < paths.size(); ++k) {
        const std::string code = GroupCodeOfPath(paths[k]);
        // emplace keeps the first index of a code, so a third path with that code is reported
        // against the first, not the second. Equal codes would give equal output names, and one
        // group's file would replace the other's.
        const auto [at, added] = first.emplace(code, k);
        if (!added) {
            if (!message.empty()) {
                message += "; ";
            }
            message += Tr("{0} has the group code \"{1}\" of {2}", DisplayPath(paths[k]),
                          QuoteForMessage(code), DisplayPath(paths[at->second]));
        }
    }
    if (message.empty()) {
        return std::nullopt;
    }
    return message;
}

namespace {

// One worker's own tools: ICU's formatters and collators are not shared between threads.
class Worker {
public:
    Worker(const BatchRequest& request, const CipherKey& key)
        : request_(request), key_(key), locale_(CreateLocaleServices(request.localeId, request.fixedTime)) {}

    Status Analyse(const fs::path& path) {
        // The baselines live as long as the worker, so groups handled by one thread share them.
        const AnalysisOptions options{request_.outlierFactor, request_.statistics, &baselines_};
        Result<GroupAnalysis> analysis = AnalyseGroupAt(path, options, key_, *locale_);
        if (!analysis) {
            return analysis.error();
        }
        const AnalysisResults& results = analysis->results;
        std::string bytes;
        if (request_.format == ResultsFormat::Json) {
            bytes = ResultsToJson(results);
        } else {
            WriteReport(results, *locale_, report_);
            bytes = EncodeReportFile(report_.Lines());
        }
        return WriteFileAtomically(
            request_.outputFolder / PathFromUtf8(OutputFileName(analysis->group.groupCode, request_.format)),
            bytes);
    }

private:
    // The request and the key are only referenced and must outlive the worker.
    const BatchRequest& request_;
    const CipherKey& key_;
    std::unique_ptr<LocaleServices> locale_;
    ReportLines report_;
    EntropyBaselineCache baselines_;
};

} // namespace

BatchOutcome RunBatchReports(const BatchRequest& request, const CipherKey& key,
                             const std::function<void(std::size_t, std::size_t)>& progress) {
    const std::size_t total = request.paths.size();
    std::vector<std::optional<std::string>> refusals(total);
    std::atomic<std::size_t> next{0};
    std::mutex progressMutex;
    std::size_t done = 0;

    // Out of memory, a group is left unfinished and a worker stops; the others go on, and what is left
    // unfinished at the end is refused. Nothing that allocates runs in the handlers.
    std::vector<char> finished(total, 0);
    auto work = [&] {
        try {
            Worker worker(request, key);
            // Each index is handed out once: with 3 groups and 2 threads, one may take 0 and 2 and
            // the other 1.
            for (std::size_t k = next++; k < total; k = next++) {
                try {
                    if (Status status = worker.Analyse(request.paths[k]); !status) {
                        refusals[k] = status.error().message;
                    }
                    // Set for a refused group too: it means the attempt came to an end. A char per
                    // group, unlike packed bits, lets two threads mark neighbouring groups at
                    // once.
                    finished[k] = 1;
                } catch (const std::bad_alloc&) {
                }
                // A group that ran out of memory is counted as well. The callback runs under the
                // lock, so a slow one holds up the other workers.
                const std::lock_guard lock(progressMutex);
                ++done;
                if (progress) {
                    progress(done, total);
                }
            }
        } catch (const std::bad_alloc&) {
        }
    };
    // Jobs below 1 count as 1, and 8 jobs for 3 paths make 3 threads.
    const std::size_t threads =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(request.jobs, 1)), total);
    if (threads <= 1) {
        work();
    } else {
        // Under a limit on memory or processes a thread may not start: the ones that did, and this one,
        // do the work.
        std::vector<std::jthread> pool;
        pool.reserve(threads - 1);
        try {
            for (std::size_t t = 1; t < threads; ++t) {
                pool.emplace_back(work);
            }
        } catch (const std::system_error&) {
        }
        // The calling thread is a worker too, hence one fewer in the pool. The pool joins at the
        // end of this block, before the slots are read.
        work();
    }

    BatchOutcome outcome;
    for (std::size_t k = 0; k < total; ++k) {
        // Tested first, because copying a refusal's message can itself run out of memory and leave
        // an empty slot that would count as written.
        if (!finished[k]) {
            outcome.refusals.push_back(Tr("{0}: out of memory.", DisplayPath(request.paths[k])));
        } else if (refusals[k]) {
            outcome.refusals.push_back(std::move(*refusals[k]));
        } else {
            ++outcome.written;
        }
    }
    return outcome;
}

} // namespace zevo

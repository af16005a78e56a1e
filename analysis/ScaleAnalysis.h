#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/LocaleServices.h"
#include "core/Result.h"
#include "files/CipherKey.h"
#include "files/Judgements.h"
#include "files/LineBuffer.h"
#include "statistics/JudgementModels.h"
#include "statistics/StatisticsResults.h"

namespace zevo {

// `zevo-pair scale`: the scale models with their uncertainty over any connected set of judgements, ties
// and pairs left out included, beside the specified analysis of complete groups.

// What the judgements are: their counts and how they cover the pairs.
struct ScaleDesign {
    int32_t objects = 0;
    int32_t experts = 0;
    int64_t judgements = 0;
    int64_t ties = 0;
    int64_t pairsJudged = 0; // pairs judged at least once
    int64_t pairs = 0;       // n(n-1)/2
    int64_t perObjectMin = 0;
    double perObjectMedian = 0;
    int64_t perObjectMax = 0;
    bool connected = false;
    bool estimateExists = false;
};

struct ScaleExpert {
    int64_t judgements = 0;
    int64_t ties = 0;
    // The classical circular triads, for an expert who judged every pair without a tie.
    std::optional<ExpertConsistency> consistency;
};

struct ScaleResults {
    std::vector<std::string> objectNames;
    std::vector<JudgingExpert> experts;
    std::vector<int64_t> judgementsPerObject; // n
    ScaleDesign design;
    JudgementFit fit;
    std::vector<ScaleExpert> expertFigures; // one per expert
    // Over the fit's abilities and covariance, as the statistics step computes them for a complete group:
    // per expert infit and outfit over the pairs the expert judged (a tie scoring 0.5), per pair of
    // objects the Wald tests with Holm's adjustment and per object the rank interval, and the scale's
    // separation reliability and separation (its split-half figure is left out).
    std::vector<ExpertFitFigures> expertFit;
    DifferenceFigures differences;
    ReliabilityFigures reliability;
};

// The judgements that PATH names: a group folder or an answer file in one (answer files of either
// form), a CSV of judgements (a name ending in ".csv"), or any other file as a group data file.
Result<JudgementSet> ReadJudgementsAt(const std::filesystem::path& path, const CipherKey& key,
                                      const LocaleServices& locale, LineBuffer& buffer);

// The sums over the experts per pair, i < j.
JudgementTallies TallyJudgements(const JudgementSet& set);

// The model's name as --model takes it and the JSON's "model" writes it: "bt", "davidson" or "tm".
const char* JudgementModelName(JudgementModel model);

// Fits `model`, or by default Davidson's when there is a tie and Bradley-Terry otherwise. Refused, with
// the objects named: judgements whose pairs fall apart (no common scale), Davidson's model on judgements
// without a tie, Davidson's model where its estimate does not exist. `source` begins the messages.
Result<ScaleResults> ComputeScale(const JudgementSet& set, std::optional<JudgementModel> model,
                                  const std::string& source);

// The views of the results: the Russian text (plain lines, UTF-8, LF), the JSON ("zevo-pair-scale/1",
// UTF-8, LF) and the CSV of the objects (UTF-8 with a byte-order mark, commas, CR LF, unrounded numbers
// with a point). The text's decimal separator is `decimalSeparator`.
std::string ScaleText(const ScaleResults& results, const std::string& decimalSeparator);
std::string ScaleJson(const ScaleResults& results);
std::string ScaleCsv(const ScaleResults& results);

} // namespace zevo

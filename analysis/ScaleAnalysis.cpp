/*
 * Turns a set of pairwise judgements into a fitted scale with the figures that describe it.
 * ReadJudgementsAt obtains the set from a path; ComputeScale validates it, sums it per pair and
 * passes one ScaleResults through the filling steps. The order of those steps matters: the design
 * counts come first, because the choice of model, the test for a complete group and the circular
 * triads read them, and the fit has to be stored before the expert fit, differences and
 * reliability are worked out from it. ComputeScale returns its refusals as Error values whose text
 * begins with `source`.
 */
#include "analysis/ScaleAnalysis.h"

#include <algorithm>
#include <unordered_map>

#include "analysis/GroupSource.h"
#include "core/Messages.h"
#include "core/Text.h"
#include "files/FileIO.h"
#include "files/JudgementCsv.h"
#include "statistics/CircularTriads.h"
#include "statistics/Differences.h"
#include "statistics/ExpertFit.h"
#include "statistics/Reliability.h"
#include "statistics/ScaleModels.h"

namespace zevo {
namespace {

namespace fs = std::filesystem;

// The classical circular triads need (n^3 - n)/24 in 32 bits.
constexpr int32_t kMaxObjectsForTriads = 1000;

// Letter case does not matter, so "data.CSV" counts too. A file named just ".csv" does not:
// std::filesystem takes a leading dot as part of the stem and gives an empty extension.
bool IsCsvName(const fs::path& path) {
    const std::string extension = PathUtf8(path.extension());
    return extension.size() == 4 && EndsWithAsciiNoCase(extension, ".csv");
}

std::string Quoted(std::string_view text) {
    return "\"" + QuoteForMessage(text) + "\"";
}

// `objects` holds 0-based indices into `names`, which must all be in range. With names A, B, C and
// objects {0, 2} the result is "A", "C", each name in its own quotes; no objects give an empty
// string.
std::string NameList(const std::vector<std::string>& names, const std::vector<int32_t>& objects) {
    std::string list;
    for (const int32_t k : objects) {
        list += (list.empty() ? "" : ", ") + Quoted(names[static_cast<std::size_t>(k)]);
    }
    return list;
}

// Returns an empty status when the fit may go ahead. Connection is tested first and for every
// model, since abilities in separate groups have no common zero. Existence of the estimate is a
// reason to refuse for Davidson alone; the other models pass, and ComputeScale records the answer
// in the design instead.
Status CheckModelApplies(const JudgementSet& set, const JudgementTallies& tallies, JudgementModel model,
                         const std::string& source) {
    const std::vector<std::vector<int32_t>> components = ComparisonComponents(tallies);
    if (components.size() > 1) {
        std::string groups;
        for (std::size_t c = 0; c < components.size(); ++c) {
            groups += (c == 0 ? "" : "; ") + std::to_string(c + 1) + ") " +
                      NameList(set.objectNames, components[c]);
        }
        return Error{Tr("{0}: the objects fall into {1} groups that were never compared with one another, so "
                        "they have no common scale: {2}.",
                        source, components.size(), groups)};
    }
    if (model != JudgementModel::Davidson) {
        return {};
    }
    const EstimateExistence existence = CheckEstimateExists(tallies, model);
    if (existence.exists) {
        return {};
    }
    // This case needs its own text: the lists of objects that never lose or never win, which the
    // general message below prints, do not describe it.
    if (existence.tiesRunOneWay) {
        return Error{
            Tr("{0}: Davidson's model has no estimate here: no pair was judged both ways and the wins "
               "along the ties all run one way, so the tie parameter grows without bound. Use "
               "--model bt (ties as half wins, bias-reduced where needed).",
               source)};
    }
    return Error{Tr("{0}: Davidson's model has no estimate here: {1} never lose to the other objects and {2} "
                    "never beat them (a tie counting as half a win both ways). Use --model bt (bias-reduced "
                    "where the estimate does not exist).",
                    source, NameList(set.objectNames, existence.neverLose),
                    NameList(set.objectNames, existence.neverWin))};
}

// Needs at least one object, because the smallest and largest counts are read from the ends of the
// sorted list; ComputeScale has already refused fewer than two. The per-expert counts set here are
// what FillConsistency later uses to pick its experts.
void FillDesign(const JudgementSet& set, const JudgementTallies& tallies, ScaleResults& results) {
    const auto n = static_cast<int64_t>(set.objectNames.size());
    ScaleDesign& d = results.design;
    d.objects = static_cast<int32_t>(n);
    d.experts = static_cast<int32_t>(set.experts.size());
    d.judgements = static_cast<int64_t>(set.judgements.size());
    results.judgementsPerObject.assign(static_cast<std::size_t>(n), 0);
    results.expertFigures.assign(set.experts.size(), ScaleExpert{});
    for (const Judgement& j : set.judgements) {
        const bool tie = j.outcome == Outcome::Tie;
        d.ties += tie ? 1 : 0;
        // A judgement counts for both of its objects, so these figures add up to twice the number
        // of judgements.
        ++results.judgementsPerObject[static_cast<std::size_t>(j.first)];
        ++results.judgementsPerObject[static_cast<std::size_t>(j.second)];
        ScaleExpert& e = results.expertFigures[static_cast<std::size_t>(j.expert)];
        ++e.judgements;
        e.ties += tie ? 1 : 0;
    }
    d.pairsJudged = static_cast<int64_t>(tallies.pairs.size());
    d.pairs = n * (n - 1) / 2;
    std::vector<int64_t> sorted = results.judgementsPerObject;
    std::sort(sorted.begin(), sorted.end());
    d.perObjectMin = sorted.front();
    d.perObjectMax = sorted.back();
    // With an even count the median is the mean of the two middle values: {2, 4, 6, 8} gives
    // middle = 2 and (4 + 6) / 2 = 5. With an odd count, {2, 4, 6} gives middle = 1 and the value
    // 4.
    const std::size_t middle = sorted.size() / 2;
    d.perObjectMedian = sorted.size() % 2 == 1
                            ? static_cast<double>(sorted[middle])
                            : (static_cast<double>(sorted[middle - 1]) + sorted[middle]) / 2;
}

// The circular triads of every expert who judged every pair without a tie, from the expert's wins.
void FillConsistency(const JudgementSet& set, ScaleResults& results) {
    const auto n = static_cast<int32_t>(set.objectNames.size());
    if (n > kMaxObjectsForTriads) {
        return;
    }
    // A row left empty marks an expert without the figure; the two loops below skip it, and
    // `consistency` stays unset.
    std::vector<std::vector<int32_t>> points(set.experts.size());
    for (std::size_t e = 0; e < set.experts.size(); ++e) {
        const ScaleExpert& figures = results.expertFigures[e];
        // An equal count proves that each pair was judged only because ComputeScale has already
        // refused an expert who judged one pair twice. Otherwise a repeated pair could stand in
        // for a missing one.
        if (figures.ties == 0 && figures.judgements == results.design.pairs) {
            points[e].assign(static_cast<std::size_t>(n), 0);
        }
    }
    for (const Judgement& j : set.judgements) {
        std::vector<int32_t>& p = points[static_cast<std::size_t>(j.expert)];
        if (!p.empty()) {
            // A tie cannot reach this line, since rows are set up just for experts without one.
            // Any outcome other than First is therefore a win for the second object.
            ++p[static_cast<std::size_t>(j.outcome == Outcome::First ? j.first : j.second)];
        }
    }
    for (std::size_t e = 0; e < points.size(); ++e) {
        if (!points[e].empty()) {
            results.expertFigures[e].consistency = ComputeExpertConsistency(points[e]);
        }
    }
}

// Every expert judged every pair once, without a tie, within the specified analysis's limits.
bool IsCompleteGroup(const ScaleResults& results) {
    const ScaleDesign& d = results.design;
    // No expert can exceed `pairs` judgements once repeats are refused, so the total reaches
    // experts * pairs only if everyone judged everything. Three experts and four objects need 3 *
    // 6 = 18.
    return d.ties == 0 && d.objects <= MaxObjects && d.experts <= MaxExperts &&
           d.judgements == static_cast<int64_t>(d.experts) * d.pairs;
}

// For a complete group the Bradley-Terry fit is the one of the statistics step, so that `scale --model bt`
// and `report --statistics` print one fit.
std::optional<JudgementFit> FitOfCompleteGroup(const JudgementSet& set, int32_t n) {
    // The braces zero the matrix before counting. The row is the winner and the column the loser:
    // first = 2, second = 5 with the second object winning adds one to counts[5][2].
    // IsCompleteGroup must hold beforehand, as a tie would be counted here as a win for the second
    // object.
    CountMatrix counts{};
    for (const Judgement& j : set.judgements) {
        const bool firstWins = j.outcome == Outcome::First;
        ++counts[firstWins ? j.first : j.second][firstWins ? j.second : j.first];
    }
    std::optional<ScaleModelFit> fitted = FitScaleModel(counts, n, ScaleLink::Logit);
    if (!fitted) {
        return std::nullopt;
    }
    JudgementFit fit;
    fit.model = JudgementModel::BradleyTerry;
    fit.method = fitted->method;
    fit.abilities = std::move(fitted->abilities);
    fit.standardErrors = std::move(fitted->standardErrors);
    fit.covariance = std::move(fitted->covariance);
    fit.worths = std::move(fitted->worths);
    fit.deviance = fitted->deviance.value_or(0);
    fit.df = fitted->df;
    fit.iterations = fitted->iterations;
    return fit;
}

// Scores are seen from the first object: 1 for its win, 0.5 for a tie, 0 for its loss. The order
// of first and second is kept as judged, unlike in the tallies, so the score must not be separated
// from that order.
std::vector<ScoredJudgement> ScoredJudgementsOf(const JudgementSet& set) {
    std::vector<ScoredJudgement> scored;
    scored.reserve(set.judgements.size());
    for (const Judgement& j : set.judgements) {
        const double outcome = j.outcome == Outcome::First ? 1.0 : (j.outcome == Outcome::Tie ? 0.5 : 0.0);
        scored.push_back(ScoredJudgement{j.expert, j.first, j.second, outcome});
    }
    return scored;
}

// Expert fit, differences and reliability over the fit. Davidson's abilities are measured by the
// Bradley-Terry probabilities they give, those of a judgement that is not a tie.
void FillFitFigures(const JudgementSet& set, ScaleResults& results) {
    const JudgementFit& fit = results.fit;
    const std::vector<ScoredJudgement> scored = ScoredJudgementsOf(set);
    const auto m = static_cast<int32_t>(set.experts.size());
    const ScaleLink link =
        fit.model == JudgementModel::ThurstoneMosteller ? ScaleLink::Probit : ScaleLink::Logit;
    results.expertFit = ComputeExpertResiduals(scored, m, fit.abilities, link);
    // The scale's outputs show which pairs are told apart, not the tests' matrices.
    results.differences = ComputeDifferences(fit.abilities, fit.covariance, 0.05, DifferenceDetail::Signs);
    results.reliability = ComputeReliability(scored, m, fit.abilities, fit.covariance);
    // Cleared after the call so that the split-half figure and its number of splits are dropped
    // together.
    results.reliability.splitHalf.reset();
    results.reliability.splits = 0;
}

} // namespace

const char* JudgementModelName(JudgementModel model) {
    switch (model) {
    case JudgementModel::BradleyTerry:
        return "bt";
    case JudgementModel::Davidson:
        return "davidson";
    case JudgementModel::ThurstoneMosteller:
        return "tm";
    }
    return "bt";
}

// The order of the tests decides how a path is read. A path that does not exist gets its own error
// before anything is opened; a group folder, or a file that GroupFolderOf assigns to one, goes
// before the extension is looked at; whatever remains is read as a data file.
Result<JudgementSet> ReadJudgementsAt(const fs::path& path, const CipherKey& key,
                                      const LocaleServices& locale, LineBuffer& buffer) {
    if (Status exists = CheckPathExists(path); !exists) {
        return exists.error();
    }
    if (const std::optional<fs::path> folder = GroupFolderOf(path)) {
        return ReadJudgementFolder(*folder, key, locale, buffer);
    }
    if (IsCsvName(path)) {
        return ReadJudgementCsv(path, locale);
    }
    return ReadJudgementDataFile(path, key, buffer);
}

// Gathers the judgements of each unordered pair into one entry, creating it when the pair first
// appears. Pairs nobody judged have no entry, so the size of `pairs` is the number of pairs judged
// at least once, which FillDesign relies on.
JudgementTallies TallyJudgements(const JudgementSet& set) {
    JudgementTallies tallies;
    tallies.n = static_cast<int32_t>(set.objectNames.size());
    std::unordered_map<uint64_t, std::size_t> index;
    for (const Judgement& j : set.judgements) {
        const int32_t a = std::min(j.first, j.second);
        const int32_t b = std::max(j.first, j.second);
        // Since b is less than n, a * n + b differs for every pair. With n = 5 the judgement of 3
        // against 1 gives a = 1, b = 3 and key 8, the same as 1 against 3.
        const uint64_t key =
            static_cast<uint64_t>(a) * static_cast<uint64_t>(tallies.n) + static_cast<uint64_t>(b);
        // The map stores positions in `pairs`, not pointers, because the vector may move its
        // elements as it grows. Sorting would make the positions stale, so it waits until the loop
        // is over.
        const auto [it, added] = index.try_emplace(key, tallies.pairs.size());
        if (added) {
            tallies.pairs.push_back(PairTally{a, b, 0, 0, 0});
        }
        PairTally& t = tallies.pairs[it->second];
        // The equality of the two tests says that the object with the lower index won. For 3
        // against 1 with First winning, the left side is true and the right side false (3 is not
        // a), so the win goes to winsJ, that is to object 3.
        if (j.outcome == Outcome::Tie) {
            t.ties += 1;
        } else if ((j.outcome == Outcome::First) == (j.first == a)) {
            t.winsI += 1;
        } else {
            t.winsJ += 1;
        }
    }
    // In pair order, so that sums run alike whatever order the judgements came in.
    std::sort(tallies.pairs.begin(), tallies.pairs.end(), [](const PairTally& x, const PairTally& y) {
        return std::pair(x.i, x.j) < std::pair(y.i, y.j);
    });
    return tallies;
}

// Checks go from cheap to costly, and each one guards the next steps. An unset `model` means a
// free choice by the ties found, while a model asked for is either fitted or refused, never
// replaced by another.
Result<ScaleResults> ComputeScale(const JudgementSet& set, std::optional<JudgementModel> model,
                                  const std::string& source) {
    if (set.objectNames.size() < 2 || set.judgements.empty()) {
        return Error{Tr("{0}: a scale needs judgements of at least two objects.", source)};
    }
    if (Status once = CheckOneJudgementPerPair(set); !once) {
        return Error{source + ": " + once.error().message};
    }
    ScaleResults results;
    results.objectNames = set.objectNames;
    results.experts = set.experts;
    const JudgementTallies tallies = TallyJudgements(set);
    FillDesign(set, tallies, results);
    // An unset `model` compares unequal to Davidson, so this refusal concerns an explicit request
    // alone. It has to follow FillDesign, which counts the ties.
    if (model == JudgementModel::Davidson && results.design.ties == 0) {
        return Error{Tr("{0}: --model davidson needs ties, and these judgements hold none (its tie parameter "
                        "would be 0); without ties the default is bt.",
                        source)};
    }
    const JudgementModel chosen =
        model.value_or(results.design.ties > 0 ? JudgementModel::Davidson : JudgementModel::BradleyTerry);
    if (Status applies = CheckModelApplies(set, tallies, chosen, source); !applies) {
        return applies.error();
    }
    // Judgements that fall apart have been refused above, so at this point the graph is known to
    // be connected.
    results.design.connected = true;
    // False is possible here for Bradley-Terry and Thurstone-Mosteller alone, as CheckModelApplies
    // has turned away Davidson's model without an estimate.
    results.design.estimateExists = CheckEstimateExists(tallies, chosen).exists;
    const bool complete = chosen == JudgementModel::BradleyTerry && IsCompleteGroup(results);
    std::optional<JudgementFit> fit =
        complete ? FitOfCompleteGroup(set, results.design.objects) : FitJudgementModel(tallies, chosen);
    if (!fit) {
        return Error{Tr("{0}: the fit of the model {1} did not converge.", source, JudgementModelName(chosen))};
    }
    results.fit = std::move(fit).value();
    FillConsistency(set, results);
    FillFitFigures(set, results);
    return results;
}

} // namespace zevo

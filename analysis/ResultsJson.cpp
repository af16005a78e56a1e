/*
 * Serialises a finished analysis into one indented JSON text, reading the figures and computing
 * none of its own. ResultsToJson fills an ordered object from top to bottom, so the order of the
 * assignments is the order of the members in the output. The helpers build the two nested tables,
 * scores per expert and shares per pair of objects, and return them by value to be moved into
 * place.
 */
#include "analysis/ResultsJson.h"

#include <nlohmann/json.hpp>

#include "analysis/JsonArrays.h"
#include "analysis/StatisticsJson.h"
#include "core/Version.h"

namespace zevo {
namespace {

using Json = nlohmann::ordered_json;

Json Scores(const ScoreTableResult& s) {
    Json points = Json::array();
    Json outliers = Json::array();
    // One index walks both tables, so `outliers` must hold at least as many rows as `points`; row
    // e of each belongs to the same expert.
    for (std::size_t e = 0; e < s.points.size(); ++e) {
        points.push_back(JsonArray(s.points[e]));
        outliers.push_back(JsonArray(s.outliers[e]));
    }
    Json json = Json::object();
    json["points"] = std::move(points);
    json["outliers"] = std::move(outliers);
    json["totals"] = JsonArray(s.totals);
    json["means"] = JsonArray(s.means);
    json["sd"] = JsonArray(s.sd);
    json["variationPercent"] = JsonArray(s.variationPercent);
    json["circularTriads"] = JsonArray(s.circularTriads);
    json["ranks"] = JsonArray(s.ranks);
    json["percent"] = JsonArray(s.percent);
    json["percentShare"] = JsonArray(s.percentShare);
    return json;
}

// Row i, column j holds Share(i, j), with null on the diagonal, where an object would meet itself.
// For three objects the first row is [null, Share(0, 1), Share(0, 2)], so the columns still line
// up with the object indices.
Json Shares(const ShareMatrix& shares) {
    Json rows = Json::array();
    const auto n = static_cast<int32_t>(shares.counts.size());
    for (int32_t i = 0; i < n; ++i) {
        Json row = Json::array();
        for (int32_t j = 0; j < n; ++j) {
            row.push_back(i == j ? Json(nullptr) : Json(static_cast<double>(shares.Share(i, j))));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

std::string ResultsToJson(const AnalysisResults& results) {
    const AnalysedGroup& group = results.group;
    Json json = Json::object();
    json["format"] = ResultsJsonFormat;
    json["version"] = std::string(ProgramVersion);
    json["group"] = group.code;
    json["outlierFactor"] = group.outlierFactor;
    Json experts = Json::array();
    for (const ExpertRow& row : group.experts) {
        // The library turns a braced list into an object when each element is a pair starting with
        // a string. An element of another shape would silently make the whole value an array.
        experts.push_back(Json{
            {"name", row.name}, {"code", row.code}, {"date", row.assessmentDate}, {"answers", row.answers}});
    }
    json["experts"] = std::move(experts);
    json["objects"] = JsonArray(group.objectNames);
    json["concordance"] = static_cast<double>(results.concordance.W);
    json["scores"] = Scores(results.scores);
    Json guilford = Json::array();
    for (const GuilfordEntry& entry : results.guilford.ranking) {
        guilford.push_back(Json{{"object", entry.object}, {"score", static_cast<double>(entry.score)}});
    }
    json["guilford"] = std::move(guilford);
    json["shares"] = Shares(results.shares);
    // The report prints the matrix the other way round; this output says which way it reads.
    json["sharesCaption"] = SharesCaption;
    const ProbabilisticResult& p = results.probabilistic;
    json["probabilistic"] = Json{{"means", JsonArray(p.means)},
                                 {"relativeMeans", JsonArray(p.relativeMeans)},
                                 {"real", JsonArray(p.real)},
                                 {"relativeWeights", JsonArray(p.relativeWeights)}};
    json["importance"] = Json{{"coefficients", JsonArray(results.importance.coefficients)},
                              {"power", results.importance.power}};
    const CompetenceResult& c = results.competence;
    json["competence"] = Json{{"equalMeans", JsonArray(c.equalMeans)},
                              {"weightedMeans", JsonArray(c.weightedMeans)},
                              {"competences", JsonArray(c.competences)}};
    // Without statistics the member is absent rather than null, so a reader has to test for its
    // presence.
    if (results.statistics) {
        json["statistics"] = StatisticsToJson(*results.statistics);
    }
    // Texts that are not valid UTF-8 (a name read from a damaged file) get U+FFFD rather than stopping
    // the output.
    return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

} // namespace zevo

/*
 * Writes the results as separated text, one line per object or per expert under a header line.
 * Columns are matched by position alone: each header name needs one field call at the same place
 * in the row loop, so a missing figure is written as an empty field and not left out. The
 * statistics columns are added to header and rows under the same condition. Row takes care of
 * separators, quoting and line ends for both tables.
 */
#include "analysis/ResultTables.h"

#include <charconv>
#include <cmath>
#include <span>
#include <vector>

#include "files/CsvDialect.h"
#include "statistics/CircularTriads.h"

namespace zevo {
namespace {

// One row as it is built: fields joined by the separator.
class Row {
public:
    explicit Row(char separator) : separator_(separator) {}

    Row& Text(std::string_view text) {
        Next();
        line_ += CsvField(text, separator_);
        return *this;
    }
    Row& Integer(long long value) {
        Next();
        line_ += std::to_string(value);
        return *this;
    }
    // to_chars gives the shortest digits that read back as the same double, with a point whatever
    // the locale; the longest such text has 24 characters, so the buffer is large enough. NaN and
    // infinity leave the field empty, but its separator is already written, so later columns keep
    // their places.
    Row& Number(long double value) {
        Next();
        const auto number = static_cast<double>(value);
        if (std::isfinite(number)) {
            char buffer[32];
            const auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
            line_.append(buffer, end);
        }
        return *this;
    }
    Row& Optional(const std::optional<double>& value) { return value ? Number(*value) : Empty(); }
    // "TRUE" or "FALSE": what pandas reads as a boolean and R's read.csv as a logical (R takes no
    // lower-case "true").
    Row& Boolean(bool value) { return Text(value ? "TRUE" : "FALSE"); }
    Row& Empty() {
        Next();
        return *this;
    }
    std::string Line() const { return line_ + "\r\n"; }

private:
    // A flag marks the first field, because an empty line_ would not do: after an empty first
    // field the line is still empty, and the separator before the second would be lost.
    void Next() {
        if (!first_) {
            line_ += separator_;
        }
        first_ = false;
    }

    char separator_;
    bool first_ = true;
    std::string line_;
};

// An index past the end gives NaN, which Number writes as an empty field, so a list of figures
// shorter than the table neither fails nor shifts the columns after it.
template <typename Values> long double At(const Values& values, std::size_t k) {
    return k < values.size() ? static_cast<long double>(values[k]) : NAN;
}

// The fits' figures of one object, or empty fields where a fit is absent.
void FitColumns(Row& row, const std::optional<ScaleModelFit>& fit, std::size_t k) {
    if (fit) {
        row.Number(At(fit->abilities, k)).Number(At(fit->standardErrors, k));
    } else {
        row.Empty().Empty();
    }
}

// The object's simultaneous rank interval, ranks counted from the best; empty without the figures.
void RankIntervalColumns(Row& row, const std::optional<DifferenceFigures>& differences, std::size_t k) {
    if (differences && k < differences->rankIntervals.size()) {
        const auto [best, worst] = differences->rankIntervals[k];
        row.Integer(best).Integer(worst);
    } else {
        row.Empty().Empty();
    }
}

// How the expert fits the Bradley-Terry scale; empty fields without the fit.
void ExpertFitColumns(Row& row, const std::optional<std::vector<ExpertFitFigures>>& fit, std::size_t e) {
    // Both branches write five fields, matching the header names from infit to tau_with_others.
    if (fit && e < fit->size()) {
        const ExpertFitFigures& figures = (*fit)[e];
        row.Optional(figures.infit).Optional(figures.outfit).Boolean(figures.misfit);
        row.Optional(figures.modalAgreement).Optional(figures.tauWithOthers);
    } else {
        row.Empty().Empty().Empty().Empty().Empty();
    }
}

// A row has 16 fields, or 22 with the statistics: two for each of the two scale models and two for
// the rank interval. A column added to the header needs its field at the same place in the loop.
std::string ObjectsTable(const AnalysisResults& results, char separator) {
    const std::vector<std::string>& objects = results.group.objectNames;
    const ScoreTableResult& scores = results.scores;
    const ProbabilisticResult& model = results.probabilistic;
    Row header(separator);
    for (const char* name :
         {"index", "name", "total_points", "mean", "sd", "variation_percent", "rank", "guilford_rank",
          "guilford_score", "model_mean", "model_relative_mean", "model_real", "model_relative_weight",
          "importance", "equal_weighted_mean", "competence_weighted_mean"}) {
        header.Text(name);
    }
    if (results.statistics) {
        for (const char* name : {"bradley_terry_ability", "bradley_terry_se", "thurstone_mosteller_ability",
                                 "thurstone_mosteller_se", "rank_interval_low", "rank_interval_high"}) {
            header.Text(name);
        }
    }
    std::string text = header.Line();
    for (std::size_t k = 0; k < objects.size(); ++k) {
        Row row(separator);
        row.Integer(static_cast<long long>(k + 1)).Text(objects[k]);
        row.Number(At(scores.totals, k)).Number(At(scores.means, k)).Number(At(scores.sd, k));
        row.Number(At(scores.variationPercent, k)).Number(At(scores.ranks, k));
        const auto& ranking = results.guilford.ranking;
        bool ranked = false;
        // The ranking is in order of place and names objects by index from 0, so an object's place
        // has to be searched for: if ranking[0].object is 2, the row with index 3 gets
        // guilford_rank 1.
        for (std::size_t r = 0; r < ranking.size(); ++r) {
            if (ranking[r].object == static_cast<int32_t>(k)) {
                row.Integer(static_cast<long long>(r + 1)).Number(ranking[r].score);
                ranked = true;
                break;
            }
        }
        // An object that the ranking does not contain still fills its two columns.
        if (!ranked) {
            row.Empty().Empty();
        }
        row.Number(At(model.means, k)).Number(At(model.relativeMeans, k)).Number(At(model.real, k));
        row.Number(At(model.relativeWeights, k)).Number(At(results.importance.coefficients, k));
        row.Number(At(results.competence.equalMeans, k)).Number(At(results.competence.weightedMeans, k));
        if (results.statistics) {
            FitColumns(row, results.statistics->bradleyTerry, k);
            FitColumns(row, results.statistics->thurstoneMosteller, k);
            RankIntervalColumns(row, results.statistics->differences, k);
        }
        text += row.Line();
    }
    return text;
}

// The number of columns depends on the objects: 4 to identify the expert, one per object, 3 more,
// and 7 with the statistics. Five objects thus give 12 columns, or 19.
std::string ExpertsTable(const AnalysisResults& results, char separator) {
    const std::vector<ExpertRow>& experts = results.group.experts;
    const ScoreTableResult& scores = results.scores;
    const std::size_t n = results.group.objectNames.size();
    Row header(separator);
    header.Text("index").Text("name").Text("code").Text("date");
    for (std::size_t k = 0; k < n; ++k) {
        // The number is the object's index in the objects table, so points_3 belongs to the row
        // with index 3 there.
        header.Text("points_" + std::to_string(k + 1));
    }
    header.Text("circular_triads").Text("classical_circular_triads").Text("competence");
    if (results.statistics) {
        for (const char* name :
             {"zeta", "p_value", "infit", "outfit", "misfit", "modal_agreement", "tau_with_others"}) {
            header.Text(name);
        }
    }
    std::string text = header.Line();
    for (std::size_t e = 0; e < experts.size(); ++e) {
        Row row(separator);
        row.Integer(static_cast<long long>(e + 1)).Text(experts[e].name).Integer(experts[e].code);
        row.Text(experts[e].assessmentDate);
        // An expert without a list of points gets an empty span, and the points columns then come
        // out empty.
        const std::span<const int32_t> points = e < scores.points.size()
                                                    ? std::span<const int32_t>(scores.points[e])
                                                    : std::span<const int32_t>();
        for (std::size_t k = 0; k < n; ++k) {
            row.Number(At(points, k));
        }
        // Two counts stand side by side: this one is taken from the score table, the next is
        // computed here from the points, so it is filled even when the results hold no statistics.
        row.Number(At(scores.circularTriads, e));
        // The classical count (Kendall and Babington Smith) as the significance step computes it.
        row.Integer(ComputeExpertConsistency(points).circularTriads);
        row.Number(At(results.competence.competences, e));
        if (results.statistics) {
            const auto& consistency = results.statistics->consistency;
            // The consistency list may be shorter than the list of experts; the two fields are
            // then left empty.
            if (e < consistency.size()) {
                row.Optional(consistency[e].zeta).Optional(consistency[e].pValue);
            } else {
                row.Empty().Empty();
            }
            ExpertFitColumns(row, results.statistics->expertFit, e);
        }
        text += row.Line();
    }
    return text;
}

} // namespace

// Names are compared exactly, case included; any other name gives no table, and the caller decides
// what to do about it.
std::optional<ResultTable> ResultTableFromName(std::string_view name) {
    if (name == "objects") {
        return ResultTable::Objects;
    }
    if (name == "experts") {
        return ResultTable::Experts;
    }
    return std::nullopt;
}

// Every value but Objects gives the experts table, so a further table would need its own branch
// here.
std::string ResultTableText(const AnalysisResults& results, ResultTable table, char separator) {
    return table == ResultTable::Objects ? ObjectsTable(results, separator)
                                         : ExpertsTable(results, separator);
}

} // namespace zevo

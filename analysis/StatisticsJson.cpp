/*
 * Converts the computed statistics into one JSON object, copying figures across without
 * calculating new ones. StatisticsToJson builds the consistency, agreement, concordance and
 * baseline parts itself and hands the other sections to the helpers above it. Those helpers share
 * no state: each takes one part of the results and returns a finished value, which is stored under
 * its key. Keys come out in the order they are inserted, since the JSON type is the ordered one,
 * so moving an assignment changes the output text.
 */
#include "analysis/StatisticsJson.h"

#include "analysis/JsonArrays.h"

namespace zevo {
namespace {

using Json = nlohmann::ordered_json;

// Tests presence, not value: an optional holding 0.0 or false is written as that value, and only
// an empty one becomes null.
template <typename T> Json OrNull(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// A missing fit gives null for the whole model, not an object full of nulls. A fit that exists can
// still have null deviance or pValue.
Json ScaleModel(const std::optional<ScaleModelFit>& fit, bool bradleyTerry) {
    if (!fit) {
        return nullptr;
    }
    Json json = Json::object();
    // Everything other than MaximumLikelihood is written as "bias-reduced", so a further fit
    // method would need its own name here.
    json["method"] = fit->method == FitMethod::MaximumLikelihood ? "maximum-likelihood" : "bias-reduced";
    json["abilities"] = JsonArray(fit->abilities);
    json["standardErrors"] = JsonArray(fit->standardErrors);
    json["deviance"] = OrNull(fit->deviance);
    json["df"] = fit->df;
    json["pValue"] = OrNull(fit->pValue);
    // With the flag false these two keys are left out entirely rather than set to null, so a
    // reader has to test for the key itself.
    if (bradleyTerry) {
        json["worths"] = JsonArray(fit->worths);
        Json rows = Json::array();
        for (const auto& row : fit->winProbabilities) {
            Json cells = Json::array();
            for (const std::optional<double>& p : row) {
                cells.push_back(OrNull(p));
            }
            rows.push_back(std::move(cells));
        }
        json["winProbabilities"] = std::move(rows);
    }
    return json;
}

// Keeps the shape of the matrix: an empty cell becomes null in its place, so row and column
// indices still match. A row {1.5, empty} gives [1.5, null]. T is deduced from each matrix, so
// cells keep their own JSON type.
template <typename T> Json MatrixOrNull(const std::vector<std::vector<std::optional<T>>>& matrix) {
    Json rows = Json::array();
    for (const auto& row : matrix) {
        Json cells = Json::array();
        for (const std::optional<T>& cell : row) {
            cells.push_back(OrNull(cell));
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

// Null means the fit as a whole is absent; an empty list of experts gives [] instead.
Json ExpertFit(const std::optional<std::vector<ExpertFitFigures>>& fit) {
    if (!fit) {
        return nullptr;
    }
    Json experts = Json::array();
    for (const ExpertFitFigures& e : *fit) {
        experts.push_back(Json{{"infit", OrNull(e.infit)},
                               {"outfit", OrNull(e.outfit)},
                               {"misfit", e.misfit},
                               {"modalAgreement", OrNull(e.modalAgreement)},
                               {"tauWithOthers", OrNull(e.tauWithOthers)}});
    }
    return experts;
}

Json Reliability(const std::optional<ReliabilityFigures>& r) {
    if (!r) {
        return nullptr;
    }
    return Json{{"ssr", OrNull(r->ssr)},
                {"separation", OrNull(r->separation)},
                {"splitHalf", OrNull(r->splitHalf)},
                {"splits", r->splits}};
}

Json Differences(const std::optional<DifferenceFigures>& d) {
    if (!d) {
        return nullptr;
    }
    Json intervals = Json::array();
    for (const auto& [best, worst] : d->rankIntervals) {
        // Each interval is a two-element array with best first, so ranks 2 to 4 become [2,4].
        intervals.push_back(Json::array({best, worst}));
    }
    return Json{{"alpha", d->alpha},
                {"z", MatrixOrNull(d->z)},
                {"pValues", MatrixOrNull(d->pValues)},
                {"adjustedPValues", MatrixOrNull(d->adjustedPValues)},
                {"significant", MatrixOrNull(d->significant)},
                {"rankIntervals", std::move(intervals)}};
}

Json Transitivity(const TransitivityFigures& t) {
    Json violations = Json::array();
    for (const auto& triple : t.weakViolations) {
        // The three entries stay in their stored order, which gives for example [0,3,5].
        violations.push_back(Json::array({triple[0], triple[1], triple[2]}));
    }
    return Json{{"chains", t.chains},
                {"weak", t.weak},
                {"moderate", t.moderate},
                {"strong", t.strong},
                {"weakViolations", std::move(violations)}};
}

// Absence is recorded per expert here: an expert without figures leaves a null in the array, so
// position still identifies the expert. With no experts the result is [], never null.
Json PositionBias(const std::vector<std::optional<PositionBiasFigures>>& experts) {
    Json array = Json::array();
    for (const std::optional<PositionBiasFigures>& e : experts) {
        array.push_back(e ? Json{{"leftShare", e->leftShare}, {"pValue", e->pValue}} : Json(nullptr));
    }
    return array;
}

} // namespace

Json StatisticsToJson(const StatisticsResults& s) {
    Json consistency = Json::array();
    for (const ExpertConsistency& c : s.consistency) {
        // Stays null unless a p-value method was recorded, in which case a string replaces it.
        Json method = nullptr;
        if (c.method) {
            method = *c.method == PValueMethod::Exact ? "exact" : "chi-square";
        }
        // The braces yield an object because every entry is a pair starting with a string; an
        // entry of another shape would turn the whole list into an array.
        consistency.push_back(Json{{"circularTriads", c.circularTriads},
                                   {"maximum", c.maximum},
                                   {"zeta", OrNull(c.zeta)},
                                   {"pValue", OrNull(c.pValue)},
                                   {"method", std::move(method)}});
    }
    const AgreementFigures& a = s.agreement;
    const RankConcordanceFigures& w = s.rankConcordance;
    // The key is written even without a baseline, with null as its value.
    Json baseline = nullptr;
    if (s.entropyBaseline) {
        const EntropyBaselineFigures& b = *s.entropyBaseline;
        baseline = Json{
            {"samples", b.samples}, {"mean", b.mean}, {"quantile95", b.quantile95}, {"pValue", b.pValue}};
    }
    Json json = Json::object();
    json["consistency"] = std::move(consistency);
    json["agreement"] = Json{{"sigma", a.sigma},
                             {"u", OrNull(a.u)},
                             {"minimum", OrNull(a.minimum)},
                             {"chiSquare", OrNull(a.chiSquare)},
                             {"df", OrNull(a.df)},
                             {"pValue", OrNull(a.pValue)}};
    // Without W there is no test, so its degrees of freedom are absent too.
    json["rankConcordance"] = Json{{"w", OrNull(w.w)},
                                   {"chiSquare", OrNull(w.chiSquare)},
                                   {"df", w.w ? Json(w.df) : Json(nullptr)},
                                   {"pValue", OrNull(w.pValue)}};
    json["entropyBaseline"] = std::move(baseline);
    // Both models share one writer; the flag adds worths and winProbabilities to the first only.
    json["bradleyTerry"] = ScaleModel(s.bradleyTerry, true);
    json["thurstoneMosteller"] = ScaleModel(s.thurstoneMosteller, false);
    json["expertFit"] = ExpertFit(s.expertFit);
    json["reliability"] = Reliability(s.reliability);
    json["differences"] = Differences(s.differences);
    json["transitivity"] = Transitivity(s.transitivity);
    json["positionBias"] = PositionBias(s.positionBias);
    return json;
}

} // namespace zevo

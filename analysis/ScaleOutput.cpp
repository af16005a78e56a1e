/*
 * Renders one ScaleResults in three forms: a Russian text for reading, JSON for programs and CSV
 * with a row per object. The text is built by section functions that append to a shared string
 * through one ReportFormatter, which carries the decimal separator; JSON and CSV do not use it and
 * write a point. The arrays in the results run in parallel by object or by expert, and each view
 * walks them with one index. Missing figures appear as "-" in the text, null in the JSON and an
 * empty field in the CSV.
 */
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "analysis/ScaleAnalysis.h"
#include "core/ReportFormat.h"
#include "statistics/StatisticsSection.h"

namespace zevo {
namespace {

using Json = nlohmann::ordered_json;

// The titles are inserted after "Модель: " and before a full stop, so they carry no closing point.
// The return after the switch covers a value outside the enumeration.
const char* ModelTitle(JudgementModel model) {
    switch (model) {
    case JudgementModel::BradleyTerry:
        return "Брэдли - Терри (логит; ничья - по половине победы каждому)";
    case JudgementModel::Davidson:
        return "Дэвидсона (ничья с вероятностью ню*sqrt(pi_i*pi_j)/(pi_i + pi_j + ню*sqrt(pi_i*pi_j)))";
    case JudgementModel::ThurstoneMosteller:
        return "Терстоуна - Мостеллера, случай V (пробит; ничья - по половине победы каждому)";
    }
    return "";
}

// A finite number as JSON, null otherwise: JSON has no NaN or infinity.
Json Number(double value) {
    return std::isfinite(value) ? Json(value) : Json(nullptr);
}

// An absent value and a non-finite one both come out as null, so a reader cannot tell them apart.
// Floating-point types go through Number for that reason; integers have no such values and are
// passed on directly.
template <typename T> Json Optional(const std::optional<T>& value) {
    if (!value) {
        return nullptr;
    }
    if constexpr (std::is_floating_point_v<T>) {
        return Number(*value);
    } else {
        return *value;
    }
}

// The shortest text that reads back as the same double, with a point.
std::string Unrounded(double value) {
    // Without this test to_chars would write "inf" or "nan" into a numeric column.
    if (!std::isfinite(value)) {
        return "";
    }
    // The shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308,
    // so 32 are enough. to_chars ignores the locale and writes no terminating zero, hence the
    // string is built up to `end`.
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

// A field is quoted when it holds a comma, a quote or a line break, and quotes inside it are
// doubled: a "b", c becomes "a ""b"", c". Other text is returned unchanged.
std::string CsvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(text);
    }
    std::string quoted = "\"";
    for (const char ch : text) {
        quoted += ch;
        if (ch == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

std::string Count(int64_t value) {
    return std::to_string(value);
}

void AppendDesignText(const ScaleResults& r, const ReportFormatter& f, std::string& text) {
    const ScaleDesign& d = r.design;
    text += "Шкала по суждениям экспертов (ничьи и пропущенные пары допускаются).\n";
    text += "Объектов: " + Count(d.objects) + ", экспертов: " + Count(d.experts) +
            ", суждений: " + Count(d.judgements) + ", из них ничьих (\"равноценны\"): " + Count(d.ties) +
            ".\n";
    text += "Пар, оцененных хотя бы раз: " + Count(d.pairsJudged) + " из " + Count(d.pairs) + ".\n";
    text += "Суждений на объект: мин. " + Count(d.perObjectMin) + ", медиана " +
            f("%.1f", {d.perObjectMedian}) + ", макс. " + Count(d.perObjectMax) + ".\n";
    text += d.connected ? "Граф сравнений связен: у всех объектов общая шкала.\n"
                        : "Граф сравнений не связен: общей шкалы нет.\n";
    // The second text promises bias-reduced estimates, so it must stay in step with the method
    // that AppendModelText prints from the fit.
    text += d.estimateExists
                ? "Оценка максимального правдоподобия существует.\n"
                : "Оценка максимального правдоподобия не существует (объект или группа объектов "
                  "ни разу не проиграли или не выиграли): оценки со сниженным смещением Фёрта.\n";
}

// Abilities, standard errors and judgement counts need an entry for each object name, since they
// are indexed without a check. The weights may be empty as a whole, and then each row shows "-" in
// that column.
void AppendModelText(const ScaleResults& r, const ReportFormatter& f, std::string& text) {
    const JudgementFit& fit = r.fit;
    text += "\nМодель: " + std::string(ModelTitle(fit.model)) + ".\n";
    text += std::string("Метод: ") +
            (fit.method == FitMethod::MaximumLikelihood ? "максимальное правдоподобие"
                                                        : "максимальное правдоподобие со сниженным смещением "
                                                          "(Фёрт)") +
            ", итераций: " + Count(fit.iterations) + ".\n";
    // The line needs both figures, so the tie parameter is not shown without its standard error.
    if (fit.nu && fit.nuStandardError) {
        text +=
            f("Ню (склонность к ничьей) = %.4f, стандартная ошибка %.4f.\n", {*fit.nu, *fit.nuStandardError});
    }
    text += f("Девианс (против насыщенной модели каждой пары) %.4f, число степеней свободы %d.\n",
              {fit.deviance, fit.df});
    text += "Способность первого объекта принята за 0; вес - доля объекта в сумме exp(способность).\n";
    text +=
        f("%5s %20s %12s %12s %9s %9s\n", {"N.", "Объект", "Способность", "Ст. ошибка", "Вес", "Суждений"});
    for (std::size_t k = 0; k < r.objectNames.size(); ++k) {
        std::string line = f("%4d. %20s %12.4f %12.4f", {static_cast<int32_t>(k + 1), r.objectNames[k],
                                                         fit.abilities[k], fit.standardErrors[k]});
        line += fit.worths.empty() ? f(" %9s", {"-"}) : f(" %9.4f", {fit.worths[k]});
        // Pads the 64-bit count to nine places by hand, to match the %9s of the heading: "42" gets
        // seven spaces after the separating one. The min keeps the unsigned subtraction from
        // wrapping when a number is longer than nine digits; such a number just widens its row.
        line += " " + std::string(9 - std::min<std::size_t>(9, Count(r.judgementsPerObject[k]).size()), ' ') +
                Count(r.judgementsPerObject[k]);
        text += line + "\n";
    }
}

// Each row is put together in three pieces: name and counts, triads, and fit. Their widths repeat
// those of the heading format, so a change to a column has to be made in both places.
void AppendExpertsText(const ScaleResults& r, const ReportFormatter& f, std::string& text) {
    text += "\nЭксперты: число суждений и ничьих; циклические триады (c), дзета и p - только у эксперта, "
            "оценившего каждую пару без ничьей.\n";
    text += "Инфит и аутфит - согласие суждений эксперта со шкалой по парам, которые он оценил (ничья - "
            "половина победы): "
            "около 1 - эксперт судит как группа, заметно больше 1 - против группы; выпадает - инфит больше "
            "среднего всех экспертов плюс два стандартных отклонения (при трех экспертах и более).\n";
    text += f("%5s %20s %9s %7s %7s %7s %9s %7s %7s %8s\n",
              {"N.", "Эксперт", "Суждений", "Ничьих", "c", "дзета", "p", "инфит", "аутфит", "выпадает"});
    for (std::size_t e = 0; e < r.experts.size(); ++e) {
        const ScaleExpert& x = r.expertFigures[e];
        std::string line = f("%4d. %20s", {static_cast<int32_t>(e + 1), r.experts[e].name});
        const std::string judged = Count(x.judgements);
        const std::string ties = Count(x.ties);
        line += " " + std::string(9 - std::min<std::size_t>(9, judged.size()), ' ') + judged;
        line += " " + std::string(7 - std::min<std::size_t>(7, ties.size()), ' ') + ties;
        // Three cases follow: all three figures; the triad count alone, when zeta or p is
        // undefined; and dashes throughout for an expert who has no consistency figures.
        const ExpertConsistency* c = x.consistency ? &*x.consistency : nullptr;
        if (c != nullptr && c->zeta && c->pValue) {
            line += f(" %7d %7.3f %9s", {c->circularTriads, *c->zeta, FormatPValue(*c->pValue, f)});
        } else if (c != nullptr) {
            line += f(" %7d %7s %9s", {c->circularTriads, "-", "-"});
        } else {
            line += f(" %7s %7s %9s", {"-", "-", "-"});
        }
        // If there are fewer fit figures than experts, the row ends before its last three columns.
        // Inside this block `x` is the expert's fit and hides the counts of the same name above.
        if (e < r.expertFit.size()) {
            const ExpertFitFigures& x = r.expertFit[e];
            line += f(" %7s %7s %8s",
                      {x.infit ? f("%.3f", {*x.infit}) : std::string("-"),
                       x.outfit ? f("%.3f", {*x.outfit}) : std::string("-"), x.misfit ? "да" : "нет"});
        }
        text += line + "\n";
    }
}

// The objects' rank intervals and what each is surely ahead of, one line per object.
void AppendDifferencesText(const ScaleResults& r, const ReportFormatter& f, std::string& text) {
    const DifferenceFigures& d = r.differences;
    // The section is left out as a whole unless there is an interval for each object, because the
    // loop below reads the intervals and the matrix `significant` by object index.
    if (d.rankIntervals.size() != r.objectNames.size()) {
        return;
    }
    text += f("\nКакие различия объектов достоверны: объект достоверно выше другого, когда разность их "
              "способностей, деленная на ее ст. ошибку, дает p менее %.2f с поправкой Холма на все пары "
              "объектов сразу.\n",
              {d.alpha});
    text += "Места - интервал мест, которые объект может занимать (1 - лучший) при всех достоверных "
            "различиях сразу; выше - объекты, которые он достоверно опережает.\n";
    text += f("%5s %20s %9s  %s\n", {"N.", "Объект", "места", "выше"});
    for (std::size_t k = 0; k < r.objectNames.size(); ++k) {
        std::string ahead;
        for (std::size_t j = 0; j < r.objectNames.size(); ++j) {
            // Row k, column j equal to 1 means that k is surely ahead of j. The comparison with 1
            // matters: a test for any non-zero value would also accept other marks the matrix may
            // hold.
            if (j != k && d.significant[k][j] == 1) {
                // Through the formatter, which shows a control character in a name as "?".
                ahead += (ahead.empty() ? "" : ", ") + f("%s", {r.objectNames[j]});
            }
        }
        const auto [best, worst] = d.rankIntervals[k];
        // A place that is certain is printed as one number, "3", and a range as "2-4".
        const std::string places = best == worst ? f("%d", {best}) : f("%d-%d", {best, worst});
        text += f("%4d. %20s %9s  %s\n",
                  {static_cast<int32_t>(k + 1), r.objectNames[k], places, ahead.empty() ? "-" : ahead});
    }
}

void AppendReliabilityText(const ScaleResults& r, const ReportFormatter& f, std::string& text) {
    const ReliabilityFigures& x = r.reliability;
    text += "\nНадежность шкалы.\n";
    // Both figures are needed for the explanation to be printed; if either is absent, the section
    // says that they are undefined instead of showing one without the other.
    if (x.ssr && x.separation) {
        text += f("Надежность разделения = %.4f: доля разброса положений объектов на шкале, не объясняемая "
                  "ошибкой оценок; около 1 - шкала надежна, 0 и меньше - не лучше шума.\n",
                  {*x.ssr});
        text += f("Индекс разделения = %.2f: разброс положений объектов в единицах их ст. ошибки; чем он "
                  "больше, тем больше уровней шкала различает.\n",
                  {*x.separation});
    } else {
        text += "Надежность разделения и индекс разделения не определены: все объекты на шкале в одном "
                "положении.\n";
    }
}

Json ExpertFitJson(const std::vector<ExpertFitFigures>& fit) {
    Json experts = Json::array();
    for (const ExpertFitFigures& e : fit) {
        experts.push_back(
            Json{{"infit", Optional(e.infit)}, {"outfit", Optional(e.outfit)}, {"misfit", e.misfit}});
    }
    return experts;
}

// Two ways of counting meet here: the intervals hold places, where 1 is the best, while
// `surelyAhead` holds object indices from 0. A row {0, 1, 0, 1} gives [1, 3], and an object ahead
// of nobody gets an empty array, so the outer array keeps one entry per object.
Json DifferencesJson(const DifferenceFigures& d) {
    Json intervals = Json::array();
    for (const auto& [best, worst] : d.rankIntervals) {
        intervals.push_back(Json::array({best, worst}));
    }
    Json ahead = Json::array();
    for (const auto& row : d.significant) {
        Json objects = Json::array();
        for (std::size_t j = 0; j < row.size(); ++j) {
            if (row[j] == 1) {
                objects.push_back(j);
            }
        }
        ahead.push_back(std::move(objects));
    }
    return Json{
        {"alpha", d.alpha}, {"rankIntervals", std::move(intervals)}, {"surelyAhead", std::move(ahead)}};
}

} // namespace

// The sections go from the data through the model to the objects, the experts and the scale as a
// whole. Each begins with its own line break except the first, so moving one to the top would
// leave an empty line there.
std::string ScaleText(const ScaleResults& results, const std::string& decimalSeparator) {
    const ReportFormatter f(decimalSeparator);
    std::string text;
    AppendDesignText(results, f, text);
    AppendModelText(results, f, text);
    AppendDifferencesText(results, f, text);
    AppendExpertsText(results, f, text);
    AppendReliabilityText(results, f, text);
    return text;
}

// Figures that may be missing are written as null rather than left out, so the set of members does
// not depend on the model or the data. Real numbers from the fit pass through Number or Optional,
// which keep non-finite values out.
std::string ScaleJson(const ScaleResults& r) {
    const JudgementFit& fit = r.fit;
    const ScaleDesign& d = r.design;
    Json json = Json::object();
    json["format"] = "zevo-pair-scale/1";
    json["model"] = JudgementModelName(fit.model);
    json["method"] = fit.method == FitMethod::MaximumLikelihood ? "maximum-likelihood" : "bias-reduced";
    json["design"] = {{"objects", d.objects},
                      {"experts", d.experts},
                      {"judgements", d.judgements},
                      {"ties", d.ties},
                      {"pairsJudged", d.pairsJudged},
                      {"pairs", d.pairs},
                      {"judgementsPerObject",
                       {{"min", d.perObjectMin}, {"median", d.perObjectMedian}, {"max", d.perObjectMax}}},
                      {"connected", d.connected},
                      {"estimateExists", d.estimateExists}};
    Json abilities = Json::array();
    Json errors = Json::array();
    Json worths = Json::array();
    // The three arrays are filled together so that index k means the same object in each. When the
    // fit has no worths, the array holds one null per object instead of being empty, which keeps
    // the lengths equal.
    for (std::size_t k = 0; k < fit.abilities.size(); ++k) {
        abilities.push_back(Number(fit.abilities[k]));
        errors.push_back(Number(fit.standardErrors[k]));
        worths.push_back(fit.worths.empty() ? Json(nullptr) : Number(fit.worths[k]));
    }
    json["abilities"] = std::move(abilities);
    json["standardErrors"] = std::move(errors);
    json["worths"] = std::move(worths);
    json["nu"] = Optional(fit.nu);
    json["nuStandardError"] = Optional(fit.nuStandardError);
    json["deviance"] = Number(fit.deviance);
    json["df"] = fit.df;
    json["iterations"] = fit.iterations;
    json["objectNames"] = r.objectNames;
    json["judgementsByObject"] = r.judgementsPerObject;
    Json experts = Json::array();
    for (std::size_t e = 0; e < r.experts.size(); ++e) {
        const ScaleExpert& x = r.expertFigures[e];
        // The three triad members are entered as null first and overwritten below where known.
        // This gives every expert the same members in the same order, since assigning to an
        // existing key of an ordered object keeps its place.
        Json expert = {{"name", r.experts[e].name},  {"code", r.experts[e].code},
                       {"judgements", x.judgements}, {"ties", x.ties},
                       {"circularTriads", nullptr},  {"zeta", nullptr},
                       {"pValue", nullptr}};
        if (x.consistency) {
            expert["circularTriads"] = x.consistency->circularTriads;
            expert["zeta"] = Optional(x.consistency->zeta);
            expert["pValue"] = Optional(x.consistency->pValue);
        }
        experts.push_back(std::move(expert));
    }
    json["experts"] = std::move(experts);
    json["expertFit"] = ExpertFitJson(r.expertFit);
    json["differences"] = DifferencesJson(r.differences);
    json["reliability"] = {{"ssr", Optional(r.reliability.ssr)},
                           {"separation", Optional(r.reliability.separation)}};
    return json.dump(2) + "\n";
}

// One row per object, numbered from 1. Names alone go through CsvField, because the other fields
// are numbers, or numbers joined by spaces, and cannot hold a comma or a quote.
std::string ScaleCsv(const ScaleResults& r) {
    const JudgementFit& fit = r.fit;
    std::string text = "\xEF\xBB\xBF";
    // Nine columns, so each row below has to write eight commas: five up to the judgements, two
    // for the ranks and one before the last field.
    text += "index,name,ability,standard_error,worth,judgements,rank_best,rank_worst,surely_ahead\r\n";
    const DifferenceFigures& d = r.differences;
    for (std::size_t k = 0; k < r.objectNames.size(); ++k) {
        text += std::to_string(k + 1) + "," + CsvField(r.objectNames[k]) + "," + Unrounded(fit.abilities[k]) +
                "," + Unrounded(fit.standardErrors[k]) + "," +
                (fit.worths.empty() ? "" : Unrounded(fit.worths[k])) + "," +
                std::to_string(r.judgementsPerObject[k]);
        std::string ahead;
        if (k < d.rankIntervals.size()) {
            text += "," + std::to_string(d.rankIntervals[k].first) + "," +
                    std::to_string(d.rankIntervals[k].second);
            // The 1-based indices of the objects this one is surely ahead of, separated by spaces.
            for (std::size_t j = 0; j < d.significant[k].size(); ++j) {
                if (d.significant[k][j] == 1) {
                    // The same row {0, 1, 0, 1} that the JSON gives as [1, 3] becomes "2 4" here,
                    // matching the `index` column.
                    ahead += (ahead.empty() ? "" : " ") + std::to_string(j + 1);
                }
            }
        } else {
            // Two empty rank fields stand in when the object has no interval, so the row keeps its
            // number of columns; the last field is then empty as well.
            text += ",,";
        }
        text += "," + ahead + "\r\n";
    }
    return text;
}

} // namespace zevo

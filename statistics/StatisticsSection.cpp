/*
 * Renders already computed statistics as the text of the significance section.
 * AppendStatisticsSection writes the heading and the group size, then hands the same report to one
 * helper after another, so the order of the calls is the order of the subsections. Figures that
 * may be undefined arrive as optionals; the helpers defined here test them before dereferencing
 * and print an explanation or a dash instead. Numbers go through the shared ReportFormatter, and
 * p-values through FormatPValue, so that one notation holds throughout the section.
 */
#include "statistics/StatisticsSection.h"

#include <cmath>

#include "statistics/SectionText.h"

namespace zevo {
namespace {

// Any value other than Exact is reported as chi-square, so a further method added to the enum
// would need its own branch here. The legend of the consistency table explains these same two
// words and has to change with them.
const char* MethodName(PValueMethod method) {
    return method == PValueMethod::Exact ? "точный" : "хи-квадрат";
}

// Explains the columns before the table is printed. The two counts are easily confused, hence the
// separate sentence: c counts circular triads, the other column counts objects whose score equals
// another object's score.
void AppendConsistencyLegend(const StatisticsResults& r, const ReportFormatter& f, ReportLines& report) {
    report.AppendEmpty();
    report.Append("Последовательность каждого эксперта (циклические триады Кендалла и Бэбингтона Смита).");
    report.Append("Циклическая триада: эксперт предпочел A объекту B, B объекту C, а C объекту A.");
    report.Append(f("c - число циклических триад эксперта, макс. - наибольшее их число при n = %d.", {r.n}));
    AppendWrapped(report, "NЦик.тр - число из строки отчета с тем же названием: оно считает не циклические "
                          "триады, а объекты, у которых баллы совпали с баллами другого объекта.");
    // A triad takes three objects, so with fewer the maximum is 0 and the zeta formula would
    // divide by zero. Only the legend stops here: the caller still prints the table.
    if (r.n < 3) {
        report.Append("Дзета и p не определены: для циклической триады нужно не менее трех объектов.");
        return;
    }
    // For example, c = 1 with a maximum of 2 gives zeta = 1 - 1/2 = 0.5.
    report.Append("Дзета = 1 - c/макс.: 1 - ни одной циклической триады, 0 - наибольшее возможное их число.");
    AppendWrapped(report, f("p - вероятность получить не более c циклических триад, если бы эксперт выбирал "
                            "в каждой паре наугад; p менее %.2f значит, что эксперт судил последовательно.",
                            {kUsualLevel}));
    AppendWrapped(report, "Метод p: \"точный\" - по точному распределению числа циклических триад (до 15 "
                          "объектов); \"хи-квадрат\" - приближение Кендалла и Бэбингтона Смита.");
}

// Rows follow r.consistency, and the index e also selects the expert's name, so both sequences
// must list the experts in the same order. The widths in the heading match those of the rows;
// change them together.
void AppendConsistency(const StatisticsResults& r, std::span<const ExpertRow> experts,
                       const ReportFormatter& f, ReportLines& report) {
    AppendConsistencyLegend(r, f, report);
    report.Append(f("%3s %20s %5s %7s %6s %6s %9s  %s",
                    {"N.", "Эксперт", "c", "NЦик.тр", "макс.", "дзета", "p", "метод p"}));
    for (std::size_t e = 0; e < r.consistency.size(); ++e) {
        const ExpertConsistency& c = r.consistency[e];
        std::string line = f("%2d. %20s %5d %7d %6d", {static_cast<int32_t>(e + 1), ExpertName(experts, e),
                                                       c.circularTriads, c.reportCount, c.maximum});
        // The three values are shown together or not at all: if one is missing, dashes fill all
        // three columns, while the counts to their left still print.
        if (c.zeta && c.pValue && c.method) {
            line += f(" %6.3f %9s  %s", {*c.zeta, FormatPValue(*c.pValue, f), MethodName(*c.method)});
        } else {
            line += f(" %6s %9s  %s", {"-", "-", "-"});
        }
        report.Append(std::move(line));
    }
}

// Goes from what is always printed to what needs more experts: sigma comes first, u follows when
// it is defined, and the chi-square test comes last. Each missing stage prints its reason and
// returns, so later lines can dereference freely.
void AppendAgreement(const StatisticsResults& r, const ReportFormatter& f, ReportLines& report) {
    const AgreementFigures& a = r.agreement;
    report.AppendEmpty();
    report.Append("Согласие экспертов в парах (коэффициент согласия Кендалла u).");
    // A worked case: if three experts all prefer i to j, that ordered pair adds the 3 pairs of
    // experts that can be formed from them, and the pair (j, i) adds 0.
    AppendWrapped(report, f("Сигма = %d: сумма по упорядоченным парам объектов (i, j) числа пар экспертов, "
                            "предпочевших i объекту j.",
                            {static_cast<int32_t>(a.sigma)}));
    if (!a.u || !a.minimum) {
        report.Append("Коэффициент u, его минимум и критерий не определены: нужно не менее двух экспертов.");
        return;
    }
    // The minimum is printed beside u because it depends on the number of experts: two experts can
    // disagree completely, giving -1, but among three at least two agree on any pair, so u cannot
    // fall that low.
    AppendWrapped(report, f("u = %.4f [min=%.4f max=1]: 1 - все эксперты ответили одинаково в каждой паре, "
                            "около 0 - согласия не больше, чем при случайных ответах.",
                            {*a.u, *a.minimum}));
    // Kendall's approximation divides by m - 2, which is why two experts have a u but no test.
    if (!a.chiSquare || !a.df || !a.pValue) {
        report.Append(
            "Критерий хи-квадрат для u не определен при двух экспертах (он требует не менее трех).");
        return;
    }
    // The degrees of freedom print with decimals because in this approximation they need not be
    // whole: 4 objects and 5 experts give 6 * 5 * 4 / 3^2 = 13.33.
    AppendWrapped(report,
                  f("Хи-квадрат = %.2f, число степеней свободы %.2f, p = %s (хи-квадрат, без поправки "
                    "на непрерывность).",
                    {*a.chiSquare, *a.df, FormatPValue(*a.pValue, f)}));
    AppendWrapped(report, f("p - вероятность столь же большого согласия, если бы все эксперты отвечали "
                            "наугад; p менее %.2f значит, что эксперты согласны.",
                            {kUsualLevel}));
}

// Takes the two undefined cases in order: a single expert is recognised by m, and whatever is
// still missing after that is put down to scores that are all tied. Swapping the checks would give
// a single expert the wrong explanation.
void AppendRankConcordance(const StatisticsResults& r, const ReportFormatter& f, ReportLines& report) {
    const RankConcordanceFigures& w = r.rankConcordance;
    report.AppendEmpty();
    AppendWrapped(report, "Конкордация ранжировок (коэффициент Кендалла W по баллам экспертов, равным "
                          "баллам - средний ранг, с поправкой на связи).");
    if (r.m < 2) {
        report.Append(
            "W и его критерий не определены при одном эксперте: его ранжировка всегда согласна сама с "
            "собой.");
        return;
    }
    // When every expert ties all objects, the rank sums do not vary and the tie correction leaves
    // a zero denominator, so W has no value.
    if (!w.w || !w.chiSquare || !w.pValue) {
        report.Append("W и его критерий не определены: ни один эксперт не различил объекты по баллам.");
        return;
    }
    AppendWrapped(report, f("W = %.4f [min=0 max=1]: 1 - все эксперты упорядочили объекты одинаково, 0 - "
                            "ранжировки не связаны между собой.",
                            {*w.w}));
    AppendWrapped(report, f("Хи-квадрат = %.2f, число степеней свободы %d, p = %s (критерий Фридмана, "
                            "хи-квадрат).",
                            {*w.chiSquare, w.df, FormatPValue(*w.pValue, f)}));
    AppendWrapped(report, f("p - вероятность столь же согласованных ранжировок при случайных ответах; p "
                            "менее %.2f значит, что порядок объектов у экспертов общий.",
                            {kUsualLevel}));
}

// Gives the observed entropy coefficient something to be compared with: the mean and the 95%
// quantile over simulated groups of the same m and n.
void AppendEntropyBaseline(const StatisticsResults& r, const ReportFormatter& f, ReportLines& report) {
    report.AppendEmpty();
    report.Append("Случайный уровень энтропийного коэффициента конкордации Wэ.");
    // The baseline is a single optional, so the reason for its absence is derived from m: fewer
    // than two experts is named first, otherwise too few objects.
    if (!r.entropyBaseline) {
        report.Append(r.m < 2 ? "Не определен при одном эксперте: его ответы всегда согласны сами с собой."
                              : "Не определен: нужно не менее двух объектов.");
        return;
    }
    const EntropyBaselineFigures& b = *r.entropyBaseline;
    AppendWrapped(report, f("Метод Монте-Карло: %d случайных групп того же размера (m = %d, n = %d), каждый "
                            "эксперт выбирает в каждой паре наугад (начальное число генератора постоянно).",
                            {b.samples, r.m, r.n}));
    // The percent sign is doubled because the string passes through the formatter, where a single
    // one would start a conversion.
    report.Append(f("Наблюдаемый Wэ = %.4f; при случайных ответах: среднее %.4f, 95%%-квантиль %.4f.",
                    {b.observed, b.mean, b.quantile95}));
    // (k + 1)/(N + 1) is never 0; with no simulated group at the observed value the honest statement is
    // a bound.
    const std::string p = b.atLeast == 0 ? f("менее 1/%d", {b.samples}) : FormatPValue(b.pValue, f);
    AppendWrapped(report, f("p = %s (метод Монте-Карло): доля случайных групп с Wэ не меньше наблюдаемого; "
                            "p менее %.2f значит, что Wэ выше случайного уровня.",
                            {p, kUsualLevel}));
}

// States which estimator produced the numbers, since the two are not interchangeable. Maximum
// likelihood has finite estimates only if the wins connect every object to every other; an object
// that won all its comparisons would be pushed to infinity. The bias-reduced equations still give
// finite values there.
void AppendFitMethod(const ScaleModelFit& fit, ReportLines& report, const ReportFormatter& f) {
    if (fit.method == FitMethod::MaximumLikelihood) {
        AppendWrapped(report, f("Оценки максимального правдоподобия (метод Фишера до относительного "
                                "изменения менее 1e-12, итераций: %d).",
                                {fit.iterations}));
        return;
    }
    AppendWrapped(report, "Оценка максимального правдоподобия не существует: не каждый объект хотя бы раз "
                          "превзошел (прямо или через другие) каждый другой.");
    AppendWrapped(report, f("Поэтому оценки с поправкой смещения Ферта (скорректированные уравнения "
                            "правдоподобия, до относительного изменения менее 1e-12, итераций: %d).",
                            {fit.iterations}));
}

// Prints one row per object, with the same index into the names, abilities and standard errors, so
// standardErrors must be at least as long as abilities. Just the differences between abilities
// affect the probabilities, which is why one object has to be fixed at 0 as the reference.
void AppendAbilities(const ScaleModelFit& fit, bool bradleyTerry, std::span<const std::string> objectNames,
                     const ReportFormatter& f, ReportLines& report) {
    const char* parameter = bradleyTerry ? "лямбда" : "мю";
    AppendWrapped(report, std::string(parameter) +
                              " - положение объекта на шкале (у первого объекта 0: он опорный), ст. ошибка - "
                              "стандартная ошибка этой оценки" +
                              (bradleyTerry ? ", сила w - доля объекта, в сумме 1." : "."));
    // The strength column belongs to the Bradley-Terry table alone, so the heading has two forms;
    // the rows below add their last cell under the same flag.
    if (bradleyTerry) {
        report.Append(f("%3s %9s %9s %10s %9s", {"N.", "Объект", parameter, "ст. ошибка", "сила w"}));
    } else {
        report.Append(f("%3s %9s %9s %10s", {"N.", "Объект", parameter, "ст. ошибка"}));
    }
    for (std::size_t k = 0; k < fit.abilities.size(); ++k) {
        std::string line =
            f("%2d. %9s %9.4f %10.4f", {static_cast<int32_t>(k + 1), ObjectName(objectNames, k),
                                        fit.abilities[k], fit.standardErrors[k]});
        // The size check lets a fit with fewer worths than abilities print a shorter row instead
        // of reading past the end.
        if (bradleyTerry && k < fit.worths.size()) {
            line += f(" %9.4f", {fit.worths[k]});
        }
        report.Append(std::move(line));
    }
}

// The matrix in blocks of columns, so that every line fits the report area.
void AppendWinProbabilities(const ScaleModelFit& fit, std::span<const std::string> objectNames,
                            const ReportFormatter& f, ReportLines& report) {
    constexpr std::size_t kColumns = 8;
    report.Append("Вероятности по модели P(i лучше j): по строкам i, по столбцам j.");
    const std::size_t n = fit.winProbabilities.size();
    // With 15 objects the first block holds columns 0 to 7 and the second 8 to 14. Each block
    // repeats all n rows with their names. A full line takes 9 + 8 * 10 = 89 characters as long as
    // the names fit their width.
    for (std::size_t first = 0; first < n; first += kColumns) {
        const std::size_t last = std::min(n, first + kColumns);
        std::string header = f("%9s", {""});
        for (std::size_t j = first; j < last; ++j) {
            header += f(" %9s", {ObjectName(objectNames, j)});
        }
        report.Append(std::move(header));
        for (std::size_t i = 0; i < n; ++i) {
            std::string line = f("%9s", {ObjectName(objectNames, i)});
            for (std::size_t j = first; j < last; ++j) {
                // An empty entry prints as a dash of the same width, so the columns to its right
                // stay aligned.
                const std::optional<double>& p = fit.winProbabilities[i][j];
                line += p ? f(" %9.4f", {*p}) : f(" %9s", {"-"});
            }
            report.Append(std::move(line));
        }
    }
}

// Shared by both scale models. The flag must match the fit that is passed: it selects the formula,
// the parameter name, the strength column and whether the probability matrix is printed.
void AppendScaleModel(const std::optional<ScaleModelFit>& fit, bool bradleyTerry,
                      std::span<const std::string> objectNames, const ReportFormatter& f,
                      ReportLines& report) {
    report.AppendEmpty();
    // For Bradley-Terry, abilities 0 and 1.0986 correspond to strengths 0.25 and 0.75, so the
    // second object is preferred with probability 0.75 / (0.75 + 0.25) = 0.75.
    AppendWrapped(
        report, bradleyTerry ? "Модель Брэдли - Терри: P(i лучше j) = w_i / (w_i + w_j), log w_i = лямбда_i."
                             : "Модель Терстоуна - Мостеллера (случай V): P(i лучше j) = Ф(мю_i - мю_j), Ф - "
                               "функция нормального распределения.");
    if (!fit) {
        report.Append("Модель не построена: уравнения оценок не удалось решить.");
        return;
    }
    AppendFitMethod(*fit, report, f);
    AppendAbilities(*fit, bradleyTerry, objectNames, f, report);
    if (bradleyTerry) {
        AppendWinProbabilities(*fit, objectNames, f, report);
    }
    // The estimates above remain valid output without a test: two objects give one pair and one
    // free parameter, which leaves nothing to measure the fit with.
    if (!fit->deviance || !fit->pValue) {
        report.Append("Критерий согласия модели не определен: при двух объектах у него 0 степеней свободы.");
        return;
    }
    // The chi-square law of G-square is derived for maximum likelihood estimates, so a
    // bias-reduced fit gets an added note that the p-value is approximate.
    AppendWrapped(report,
                  f("Согласие модели с ответами: G-квадрат = %.2f, число степеней свободы %d, p = %s "
                    "(хи-квадрат%s).",
                    {*fit->deviance, fit->df, FormatPValue(*fit->pValue, f),
                     fit->method == FitMethod::BiasReduced ? ", приближенно для оценок с поправкой" : ""}));
    report.Append(f("p менее %.2f значит, что модель плохо описывает ответы экспертов.", {kUsualLevel}));
}

} // namespace

// Chooses among three notations by size. For example, 0.0321 prints with four decimals, and
// 3.04e-18 has floor(log10) = -18 and mantissa 3.04, so it prints as 3.0e-18 with the formatter's
// decimal separator.
std::string FormatPValue(double p, const ReportFormatter& format) {
    if (!(p >= 0.0001)) {
        // Keeps zero away from the logarithm, whose infinite result could not be converted to int,
        // and keeps the power of ten below within the range of normal doubles.
        if (!(p >= 1e-300)) {
            return "менее 1e-300";
        }
        int exponent = static_cast<int>(std::floor(std::log10(p)));
        double mantissa = p / std::pow(10.0, exponent);
        // One decimal would round such a mantissa to 10.0. For p = 0.00009999 the exponent is -5
        // and the mantissa 9.999; the shift makes them -4 and 0.9999, printed as 1.0e-4.
        if (mantissa >= 9.95) {
            mantissa /= 10;
            ++exponent;
        }
        return format("%.1fe%d", {mantissa, static_cast<int32_t>(exponent)});
    }
    // A value slightly above 1, as rounding in a tail sum can leave, is shown as 1.
    return format("%.4f", {p > 1 ? 1.0 : p});
}

void AppendStatisticsSection(const StatisticsResults& results, std::span<const ExpertRow> experts,
                             std::span<const std::string> objectNames, const ReportFormatter& format,
                             ReportLines& report) {
    report.AppendEmpty();
    report.Append("*******Проверка значимости");
    report.Append(format("Экспертов m = %d, объектов n = %d.", {results.m, results.n}));
    AppendWrapped(report, "p - вероятность получить такой или более крайний результат, если бы эксперты "
                          "отвечали наугад.");
    // Without experts or objects the section ends after its heading and one sentence, so the
    // helpers below can count on at least one of each. Cases with one expert or too few objects
    // are left to them.
    if (results.m < 1 || results.n < 1) {
        report.Append("Нет данных для проверки.");
        return;
    }
    AppendConsistency(results, experts, format, report);
    AppendAgreement(results, format, report);
    AppendRankConcordance(results, format, report);
    AppendEntropyBaseline(results, format, report);
    AppendScaleModel(results.bradleyTerry, true, objectNames, format, report);
    AppendExpertFit(results, experts, format, report);
    AppendReliability(results, format, report);
    AppendDifferences(results, objectNames, format, report);
    AppendScaleModel(results.thurstoneMosteller, false, objectNames, format, report);
    AppendTransitivity(results, objectNames, format, report);
    AppendPositionBias(results, experts, format, report);
}

} // namespace zevo

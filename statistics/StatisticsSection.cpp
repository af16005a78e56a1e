#include "statistics/StatisticsSection.h"

#include <cmath>

namespace zevo {
namespace {

// The significance level the reading hints name.
constexpr double kUsualLevel = 0.05;

const char* MethodName(PValueMethod method) {
    return method == PValueMethod::Exact ? "точный" : "хи-квадрат";
}

std::string ExpertName(std::span<const ExpertRow> experts, std::size_t e) {
    return e < experts.size() ? experts[e].name : std::string();
}

std::string ObjectName(std::span<const std::string> objectNames, std::size_t k) {
    return k < objectNames.size() ? objectNames[k] : std::string();
}

void AppendConsistency(const StatisticsResults& r, std::span<const ExpertRow> experts,
                       const ReportFormatter& f, ReportLines& report) {
    report.AppendEmpty();
    report.Append("Последовательность каждого эксперта (циклические триады Кендалла и Бэбингтона Смита).");
    report.Append("Циклическая триада: эксперт предпочел A объекту B, B объекту C, а C объекту A.");
    report.Append(f("c - число циклических триад эксперта, макс. - наибольшее их число при n = %d.", {r.n}));
    if (r.n < 3) {
        report.Append("Дзета и p не определены: для циклической триады нужно не менее трех объектов.");
    } else {
        report.Append(
            "Дзета = 1 - c/макс.: 1 - ни одной циклической триады, 0 - наибольшее возможное их число.");
        report.Append(f("p - вероятность получить не более c циклических триад, если бы эксперт выбирал в "
                        "каждой паре наугад; p менее %.2f значит, что эксперт судил последовательно.",
                        {kUsualLevel}));
        report.Append("Метод p: \"точный\" - по точному распределению числа циклических триад (перебор всех "
                      "вариантов ответов, до 7 объектов); \"хи-квадрат\" - приближение Кендалла и "
                      "Бэбингтона Смита.");
    }
    report.Append(
        f("%3s %20s %5s %6s %6s %9s  %s", {"N.", "Эксперт", "c", "макс.", "дзета", "p", "метод p"}));
    for (std::size_t e = 0; e < r.consistency.size(); ++e) {
        const ExpertConsistency& c = r.consistency[e];
        std::string line = f("%2d. %20s %5d %6d", {static_cast<int32_t>(e + 1), ExpertName(experts, e),
                                                   c.circularTriads, c.maximum});
        if (c.zeta && c.pValue && c.method) {
            line += f(" %6.3f %9s  %s", {*c.zeta, FormatPValue(*c.pValue, f), MethodName(*c.method)});
        } else {
            line += f(" %6s %9s  %s", {"-", "-", "-"});
        }
        report.Append(std::move(line));
    }
}

void AppendAgreement(const StatisticsResults& r, const ReportFormatter& f, ReportLines& report) {
    const AgreementFigures& a = r.agreement;
    report.AppendEmpty();
    report.Append("Согласие экспертов в парах (коэффициент согласия Кендалла u).");
    report.Append(f("Сигма = %d: сумма по упорядоченным парам объектов (i, j) числа пар экспертов, "
                    "предпочевших i объекту j.",
                    {static_cast<int32_t>(a.sigma)}));
    if (!a.u || !a.minimum) {
        report.Append("Коэффициент u, его минимум и критерий не определены: нужно не менее двух экспертов.");
        return;
    }
    report.Append(f("u = %.4f [min=%.4f max=1]: 1 - все эксперты ответили одинаково в каждой паре, около 0 "
                    "- согласия не больше, чем при случайных ответах.",
                    {*a.u, *a.minimum}));
    if (!a.chiSquare || !a.df || !a.pValue) {
        report.Append(
            "Критерий хи-квадрат для u не определен при двух экспертах (он требует не менее трех).");
        return;
    }
    report.Append(f("Хи-квадрат = %.2f, число степеней свободы %.2f, p = %s (хи-квадрат, без поправки на "
                    "непрерывность).",
                    {*a.chiSquare, *a.df, FormatPValue(*a.pValue, f)}));
    report.Append(f("p - вероятность столь же большого согласия, если бы все эксперты отвечали наугад; p "
                    "менее %.2f значит, что эксперты согласны.",
                    {kUsualLevel}));
}

void AppendRankConcordance(const StatisticsResults& r, const ReportFormatter& f, ReportLines& report) {
    const RankConcordanceFigures& w = r.rankConcordance;
    report.AppendEmpty();
    report.Append("Конкордация ранжировок (коэффициент Кендалла W по баллам экспертов, равным баллам - "
                  "средний ранг, с поправкой на связи).");
    if (!w.w || !w.chiSquare || !w.pValue) {
        report.Append("W и его критерий не определены: ни один эксперт не различил объекты по баллам.");
        return;
    }
    report.Append(f("W = %.4f [min=0 max=1]: 1 - все эксперты упорядочили объекты одинаково, 0 - ранжировки "
                    "не связаны между собой.",
                    {*w.w}));
    report.Append(f("Хи-квадрат = %.2f, число степеней свободы %d, p = %s (критерий Фридмана, хи-квадрат).",
                    {*w.chiSquare, w.df, FormatPValue(*w.pValue, f)}));
    report.Append(f("p - вероятность столь же согласованных ранжировок при случайных ответах; p менее %.2f "
                    "значит, что порядок объектов у экспертов общий.",
                    {kUsualLevel}));
}

void AppendEntropyBaseline(const StatisticsResults& r, const ReportFormatter& f, ReportLines& report) {
    report.AppendEmpty();
    report.Append("Случайный уровень энтропийного коэффициента конкордации Wэ.");
    if (!r.entropyBaseline) {
        report.Append("Не определен: нужно не менее двух объектов.");
        return;
    }
    const EntropyBaselineFigures& b = *r.entropyBaseline;
    report.Append(f("Метод Монте-Карло: %d случайных групп того же размера (m = %d, n = %d), каждый эксперт "
                    "выбирает в каждой паре наугад (начальное число генератора постоянно).",
                    {b.samples, r.m, r.n}));
    report.Append(f("Наблюдаемый Wэ = %.4f; при случайных ответах: среднее %.4f, 95%%-квантиль %.4f.",
                    {b.observed, b.mean, b.quantile95}));
    report.Append(f("p = %s (метод Монте-Карло): доля случайных групп с Wэ не меньше наблюдаемого; p менее "
                    "%.2f значит, что Wэ выше случайного уровня.",
                    {FormatPValue(b.pValue, f), kUsualLevel}));
}

void AppendScaleModel(const std::optional<ScaleModelFit>& fit, bool bradleyTerry,
                      std::span<const std::string> objectNames, const ReportFormatter& f,
                      ReportLines& report) {
    report.AppendEmpty();
    report.Append(bradleyTerry
                      ? "Модель Брэдли - Терри: P(i лучше j) = w_i / (w_i + w_j), log w_i = лямбда_i."
                      : "Модель Терстоуна - Мостеллера (случай V): P(i лучше j) = Ф(мю_i - мю_j), Ф - "
                        "функция нормального распределения.");
    if (!fit) {
        report.Append("Модель не построена: уравнения оценок не удалось решить.");
        return;
    }
    if (fit->method == FitMethod::MaximumLikelihood) {
        report.Append(f("Оценки максимального правдоподобия (скоринг Фишера до относительного изменения "
                        "менее 1e-12, итераций: %d).",
                        {fit->iterations}));
    } else {
        report.Append("Оценка максимального правдоподобия не существует: не каждый объект хотя бы раз "
                      "превзошел (прямо или через другие) каждый другой.");
        report.Append(f("Поэтому оценки с поправкой смещения Ферта (скорректированные уравнения "
                        "правдоподобия; скоринг Фишера, затем метод Ньютона, до относительного изменения "
                        "менее 1e-12, итераций: %d).",
                        {fit->iterations}));
    }
    const char* parameter = bradleyTerry ? "лямбда" : "мю";
    report.Append(std::string(parameter) +
                  " - положение объекта на шкале (у первого объекта 0: он опорный), СО - его стандартная "
                  "ошибка" +
                  (bradleyTerry ? ", сила w - доля объекта, в сумме 1." : "."));
    if (bradleyTerry) {
        report.Append(f("%3s %9s %9s %9s %9s", {"N.", "Объект", parameter, "СО", "сила w"}));
    } else {
        report.Append(f("%3s %9s %9s %9s", {"N.", "Объект", parameter, "СО"}));
    }
    for (std::size_t k = 0; k < fit->abilities.size(); ++k) {
        std::string line = f("%2d. %9s %9.4f %9.4f", {static_cast<int32_t>(k + 1), ObjectName(objectNames, k),
                                                      fit->abilities[k], fit->standardErrors[k]});
        if (bradleyTerry && k < fit->worths.size()) {
            line += f(" %9.4f", {fit->worths[k]});
        }
        report.Append(std::move(line));
    }
    if (bradleyTerry) {
        report.Append("Подогнанные вероятности P(i лучше j): по строкам i, по столбцам j.");
        std::string header = f("%9s", {""});
        for (std::size_t j = 0; j < fit->winProbabilities.size(); ++j) {
            header += f(" %9s", {ObjectName(objectNames, j)});
        }
        report.Append(std::move(header));
        for (std::size_t i = 0; i < fit->winProbabilities.size(); ++i) {
            std::string line = f("%9s", {ObjectName(objectNames, i)});
            for (const std::optional<double>& p : fit->winProbabilities[i]) {
                line += p ? f(" %9.4f", {*p}) : f(" %9s", {"-"});
            }
            report.Append(std::move(line));
        }
    }
    if (!fit->deviance || !fit->pValue) {
        report.Append("Критерий согласия модели не определен: при двух объектах у него 0 степеней свободы.");
        return;
    }
    report.Append(f("Согласие модели с ответами: G-квадрат = %.2f, число степеней свободы %d, p = %s "
                    "(хи-квадрат%s).",
                    {*fit->deviance, fit->df, FormatPValue(*fit->pValue, f),
                     fit->method == FitMethod::BiasReduced ? ", приближенно для оценок с поправкой" : ""}));
    report.Append(f("p менее %.2f значит, что модель плохо описывает ответы экспертов.", {kUsualLevel}));
}

} // namespace

std::string FormatPValue(double p, const ReportFormatter& format) {
    if (!(p >= 0.0001)) {
        if (!(p >= 1e-300)) {
            return "менее 1e-300";
        }
        int exponent = static_cast<int>(std::floor(std::log10(p)));
        double mantissa = p / std::pow(10.0, exponent);
        if (mantissa >= 9.95) {
            mantissa /= 10;
            ++exponent;
        }
        return format("%.1fe%d", {mantissa, static_cast<int32_t>(exponent)});
    }
    return format("%.4f", {p > 1 ? 1.0 : p});
}

void AppendStatisticsSection(const StatisticsResults& results, std::span<const ExpertRow> experts,
                             std::span<const std::string> objectNames, const ReportFormatter& format,
                             ReportLines& report) {
    report.AppendEmpty();
    report.Append("*******Проверка значимости");
    report.Append(
        format("Экспертов m = %d, объектов n = %d. p - вероятность получить такой или более крайний "
               "результат, если бы эксперты отвечали наугад.",
               {results.m, results.n}));
    if (results.m < 1 || results.n < 1) {
        report.Append("Нет данных для проверки.");
        return;
    }
    AppendConsistency(results, experts, format, report);
    AppendAgreement(results, format, report);
    AppendRankConcordance(results, format, report);
    AppendEntropyBaseline(results, format, report);
    AppendScaleModel(results.bradleyTerry, true, objectNames, format, report);
    AppendScaleModel(results.thurstoneMosteller, false, objectNames, format, report);
}

} // namespace zevo

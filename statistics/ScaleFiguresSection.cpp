// The parts of the significance section over the Bradley-Terry fit, the shares and the question order.
#include <algorithm>
#include <numeric>

#include "statistics/SectionText.h"
#include "statistics/StatisticsSection.h"

namespace zevo {
namespace {

// An absent figure becomes a dash. The result is text in both cases, so the tables below can print
// it with a %7s or %8s column and keep their alignment.
std::string OrDash(const std::optional<double>& value, const char* format, const ReportFormatter& f) {
    return value ? f(format, {*value}) : std::string("-");
}

// The objects from the highest ability down (the first of equal ones first).
std::vector<std::size_t> RankingOrder(const std::vector<double>& abilities) {
    // Returns object indices, not places: abilities {0, 1.2, 1.2} give {1, 2, 0}. The sort must
    // stay stable over indices that start in increasing order, since that alone settles ties.
    std::vector<std::size_t> order(abilities.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return abilities[a] > abilities[b]; });
    return order;
}

} // namespace

// Rows are matched by position: entry e of the fit belongs to the expert that ExpertName finds at
// index e, so both sequences must keep the same order. Without a fit only the heading and the
// reason are printed.
void AppendExpertFit(const StatisticsResults& r, std::span<const ExpertRow> experts, const ReportFormatter& f,
                     ReportLines& report) {
    report.AppendEmpty();
    report.Append("Согласие каждого эксперта со шкалой Брэдли - Терри.");
    if (!r.expertFit) {
        report.Append("Не определено: шкала Брэдли - Терри не построена.");
        return;
    }
    AppendWrapped(report, "Инфит - сумма квадратов отклонений ответов эксперта от вероятностей по модели, "
                          "деленная на сумму их дисперсий; аутфит - среднее квадратов отклонений, каждое "
                          "деленное на свою дисперсию. Около 1 - эксперт судит как группа, заметно больше 1 "
                          "- против группы.");
    // This rule is only described here; the verdict arrives ready in x.misfit. A change to the
    // criterion has to be made in the calculation and in this text together.
    AppendWrapped(report, "Выпадает: инфит эксперта больше среднего инфита всех экспертов плюс два их "
                          "стандартных отклонения (проверяется при трех экспертах и более).");
    AppendWrapped(report,
                  "С большинством - доля пар, в которых эксперт выбрал то же, что большинство "
                  "остальных экспертов (пары, где остальные разделились поровну, не считаются); тау - "
                  "тау-b Кендалла между баллами эксперта и суммой баллов остальных.");
    report.Append(f("%3s %20s %7s %7s %8s %8s %7s",
                    {"N.", "Эксперт", "инфит", "аутфит", "выпадает", "с больш.", "тау"}));
    for (std::size_t e = 0; e < r.expertFit->size(); ++e) {
        const ExpertFitFigures& x = (*r.expertFit)[e];
        report.Append(f("%2d. %20s %7s %7s %8s %8s %7s",
                        {static_cast<int32_t>(e + 1), ExpertName(experts, e), OrDash(x.infit, "%.3f", f),
                         OrDash(x.outfit, "%.3f", f), x.misfit ? "да" : "нет",
                         OrDash(x.modalAgreement, "%.3f", f), OrDash(x.tauWithOthers, "%.3f", f)}));
    }
}

// The separation figures and the split-half figure are independent of each other, so either can be
// missing while the other is printed.
void AppendReliability(const StatisticsResults& r, const ReportFormatter& f, ReportLines& report) {
    report.AppendEmpty();
    report.Append("Надежность шкалы Брэдли - Терри.");
    if (!r.reliability) {
        report.Append("Не определена: шкала Брэдли - Терри не построена.");
        return;
    }
    const ReliabilityFigures& x = *r.reliability;
    // AddSeparation sets both figures or neither. With a variance of abilities of 2 and a mean
    // error variance of 0.5 they are 0.75 and sqrt(3) = 1.73. When error exceeds spread, say 0.6
    // against 0.5, the first falls to -0.2 while the second is held at 0.
    if (x.ssr && x.separation) {
        AppendWrapped(report, f("Надежность разделения = %.4f: доля разброса положений объектов на шкале, не "
                                "объясняемая ошибкой оценок; около 1 - шкала надежна, 0 и меньше - не лучше "
                                "шума.",
                                {*x.ssr}));
        AppendWrapped(report, f("Индекс разделения = %.2f: разброс положений объектов в единицах их ст. "
                                "ошибки; чем он больше, тем больше уровней шкала различает.",
                                {*x.separation}));
    } else {
        AppendWrapped(report, "Надежность разделения и индекс разделения не определены: все объекты на шкале "
                              "в одном положении.");
    }
    // x.splits counts only the splits that entered the mean. Four experts give three splits,
    // because expert 0 is fixed in one half, but a split whose totals are constant in either half,
    // or whose correlation is exactly -1, is left out.
    if (x.splitHalf) {
        AppendWrapped(report, f("Надежность по половинам = %.4f: корреляция сумм баллов объектов у двух "
                                "половин экспертов с поправкой Спирмена - Брауна, среднее по %d разбиениям.",
                                {*x.splitHalf, x.splits}));
    } else {
        AppendWrapped(report, "Надежность по половинам не определена: нужно не менее двух экспертов и "
                              "разбиение, в котором суммы баллов обеих половин различают объекты.");
    }
}

// Needs the abilities as well as the differences, since the abilities set the row order. The
// significance matrix and the rank intervals are indexed by object, not by place in that order.
void AppendDifferences(const StatisticsResults& r, std::span<const std::string> objectNames,
                       const ReportFormatter& f, ReportLines& report) {
    report.AppendEmpty();
    report.Append("Какие различия объектов достоверны (критерий Вальда по шкале Брэдли - Терри).");
    if (!r.differences || !r.bradleyTerry) {
        report.Append("Не определено: шкала Брэдли - Терри не построена.");
        return;
    }
    const DifferenceFigures& d = *r.differences;
    AppendWrapped(report, f("Объект достоверно выше другого, когда разность их лямбда, деленная на ее ст. "
                            "ошибку, дает p менее %.2f с поправкой Холма на все пары объектов сразу.",
                            {d.alpha}));
    AppendWrapped(report, "Места - интервал мест, которые объект может занимать (1 - лучший) при всех "
                          "достоверных различиях сразу; выше - объекты, которые он достоверно опережает.");
    report.Append(f("%3s %9s %9s %7s  %s", {"N.", "Объект", "лямбда", "места", "выше"}));
    // Rows run from the best object down, yet the number printed is the object's own, k + 1.
    // Abilities {0, 1.2, 0.5} give rows numbered 2, 3, 1.
    for (const std::size_t k : RankingOrder(r.bradleyTerry->abilities)) {
        std::vector<std::string> ahead;
        // The same order is used here, so the objects surpassed are listed from the highest down.
        // Only an entry equal to 1 counts, and j == k is not skipped: the diagonal must hold
        // something else, or an object would be listed as above itself.
        for (const std::size_t j : RankingOrder(r.bradleyTerry->abilities)) {
            if (d.significant[k][j] == 1) {
                // Through the formatter, which shows a control character in a name as "?".
                ahead.push_back(f("%s", {Trimmed(ObjectName(objectNames, j))}));
            }
        }
        if (ahead.empty()) {
            ahead.emplace_back("-");
        }
        // Both ends of the interval are inclusive, so equal ends mean a single place and print as
        // "3" rather than "3-3".
        const auto [best, worst] = d.rankIntervals[k];
        const std::string places = best == worst ? f("%d", {best}) : f("%d-%d", {best, worst});
        AppendWrappedItems(report,
                           f("%2d. %9s %9.4f %7s  ", {static_cast<int32_t>(k + 1), ObjectName(objectNames, k),
                                                      r.bradleyTerry->abilities[k], places}),
                           ahead, ", ");
    }
}

// Unlike the other figures, transitivity is not optional; a chain count of zero takes the place of
// absence and ends the part after its first sentence.
void AppendTransitivity(const StatisticsResults& r, std::span<const std::string> objectNames,
                        const ReportFormatter& f, ReportLines& report) {
    constexpr std::size_t kListed = 10;
    const TransitivityFigures& t = r.transitivity;
    report.AppendEmpty();
    report.Append("Стохастическая транзитивность долей группы.");
    AppendWrapped(report, f("Цепочек i - j - k, в которых доля экспертов, предпочевших i объекту j, и доля "
                            "предпочевших j объекту k не меньше 1/2: %d.",
                            {static_cast<int32_t>(t.chains)}));
    if (t.chains == 0) {
        return;
    }
    // As defined in this text the violations are nested, so the counts cannot decrease from weak
    // to strong. With shares 0.6 and 0.8, a third share of 0.7 breaks only the strong form, 0.55
    // the moderate one too, and 0.4 all three.
    AppendWrapped(report, f("Из них доля предпочевших i объекту k меньше 1/2 (нарушена слабая "
                            "транзитивность): %d; меньше меньшей из двух долей (умеренная): %d; меньше "
                            "большей (сильная): %d.",
                            {static_cast<int32_t>(t.weak), static_cast<int32_t>(t.moderate),
                             static_cast<int32_t>(t.strong)}));
    if (t.weakViolations.empty()) {
        return;
    }
    std::vector<std::string> listed;
    for (std::size_t k = 0; k < t.weakViolations.size() && k < kListed; ++k) {
        const auto& [i, j, l] = t.weakViolations[k];
        listed.push_back(
            f("%s - %s - %s", {Trimmed(ObjectName(objectNames, i)), Trimmed(ObjectName(objectNames, j)),
                               Trimmed(ObjectName(objectNames, l))}));
    }
    // The remainder comes from the count t.weak, not from the length of the list, so the list need
    // hold no more than the first ten. With 13 violations ten are named and the last item says 3
    // more.
    if (t.weak > static_cast<int64_t>(kListed)) {
        listed.push_back(f("еще %d", {static_cast<int32_t>(t.weak - static_cast<int64_t>(kListed))}));
    }
    AppendWrappedItems(report, "Нарушают слабую транзитивность: ", listed, "; ", ".");
}

void AppendPositionBias(const StatisticsResults& r, std::span<const ExpertRow> experts,
                        const ReportFormatter& f, ReportLines& report) {
    report.AppendEmpty();
    report.Append("Предпочтение объекта, показанного слева.");
    // One expert with a known question order is enough for the table; the others get dashes. An
    // empty vector also counts as unknown.
    const bool known = std::any_of(r.positionBias.begin(), r.positionBias.end(),
                                   [](const auto& e) { return e.has_value(); });
    if (!known) {
        AppendWrapped(report, "Не определено: ни в одном файле ответов нет номера бланка или анкеты, по "
                              "которому известны порядок и стороны вопросов.");
        return;
    }
    AppendWrapped(report, f("Слева - доля пар, в которых эксперт выбрал объект, показанный слева (первым на "
                            "бланке); p - точный биномиальный критерий против 1/2; p менее %.2f значит, что "
                            "эксперт выбирал по стороне. Прочерк - порядок вопросов эксперта неизвестен.",
                            {kUsualLevel}));
    report.Append(f("%3s %20s %7s %9s", {"N.", "Эксперт", "слева", "p"}));
    for (std::size_t e = 0; e < r.positionBias.size(); ++e) {
        // An expert who chose the left object in 9 of 10 questions has a share of 0.900;
        // BinomialTestHalf adds the outcomes 0 and 1 of the shorter tail, 11/1024, and doubles
        // them to about 0.021.
        const std::optional<PositionBiasFigures>& b = r.positionBias[e];
        report.Append(f("%2d. %20s %7s %9s", {static_cast<int32_t>(e + 1), ExpertName(experts, e),
                                              b ? f("%.3f", {b->leftShare}) : std::string("-"),
                                              b ? FormatPValue(b->pValue, f) : std::string("-")}));
    }
}

} // namespace zevo

/*
 * Carries a group's answers through to a finished report. RunAnalysis has the group checked first,
 * then fills the shared AnalysisState step by step, later steps reading arrays that earlier ones
 * filled, and last appends the report's sections in print order. The helpers here do the checks
 * and write the opening lists and the score table's legend; the computing and the other sections
 * are calls that meet in the state.
 */
#include "core/AnalysisRun.h"

#include <string>

#include "core/GroupComputations.h"
#include "core/ReportFormat.h"
#include "core/Text.h"
#include "measures/Competence.h"
#include "measures/Concordance.h"
#include "measures/Functions.h"
#include "measures/Guilford.h"
#include "measures/ProbabilityMatrix.h"

namespace zevo {
namespace {

Status Validate(const AnalysisState& state, const AnalysisInput& input) {
    // The bound by the number of rows is what permits the indexing below and the first(m) in
    // RunAnalysis.
    if (state.m < 1 || state.m > MaxExperts || static_cast<std::size_t>(state.m) > input.experts.size()) {
        return Error{"There is no group to analyse: no experts are loaded."};
    }
    // A single object makes no pair, and the state's arrays have room for MaxObjects, so a larger
    // n would index past them.
    if (state.n < 2 || state.n > MaxObjects) {
        return Error{"The analysis needs 2 to 15 objects; the group has " + std::to_string(state.n) + "."};
    }
    // Only the length of every answer string is checked, in expert order.
    for (int32_t e = 0; e < state.m; ++e) {
        const ExpertRow& row = input.experts[static_cast<std::size_t>(e)];
        // The length has to be in characters, since DecodeAnswers takes one character, whatever
        // its bytes, for each pair.
        const std::size_t length = CharCount(row.answers);
        if (length != static_cast<std::size_t>(state.L)) {
            return Error{"Expert " + std::to_string(e + 1) + " (" + QuoteForMessage(row.name) +
                         "): the answer has " + std::to_string(length) + " characters, but the group needs " +
                         std::to_string(state.L) + "."};
        }
    }
    // 5 objects make 5 * 4 / 2 = 10 pairs, 15 make 105. DecodeAnswers walks the pairs of n and not
    // L, so a longer answer would have characters left unread and a shorter one pairs without a
    // choice.
    const int32_t pairs = state.n * (state.n - 1) / 2;
    if (state.L != pairs) {
        return Error{"The answer length " + std::to_string(state.L) + " does not fit " +
                     std::to_string(state.n) + " objects, which make " + std::to_string(pairs) + " pairs."};
    }
    return {};
}

// Goes by m and n and not by the containers' sizes, because names beyond n may be left from an
// earlier, larger group.
void AppendFrame(const AnalysisState& state, const AnalysisInput& input, const LocaleServices& locale,
                 const ReportFormatter& f, ReportLines& report) {
    report.Append(f("       Анализ парных сравнений для группы: %s  Дата: %s",
                    {state.groupCode, locale.CurrentDateTime()}));
    report.AppendEmpty();
    report.Append(f("%23s  %10s %6s", {"Эксперты", "Дата оценки", "Код"}));
    for (int32_t k = 0; k < state.m; ++k) {
        const ExpertRow& row = input.experts[static_cast<std::size_t>(k)];
        report.Append(f("%2d. %20s  %9s %6d", {k + 1, row.name, row.assessmentDate, row.code}));
    }
    report.AppendEmpty();
    report.Append(f("%23s", {"Оцениваемые объекты"}));
    for (int32_t k = 0; k < state.n; ++k) {
        report.Append(f("%2d. %20s", {k + 1, state.ObjectNames[static_cast<std::size_t>(k)]}));
    }
}

// Explains the columns of the table that WriteScoreTable adds after it. By the formula for [V%], a
// mean of 4 with a deviation of 1 gives 25.
void AppendScoreTableLegend(ReportLines& report) {
    report.AppendEmpty();
    report.Append("*******Оценка баллов, полученных объектами при парном сравнении");
    report.AppendEmpty();
    report.Append("По столбцам - эксперты, по строкам - объекты.");
    report.Append("[Sum] - сумма набранных баллов. [М] - средний балл.");
    report.Append("[SD] - стандартное отклонение.  [V%]=100*SD/M - ковариация.");
    report.Append("[NЦик.тр] - циклические треугольники (логические нарушения).");
    report.AppendEmpty();
}

} // namespace

Status RunAnalysis(AnalysisState& state, const AnalysisInput& input, const LocaleServices& locale,
                   ReportLines& report) {
    if (Status valid = Validate(state, input); !valid) {
        return valid;
    }
    const std::span<const ExpertRow> experts = input.experts.first(static_cast<std::size_t>(state.m));
    // Stored before AppendFrame, which prints the group's name from the state and not from the
    // input.
    state.groupCode = std::string(input.groupCode);

    // The order matters: DecodeAnswers adds to the counters and needs them at zero, the scores are
    // sums of the decoded preferences, and the means divide totals built from the scores.
    ClearMatrices(state);
    DecodeAnswers(state, experts);
    ComputeScores(state);
    ComputeDistributionAndTotals(state);
    ComputeConcordance(state);
    ComputeMeansAndDeviations(state);
    ComputeCircularTriadCounts(state);

    // Nothing below can fail, so the report is rebuilt in place.
    const ReportFormatter format(locale.DecimalSeparator());
    ReportLines& lines = report;
    lines.Clear();
    // For 5 experts and 6 objects this asks for 64 + 10 + 24 = 98.
    lines.Reserve(static_cast<std::size_t>(64 + 2 * state.m + 4 * state.n));
    AppendFrame(state, input, locale, format, lines);
    AppendConcordanceSection(state, format, lines);
    AppendScoreTableLegend(lines);
    WriteScoreTable(state, input.outlierFactor, format, lines);
    AppendGuilfordRanking(state, format, locale, lines);
    WriteProbabilityMatrix(state, format, lines);
    WriteProbabilisticImportance(state, format, lines);
    WriteImportanceCoefficients(state, format, lines);
    AppendCompetenceSection(state, experts, format, lines);
    return {};
}

} // namespace zevo
